#!/usr/bin/env bash
# Runs the mutation harness under Wine on a virtual display: one target (or all) for a number of
# cases, from the seed corpus in fuzz/corpus/<target>/. A crash or hang saves its input under
# fuzz/findings/<target>/ and ends the run with a non-zero status.
# Usage: scripts/fuzz.sh [target|all] [cases] [--seed N] [--timeout MS] [--small-limits 1] [--replay FILE]... [--repeat N]
#        [--window NAME]
#   (no cases: each target's short count). Targets: check version skin_zip skin_xml image script controls
#   (--window keeps the controls target on one window of the control gallery).
# Builds only the harness (and what it links) on the first run; the Wine prefix is
# <build>/fuzz/prefix, apart from the tests'.
#   scripts/fuzz.sh host [gif|icon|wildcard|all] [seconds]: the host engine (libFuzzer with
#   AddressSanitizer) over the byte checks; see scripts/fuzz-host.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = host ]; then
    shift
    exec "$root/scripts/fuzz-host.sh" "$@"
fi
build=${QUARROW_BUILD:-$root/build}
mkdir -p "$build/fuzz"

target=${1:-all}
[ $# -gt 0 ] && shift
cases=
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then cases=$1; shift; fi

setup=$("$root/scripts/setup.sh")
eval "$setup"
if ! { "$root/scripts/configure.sh" "$build" "$QUARROW_DEPS" "$QUARROW_WINE_TEMPLATE" &&
       cmake --build "$build" -j "${QUARROW_JOBS:-2}" --target quarrow_fuzz; } >"$build/fuzz/build.log" 2>&1; then
    tail -n 30 "$build/fuzz/build.log" >&2
    echo "the build failed (log: $build/fuzz/build.log)" >&2
    exit 1
fi

export WINEPREFIX=$build/fuzz/prefix WINEDEBUG=${WINEDEBUG:--all}
if [ "$(cat "$WINEPREFIX/.template" 2>/dev/null)" != "$QUARROW_WINE_TEMPLATE" ]; then
    rm -rf "$WINEPREFIX"
    cp -a "$QUARROW_WINE_TEMPLATE" "$WINEPREFIX"
    echo "$QUARROW_WINE_TEMPLATE" >"$WINEPREFIX/.template"
fi

to_wine() { winepath -w "$(realpath -m -- "$1")" 2>/dev/null; }
args=(--source "$(to_wine "$root")" --target "$target")
[ -n "$cases" ] && args+=(--cases "$cases")
while [ $# -gt 0 ]; do
    case $1 in
        --replay|--findings|--regressions)
            args+=("$1" "$(to_wine "$2")"); shift ;;
        *) args+=("$1") ;;
    esac
    shift
done

exe=$build/fuzz/quarrow_fuzz.exe
# The server of another run's display would keep this run's windows there: let it end first,
# and end this run's server before its display goes.
wineserver -w
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    sh -c 'wine "$0" "$@"; status=$?; wineserver -w; exit $status' "$exe" "${args[@]}"
