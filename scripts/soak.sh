#!/usr/bin/env bash
# Runs the whole suite shuffled and repeated, again and again, beside a busy loop that takes a
# processor: the check that no test depends on its order, on another test or on a quiet machine.
# Usage: scripts/soak.sh [runs] [log file]   (one line per run; exit status 0 when every run passed)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
log=${2:-$root/build/soak.log}
mkdir -p "$(dirname "$log")"
"$root/scripts/build.sh" >"$log.build" 2>&1 || { echo "the build failed: see $log.build" >&2; exit 1; }

bash -c 'while :; do :; done' &
hog=$!
trap 'kill $hog 2>/dev/null' EXIT

failed=0
echo "soak of $(git -C "$root" rev-parse --short HEAD), $runs runs, $(date -u +%FT%TZ)" >>"$log"
for run in $(seq 1 "$runs"); do
    start=$(date +%s)
    output=$log.run$run
    GTEST_SHUFFLE=1 GTEST_REPEAT=3 timeout 3600 "$root/scripts/test.sh" >"$output" 2>&1
    status=$?
    [ $status -eq 0 ] || failed=1
    summary=$(grep -E "tests passed" "$output" | tail -1)
    failures=$(grep -E "\((Failed|Timeout)\)$" "$output" | tr -s ' \t' ' ' | tr '\n' ';')
    echo "run $run: status $status, $(($(date +%s) - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg) | $summary | $failures" >>"$log"
done
exit $failed
