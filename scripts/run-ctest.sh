#!/usr/bin/env bash
# Runs ctest with one Wine server kept alive for the whole run (runs inside the virtual display).
# Usage: run-ctest.sh BUILD_DIR [ctest arguments...]
set -uo pipefail

build=$1; shift
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8

# The server lists the objects still alive when it is stopped; that is no test output.
wineserver -p 2>/dev/null
trap 'wineserver -k 2>/dev/null' EXIT
# Start Wine's own services now, detached from ctest's pipes: a service started by a test
# would hold that test's output pipe open and ctest would wait for it forever.
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure --no-tests=error "$@"
