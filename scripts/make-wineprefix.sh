#!/usr/bin/env bash
# Creates a pristine 32-bit Wine prefix for the tests: no Mono, no Gecko, no crash dialogs, the
# skin's Chinese face name mapped to the installed CJK font, and unmanaged X windows (the virtual
# display has no window manager; managed windows would wait a second for it on every hide).
# Usage: make-wineprefix.sh DIR
set -euo pipefail

dir=$1
export WINEPREFIX=$dir WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

mkdir -p "$(dirname "$dir")"
wineboot --init >/dev/null 2>&1
wineserver -w

# regedit reads UTF-16 .reg files, which keeps the Chinese face name intact whatever the locale.
reg=$(mktemp --suffix=.reg)
python3 - "$reg" <<'EOF'
import sys
text = "\r\n".join([
    "Windows Registry Editor Version 5.00",
    "",
    r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]",
    '"微软雅黑"="WenQuanYi Micro Hei"',
    '"Microsoft YaHei"="WenQuanYi Micro Hei"',
    "",
    r"[HKEY_CURRENT_USER\Software\Wine\WineDbg]",
    '"ShowCrashDialog"=dword:00000000',
    "",
    r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]",
    '"Managed"="N"',
    "",
])
with open(sys.argv[1], "wb") as f:
    f.write(text.encode("utf-16"))
EOF
wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
wineserver -w
rm -f "$reg"
