#!/usr/bin/env bash
# Cross-builds the third-party libraries statically for i686-w64-mingw32 into one prefix.
# Usage: build-deps.sh PREFIX WORKDIR "SOURCE/SUITE ..."
# The sources come from Debian's source packages (patches applied), plus our own patches from
# scripts/patches/<source package>-*.patch. This file and those patches are part of the cache key:
# any change here rebuilds the prefix.
set -euo pipefail

prefix=$1
work=$2
sources=$3
triple=i686-w64-mingw32
jobs=${QUARROW_JOBS:-2}
toolchain="$(cd "$(dirname "$0")/.." && pwd)/cmake/toolchain-i686-mingw.cmake"
patches="$(cd "$(dirname "$0")" && pwd)/patches"
# Every function and object in a section of its own, so that the program's link keeps only what
# it reaches (--gc-sections).
sections="-ffunction-sections -fdata-sections"
# C code is built without unwind tables: the PE linker keeps every .eh_frame section, and with it
# every function its tables name, so C functions with tables are never dropped. No exception
# passes through C code here (the callbacks the C libraries call catch their own), but inih's.
csections="$sections -fno-asynchronous-unwind-tables"

mkdir -p "$prefix"/{include,lib} "$work"
cd "$work"

log() { printf '[deps] %s\n' "$*"; }

fetch_sources() {
    log "fetching sources: $sources"
    # apt downloads as root fall back to unsandboxed mode; the warning is harmless.
    # shellcheck disable=SC2086
    apt-get source -q $sources >apt-source.log 2>&1 || { cat apt-source.log; exit 1; }
}

srcdir() { find "$work" -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1; }

# Applies our patches for one source package, as a distribution patches a package.
apply_patches() {
    local name=$1 src=$2 p
    for p in "$patches/$name"-*.patch; do
        [ -e "$p" ] || continue
        log "patching $name: $(basename "$p")"
        patch -p1 -s -d "$src" <"$p" || { log "$(basename "$p") does not apply"; exit 1; }
    done
}

cmake_cross() {
    local src=$1 build=$2; shift 2
    cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUARROW_DEPS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_FLAGS="$csections" -DCMAKE_CXX_FLAGS="$sections" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$build.configure.log" 2>&1 \
        || { tail -n 40 "$build.configure.log"; exit 1; }
    cmake --build "$build" -j "$jobs" >"$build.build.log" 2>&1 || { tail -n 40 "$build.build.log"; exit 1; }
    cmake --install "$build" >/dev/null
}

# Compiles a list of sources into one static archive, for libraries without a usable build.
archive() {
    local name=$1 flags=$2; shift 2
    local objs=() f
    for f in "$@"; do
        local o="$work/obj-$name-$(basename "$f").o"
        case $f in
            *.c)   $triple-gcc-posix -O2 $csections $flags -c "$f" -o "$o" ;;
            *)     $triple-g++-posix -O2 -std=c++17 $sections $flags -c "$f" -o "$o" ;;
        esac
        objs+=("$o")
    done
    rm -f "$prefix/lib/lib$name.a"
    $triple-ar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
}

build_zlib_minizip() {
    local src; src=$(srcdir zlib)
    log "zlib + minizip from $src"
    local zsrc=() f
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
             inflate inftrees trees uncompr zutil; do zsrc+=("$src/$f.c"); done
    archive z "" "${zsrc[@]}"
    cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
    mkdir -p "$prefix/include/minizip"
    cp "$src/contrib/minizip/"{unzip.h,zip.h,ioapi.h,iowin32.h} "$prefix/include/minizip/"
    archive minizip "-I$prefix/include" \
        "$src/contrib/minizip/unzip.c" "$src/contrib/minizip/zip.c" \
        "$src/contrib/minizip/ioapi.c" "$src/contrib/minizip/iowin32.c"
}

build_curl() {
    local src; src=$(srcdir curl)
    log "curl from $src (HTTP, HTTPS through Schannel, gzip through zlib)"
    # Only what the client uses: HTTP(S) through a proxy or direct, the check's answer in gzip.
    # No cookies, authentication, netrc, alt-svc, HSTS, DoH, MIME forms or progress meter.
    cmake_cross "$src" "$work/build-curl" \
        -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_STATICLIB=ON \
        -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
        -DCURL_ENABLE_SSL=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
        -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF \
        -DCURL_USE_LIBPSL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DENABLE_UNIX_SOCKETS=OFF \
        -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_HTTP_AUTH=ON -DCURL_DISABLE_CRYPTO_AUTH=ON \
        -DCURL_DISABLE_NTLM=ON -DCURL_DISABLE_NETRC=ON -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_HSTS=ON \
        -DCURL_DISABLE_DOH=ON -DCURL_DISABLE_MIME=ON -DCURL_DISABLE_GETOPTIONS=ON \
        -DCURL_DISABLE_PROGRESS_METER=ON -DCURL_DISABLE_LIBCURL_OPTION=ON
    grep -q '^#define HAVE_LIBZ 1' "$work/build-curl/lib/curl_config.h" \
        || { log "curl was configured without zlib"; exit 1; }
}

build_jsoncpp() {
    local src; src=$(srcdir libjsoncpp)
    log "jsoncpp from $src"
    # Without standard streams in the reader and the value accessors (see the patch); built for
    # size, the program parses a few short answers.
    apply_patches libjsoncpp "$src"
    cmake_cross "$src" "$work/build-jsoncpp" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_EXAMPLE=OFF \
        -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=OFF \
        -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF
}

build_tinyxml() {
    local src; src=$(srcdir tinyxml)
    log "tinyxml from $src"
    # Without the STL mode, which links the standard streams (see the patch).
    apply_patches tinyxml "$src"
    archive tinyxml "" \
        "$src/tinyxml.cpp" "$src/tinystr.cpp" "$src/tinyxmlerror.cpp" "$src/tinyxmlparser.cpp"
    cp "$src/tinyxml.h" "$src/tinystr.h" "$prefix/include/"
}

build_inih() {
    local src; src=$(srcdir libinih)
    log "inih + INIReader from $src"
    # version.dat lines are read into a 20,000-byte buffer, with continuation lines and
    # inline comments; errors do not stop the parse.
    local flags="-DINI_MAX_LINE=20000 -DINI_ALLOW_MULTILINE=1 -DINI_ALLOW_INLINE_COMMENTS=1"
    flags+=" -DINI_STOP_ON_FIRST_ERROR=0"
    # Its parser calls INIReader's C++ handler, whose exceptions (bad_alloc) must pass through it.
    flags+=" -fasynchronous-unwind-tables"
    archive inih "$flags" "$src/ini.c" "$src/cpp/INIReader.cpp"
    cp "$src/ini.h" "$src/cpp/INIReader.h" "$prefix/include/"
}

build_libsodium() {
    local src; src=$(srcdir libsodium)
    log "libsodium (minimal) from $src"
    # The source package ships no configure script; the library needs only its version header
    # and the byte order from a build, so its C files are compiled directly (no SIMD variants).
    local lib=$src/src/libsodium inc=$src/src/libsodium/include
    sed -e 's/@VERSION@/1.0.18/' -e 's/@SODIUM_LIBRARY_VERSION_MAJOR@/10/' \
        -e 's/@SODIUM_LIBRARY_VERSION_MINOR@/3/' \
        -e 's/@SODIUM_LIBRARY_MINIMAL_DEF@/#define SODIUM_LIBRARY_MINIMAL 1/' \
        "$inc/sodium/version.h.in" >"$inc/sodium/version.h"
    local files=()
    mapfile -t files < <(find "$lib" -name '*.c' | sort)
    archive sodium "-DSODIUM_STATIC -DCONFIGURED=1 -DMINIMAL=1 -DNATIVE_LITTLE_ENDIAN=1 -I$inc -I$inc/sodium" \
        "${files[@]}"
    cp -r "$inc/sodium" "$inc/sodium.h" "$prefix/include/"
}

build_googletest() {
    local src=/usr/src/googletest
    log "googletest + googlemock from $src"
    cmake_cross "$src" "$work/build-googletest" -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=ON
}

fetch_sources
build_zlib_minizip
build_inih
build_tinyxml
build_jsoncpp
build_curl
build_libsodium
build_googletest
log "done: $prefix"
