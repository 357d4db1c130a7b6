#!/usr/bin/env bash
# Runs skinview under Wine for skin authors on Linux, with the same arguments as on Windows and
# host paths for the skin and the --png file. The windows open on $DISPLAY; without a reachable
# display a virtual one is started for the run (enough for --png and --list).
# Usage: scripts/skinview.sh SKIN [skinview options...]   (no arguments: the usage)
# Sets the machine up and builds skinview (and only what it needs) on its first run, like the other
# scripts (output in <build>/skinview/build.log); the Wine prefix is <build>/skinview/prefix, apart
# from the tests'.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARROW_BUILD:-$root/build}
mkdir -p "$build/skinview"
if ! assignments=$(QUARROW_BUILD=$build "$root/scripts/build.sh" skinview 2>"$build/skinview/build.log"); then
    tail -n 30 "$build/skinview/build.log" >&2
    echo "the build failed (log: $build/skinview/build.log)" >&2
    exit 1
fi
eval "$assignments"

export WINEPREFIX=$QUARROW_BUILD/skinview/prefix WINEDEBUG=${WINEDEBUG:--all}
if [ "$(cat "$WINEPREFIX/.template" 2>/dev/null)" != "$QUARROW_WINE_TEMPLATE" ]; then
    rm -rf "$WINEPREFIX"
    cp -a "$QUARROW_WINE_TEMPLATE" "$WINEPREFIX"
    echo "$QUARROW_WINE_TEMPLATE" >"$WINEPREFIX/.template"
fi

# Host paths become Wine paths: the skin (the first argument that is neither an option nor an
# option's value) and the value of --png. Everything else passes unchanged.
to_wine() { winepath -w "$(realpath -m -- "$1")" 2>/dev/null; }
args=()
skin_seen=
while [ $# -gt 0 ]; do
    case $1 in
        --png)
            args+=("$1")
            if [ $# -ge 2 ]; then args+=("$(to_wine "$2")"); shift; fi
            ;;
        --window|--size|--show|--hide|--text|--hover|--press)
            args+=("$1")
            if [ $# -ge 2 ]; then args+=("$2"); shift; fi
            ;;
        --*) args+=("$1") ;;
        *)
            if [ -z "$skin_seen" ]; then args+=("$(to_wine "$1")"); skin_seen=1; else args+=("$1"); fi
            ;;
    esac
    shift
done

exe=$QUARROW_BUILD/tools/skinview/skinview.exe
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec wine "$exe" "${args[@]}"
fi
# A Wine server left from a run on another display would keep drawing there: let it end first,
# and end this run's server before its display goes.
wineserver -w
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    sh -c 'wine "$0" "$@"; status=$?; wineserver -w; exit $status' "$exe" "${args[@]}"
