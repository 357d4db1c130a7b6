#!/usr/bin/env bash
# Prepares this Debian machine to build the Windows binaries and run them under Wine.
# Idempotent and quick when everything is in place. Progress goes to stderr; stdout carries
# the two paths the other scripts need, as shell assignments:
#   QUARROW_DEPS=<static i686 dependency prefix>   QUARROW_WINE_TEMPLATE=<pristine Wine prefix>
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cache=${QUARROW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarrow}
log() { printf '[setup] %s\n' "$*" >&2; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
    wine wine32:i386
    gcc-mingw-w64-i686 g++-mingw-w64-i686 mingw-w64-tools
    cmake ninja-build xvfb xauth python3 openssl osslsigncode fonts-wqy-microhei googletest dpkg-dev
    imagemagick xdotool x11-utils x11-xserver-utils php-cli locales minisign patch
)
# Debian source packages of the libraries; libinih's stable source is not published, so it
# comes from the next release's suite.
sources="curl/bookworm libjsoncpp/bookworm tinyxml/bookworm zlib/bookworm libsodium/bookworm libinih/trixie"

ensure_packages() {
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    log "installing: ${missing[*]}"
    dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
    as_root apt-get update -q >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}" >&2
}

# Source entries mirror the machine's own binary entries (same archive, suites and keys), plus
# the next release's suite for the one package that needs it.
ensure_source_entries() {
    local target=/etc/apt/sources.list.d/quarrow-src.sources tmp
    tmp=$(mktemp)
    python3 "$here/derive-apt-sources.py" >"$tmp"
    if ! cmp -s "$tmp" "$target" 2>/dev/null; then
        log "enabling Debian source entries"
        as_root install -m 0644 "$tmp" "$target"
        as_root apt-get update -q >&2
    fi
    rm -f "$tmp"
}

deps_key() {
    {
        # shellcheck disable=SC2086
        (cd /tmp && apt-get source --print-uris -q $sources 2>/dev/null | grep -o "'[^']*\.dsc'" | sort)
        i686-w64-mingw32-g++-posix --version | head -n 1
        dpkg-query -W -f='${Version}\n' mingw-w64-i686-dev googletest
        cat "$here/build-deps.sh" "$here"/patches/*.patch "$root/cmake/toolchain-i686-mingw.cmake"
    } | sha256sum | cut -c1-16
}

ensure_deps() {
    local key dir
    key=$(deps_key)
    dir="$cache/deps-$key"
    if [ ! -f "$dir/.complete" ]; then
        log "building dependencies into $dir (one time, a few minutes)"
        local work="$cache/work-$key"
        rm -rf "$dir" "$work"
        "$here/build-deps.sh" "$dir" "$work" "$sources" >&2
        rm -rf "$work"
        touch "$dir/.complete"
    fi
    echo "QUARROW_DEPS=$dir"
}

ensure_wine_template() {
    local key dir
    key=$({ wine --version; cat "$here/make-wineprefix.sh"; } | sha256sum | cut -c1-16)
    dir="$cache/wine-$key"
    if [ ! -f "$dir/.complete" ]; then
        log "creating the Wine prefix template $dir"
        rm -rf "$dir"
        "$here/make-wineprefix.sh" "$dir" >&2
        touch "$dir/.complete"
    fi
    echo "QUARROW_WINE_TEMPLATE=$dir"
}

mkdir -p "$cache"
ensure_packages
ensure_source_entries
ensure_deps
ensure_wine_template
