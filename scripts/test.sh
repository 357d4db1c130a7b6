#!/usr/bin/env bash
# Builds everything and runs every test executable under Wine on a virtual display.
# Usage: scripts/test.sh [ctest arguments...]   (exit status = test result)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
eval "$("$root/scripts/build.sh")"

exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "$root/scripts/run-ctest.sh" "$QUARROW_BUILD" "$@"
