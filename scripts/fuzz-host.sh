#!/usr/bin/env bash
# The second fuzz engine: the byte checks built for the host with clang's libFuzzer and
# AddressSanitizer (and UndefinedBehaviorSanitizer), each run for a number of seconds from the seed
# corpus. A finding is saved under fuzz/findings/host/<target>/ and ends the run with a non-zero
# status; gif and icon findings also belong in fuzz/findings/image/, where the Wine harness
# replays them in the default tests.
# Usage: scripts/fuzz-host.sh [gif|icon|wildcard|all] [seconds]   (also: scripts/fuzz.sh host ...)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARROW_BUILD:-$root/build}/fuzz-host
target=${1:-all}
seconds=${2:-60}
cxx=${QUARROW_HOST_CXX:-clang++}

if ! command -v "$cxx" >/dev/null; then
    echo "the host engine needs clang (Debian package clang)" >&2
    exit 1
fi

declare -A sources=([gif]=engine/paint/gif_file.cpp [icon]=engine/paint/icon_file.cpp [wildcard]=engine/core/wildcard_match.cpp)
declare -A numbers=([gif]=1 [icon]=2 [wildcard]=3)
declare -A seeds=([gif]=fuzz/corpus/image [icon]=fuzz/corpus/image [wildcard]=fuzz/corpus/host/wildcard)
case $target in
    all) targets=(gif icon wildcard) ;;
    gif|icon|wildcard) targets=("$target") ;;
    *) echo "unknown host target: $target (gif, icon, wildcard, all)" >&2; exit 1 ;;
esac

mkdir -p "$build"
status=0
for name in "${targets[@]}"; do
    exe=$build/$name
    "$cxx" -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DQUARROW_HOST_TARGET="${numbers[$name]}" -I"$root/fuzz/host" -I"$root/engine" \
        "$root/fuzz/host/host_targets.cpp" "$root/${sources[$name]}" -o "$exe"
    findings=$root/fuzz/findings/host/$name
    work=$build/$name-corpus
    mkdir -p "$findings" "$work"
    # Saved findings first: each must pass now.
    if compgen -G "$findings/*" >/dev/null; then
        "$exe" "$findings"/* >"$build/$name-replay.log" 2>&1 || { tail -n 30 "$build/$name-replay.log" >&2; status=1; continue; }
    fi
    echo "host $name: $seconds s"
    if ! "$exe" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
            "$work" "$root/${seeds[$name]}" >"$build/$name.log" 2>&1; then
        tail -n 30 "$build/$name.log" >&2
        status=1
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$name.log" | sed 's/^/  /'
    rmdir "$findings" "$(dirname "$findings")" 2>/dev/null || true
done
exit $status
