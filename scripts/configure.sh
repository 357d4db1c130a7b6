#!/usr/bin/env bash
# Configures the cross build and gives it a private Wine prefix copied from the pristine template.
# Usage: configure.sh BUILD_DIR DEPS_PREFIX WINE_TEMPLATE
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 deps=$2 template=$3

if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "QUARROW_DEPS:PATH=$deps\$" "$build/CMakeCache.txt"; then
    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
        -DQUARROW_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi

# The test prefix is recreated when the template changes.
prefix=$build/wineprefix
if [ "$(cat "$prefix/.template" 2>/dev/null)" != "$template" ]; then
    rm -rf "$prefix"
    cp -a "$template" "$prefix"
    echo "$template" >"$prefix/.template"
fi
