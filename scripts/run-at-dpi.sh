#!/usr/bin/env bash
# Runs a Windows test program in a throwaway Wine prefix whose display DPI (the LogPixels value
# Wine reads from HKCU\Control Panel\Desktop) is DPI. The registry files are copies of the build's
# test prefix and drive C is that prefix's own, so the build's prefix and the shared template are
# never changed; the program gets a Wine server of its own, stopped when it ends. The program
# sees QUARROW_TEST_DPI=DPI.
# Usage: run-at-dpi.sh DPI PROGRAM [ARGUMENTS...]   (WINEPREFIX: the build's test prefix)
set -uo pipefail

dpi=$1; shift
base=${WINEPREFIX:?the build\'s test prefix}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quarrow-dpi.XXXXXX")
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    rm -rf "$prefix"  # the drive_c link goes, not what it points to
}
trap cleanup EXIT

cp "$base/system.reg" "$base/user.reg" "$base/userdef.reg" "$prefix/"
cp "$base/.update-timestamp" "$prefix/" 2>/dev/null
ln -s "$base/drive_c" "$prefix/drive_c"
mkdir "$prefix/dosdevices"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s / "$prefix/dosdevices/z:"

export WINEPREFIX=$prefix WINEDEBUG=-all QUARROW_TEST_DPI=$dpi
# Wine's services start with this first program: give them no pipe of ctest's to hold.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1 ||
    { echo "run-at-dpi: cannot set LogPixels" >&2; exit 1; }
wine "$@" </dev/null
