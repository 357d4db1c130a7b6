#!/usr/bin/env bash
# Runs ctest with one Wine server kept alive for the whole run (runs inside the virtual display).
# The test executables run side by side (QUARROW_TEST_JOBS at a time, 4 by default); those that
# share the desktop or the product's state are kept apart by their resource locks.
# Usage: run-ctest.sh BUILD_DIR [ctest arguments...]
set -uo pipefail

build=$1; shift
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8

# The server lists the objects still alive when it is stopped; that is no test output.
wineserver -p 2>/dev/null
trap 'wineserver -k 2>/dev/null' EXIT
# Start Wine's own services now, detached from ctest's pipes: a service started by a test
# would hold that test's output pipe open and ctest would wait for it forever. What they print
# (the desktop process among them, should it end in an X protocol error) goes to a log of the run.
wine cmd /c exit </dev/null >"$build/wine-services.log" 2>&1
# The same holds for the desktop process: Wine starts it for the first program that needs a window
# and hands it that program's standard error, and it lives while any program of the prefix runs,
# so with tests side by side it would keep one test's pipe open to the end of the run. Start it
# here instead, and keep one program (a shell waiting on a pipe) alive so that it stays.
wine explorer.exe /desktop </dev/null >>"$build/wine-services.log" 2>&1 &
keeper=$(mktemp -u "${TMPDIR:-/tmp}/quarrow-keeper.XXXXXX")
mkfifo "$keeper"
wine cmd /c "set /p line=" <"$keeper" >/dev/null 2>&1 &
exec 3>"$keeper"
rm -f "$keeper"
# A test killed mid-run cannot restore the proxy settings it changed, and every later check in
# this prefix would go to its dead proxy: start each run from the prefix's own settings.
settings='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
for value in ProxyEnable ProxyServer ProxyOverride AutoConfigURL; do
    wine reg delete "$settings" /v $value /f </dev/null >/dev/null 2>&1
done
# The proxy dialog's stored settings too: their flags switch on a proxy, a script or detection.
for value in DefaultConnectionSettings SavedLegacySettings; do
    wine reg delete "$settings\Connections" /v $value /f </dev/null >/dev/null 2>&1
done
# And the product's channel code, which a test killed mid-run leaves as it set it: every later
# check in this prefix would ask for another channel's release.
wine reg delete 'HKLM\Software\Quarrow' /v code /f </dev/null >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${QUARROW_TEST_JOBS:-4}" "$@"
