#!/usr/bin/env bash
# Starts the test update server under Wine on 127.0.0.1:PORT with a reply script. It runs in the
# foreground until it is stopped (start it with & and stop it with kill); its first line of
# output is "listening on http://127.0.0.1:PORT", then one line per request.
# Usage: scripts/test-server.sh PORT REPLY_SCRIPT [REQUEST_LOG]
# The reply-script format is described in tools/test_server/reply_script.h.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 PORT REPLY_SCRIPT [REQUEST_LOG]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARROW_BUILD:-$root/build}
exe=$build/tools/test_server/quarrow-test-server.exe
if [ ! -f "$exe" ]; then
    echo "$exe is missing: build first (scripts/test.sh)" >&2
    exit 1
fi
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all

args=(--port "$1" --script "$(winepath -w "$(realpath "$2")")")
if [ $# -ge 3 ]; then
    args+=(--log "$(winepath -w "$(realpath -m "$3")")")
fi
exec wine "$exe" "${args[@]}"
