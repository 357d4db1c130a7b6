#!/usr/bin/env bash
# Sets the machine up (cached), configures and builds. Prints the build folder's assignments for
# the other scripts: QUARROW_DEPS, QUARROW_WINE_TEMPLATE and QUARROW_BUILD.
# Usage: eval "$(scripts/build.sh [TARGET...])"   (no target: everything, tests included)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARROW_BUILD:-$root/build}

setup=$("$root/scripts/setup.sh")
eval "$setup"
"$root/scripts/configure.sh" "$build" "$QUARROW_DEPS" "$QUARROW_WINE_TEMPLATE" >&2
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j "${QUARROW_JOBS:-2}" "${targets[@]}" >&2
echo "$setup"
echo "QUARROW_BUILD=$build"
