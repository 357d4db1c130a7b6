#!/usr/bin/env bash
# The update client's three run modes, end to end under Wine on a virtual display, against the
# test update server on loopback, with the fake installer as the package:
#   1. interactive update: the pop-up downloads with a climbing percentage, the first attempt is
#      cut (error view), the tray menu is opened, the retry continues from the cut (a range
#      request), "install now" starts the
#      installer; screenshots of each view are saved;
#   2. silent update (type 2): no window, the installer starts with "/s";
#   3. no update: the program ends without showing anything; an unsigned offer likewise, with
#      nothing downloaded or started;
#   4. the reference update endpoint (examples/update_server) in place of the test server: the
#      release check verifies the package and its signed record, the pop-up downloads it and
#      offers to install it.
# Every offer is a release record signed with minisign and the test key of tests/keys, which the
# test and demo builds trust; an unsigned offer is refused before anything is downloaded.
# Each claim it prints is checked first ("ok: ..."); the first that does not hold is printed as
# "FAILED: ..." and the demo exits with status 1.
# Usage: scripts/demo.sh            (sets the machine up and builds on its first run)
#        QUARROW_DEMO_DPI=144 scripts/demo.sh   the same at another display scale (144 = 150 %): the
#        sizes and clicks are scaled; the views are compared with docs/screenshots only at 96
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
eval "$("$root/scripts/build.sh")"

demo=$QUARROW_BUILD/demo
shots=$demo/screenshots
port=28080  # the test and demo builds point the program at 127.0.0.1:28080
rm -rf "$demo"
mkdir -p "$demo/www" "$shots"

export WINEPREFIX=$demo/prefix WINEDEBUG=-all LC_ALL=C.UTF-8
cp -a "$QUARROW_WINE_TEMPLATE" "$WINEPREFIX"
dpi=${QUARROW_DEMO_DPI:-96}
px() { echo $((($1 * dpi + 48) / 96)); }  # a skin size at the demo's display scale

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# A display of our own.
for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "FAILED: the virtual display $display started within 30 s"; exit 1; }
xsetroot -solid '#4a6f95'  # a desktop colour, so the pop-up's soft edge shows in the screenshots
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
if [ "$dpi" != 96 ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
    printf 'display scale: %s DPI (%s %%)\n' "$dpi" $((dpi * 100 / 96))
fi

say() { printf '%s\n' "$*"; }
fail() { say "FAILED: $*"; exit 1; }
check() {  # claim, then the command that proves it
    local claim=$1
    shift
    if "$@"; then say "ok: $claim"; else fail "$claim"; fi
}
# A view matches its picture in docs/screenshots (a few pixels of slack for the text's edges).
same_picture() {
    [ "$dpi" = 96 ] || return 0  # the pictures in docs/screenshots are at 100 %
    local differing
    differing=$(compare -metric AE -fuzz 8% "$shots/$1.png" "$root/docs/screenshots/$1.png" null: 2>&1) || true
    [ "${differing%%.*}" -le 20 ] 2>/dev/null
}
screen_size=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
# The window stands in the bottom-right corner of the screen (the work area of this display).
at_corner() {
    local size=${geometry%%+*}
    [ $((win_x + ${size%x*})) -eq "${screen_size%x*}" ] && [ $((win_y + ${size#*x})) -eq "${screen_size#*x}" ]
}
# The window is gone or hidden.
no_window() { [ -z "$(window_geometry)" ]; }
# The tray menu: a mapped 104 x 31 window of the program.
menu_open() {
    xwininfo -root -tree 2>/dev/null | grep '"quarrowupdate.exe"' | grep -q "$(px 104)x$(px 31)+"
}
app=$QUARROW_BUILD/app/QuarrowUpdate.exe
cp "$QUARROW_BUILD/tools/fake_installer/fake-installer.exe" "$demo/www/QuarrowSetup.exe"
update_folder=$(winepath -u "$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')")/Quarrow/Update
# Each download gets a fresh folder inside the Update folder; the installer writes its record there.
record_file() { ls -t "$update_folder"/*/QuarrowSetup.record.txt 2>/dev/null | head -n 1; }
started_package() { winepath -w "$(dirname "$(record_file)")/QuarrowSetup.exe" 2>/dev/null; }
clear_packages() { rm -rf "$update_folder"/*/; }

# Signs a release record of the package with minisign and the test key, as a publisher does.
# Usage: sign_release FILE VERSION TYPE URL   (writes FILE and FILE.minisig)
test_key=$root/tests/keys/test-release-key-1.key
sign_release() {
    local package=$demo/www/QuarrowSetup.exe
    printf 'version=%s\nurl=%s\nsha256=%s\nsize=%s\ntype=%s\nchannel=*\nexpires=%s\n' "$2" "$4" \
        "$(sha256sum "$package" | cut -d' ' -f1)" "$(stat -c %s "$package")" "$3" \
        "$(date -u -d '+30 days' +%Y-%m-%dT%H:%M:%SZ)" >"$1"
    minisign -S -s "$test_key" -m "$1" -x "$1.minisig" -t "Quarrow $2" >/dev/null || {
        say "FAILED: minisign signed the release record $1 (scripts/setup.sh installs minisign)" >&2
        exit 1
    }
}
# The reply script's body line of a signed check answer: the plain members older clients read,
# then the record and its signature as they were signed (the script's escapes doubled).
signed_answer() {  # version, type
    local record=$demo/release-$1-$2.txt url="http://127.0.0.1:$port/files/QuarrowSetup.exe"
    sign_release "$record" "$1" "$2" "$url"
    python3 - "$record" "$1" "$2" "$url" <<'PY'
import json, sys
record, version, kind, url = sys.argv[1:]
answer = {"version_number": version, "version_explain": "Quarrow 2.0.52", "update_type": kind, "file_32": url,
          "release_record": open(record).read(), "release_signature": open(record + ".minisig").read()}
print("body = " + json.dumps(answer).replace("\\", "\\\\"))
PY
}

start_server() {  # reply script text on stdin
    cat >"$demo/replies.txt"
    wine "$QUARROW_BUILD/tools/test_server/quarrow-test-server.exe" --port "$port" \
        --script "$(winepath -w "$demo/replies.txt")" >>"$demo/server.log" 2>&1 &
    server=$!
    pids+=("$server")
    for _ in $(seq 100); do
        grep -q listening "$demo/server.log" 2>/dev/null && return
        grep -q "cannot listen" "$demo/server.log" 2>/dev/null &&
            fail "the test server listens on 127.0.0.1:$port (the port is taken by another program)"
        sleep 0.1
    done
    fail "the test server started within 10 s"
}
stop_server() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; : >"$demo/server.log"; }

# The update window: the mapped X window of the program that is 198 (or 201) pixels wide (scaled), once it
# stands in the right half of the screen (creation shows it centred; start-up then moves it).
window_geometry() {
    local id
    local sizes="$(px 198)x$(px 80)|$(px 201)x$(px 90)"
    for id in $(xwininfo -root -tree 2>/dev/null | awk -v sizes="$sizes" '/"quarrowupdate.exe"/ && ($0 ~ sizes) { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xwininfo -root -tree | awk -v id="$id" '$1 == id { print $(NF-1); exit }'
        return
    done
}
wait_window() {
    for _ in $(seq 150); do
        geometry=$(window_geometry)
        if [ -n "$geometry" ]; then
            win_x=${geometry#*+}; win_y=${win_x#*+}; win_x=${win_x%%+*}
            [ "$win_x" -gt 640 ] && return
        fi
        sleep 0.1
    done
    fail "the update window appeared within 15 s"
}
shoot() {  # name: the whole screen, and the window with a 4-pixel margin
    local size=${geometry%%+*}
    import -window root "$shots/$1-screen.png"
    convert "$shots/$1-screen.png" -crop $((${size%x*} + 8))x$((${size#*x} + 8))+$((win_x - 4))+$((win_y - 4)) \
        +repage "$shots/$1.png"
}
click_window() { xdotool mousemove $((win_x + $(px "$1"))) $((win_y + $(px "$2"))) click 1; }
record_line() { iconv -f UTF-16LE -t UTF-8 "$(record_file)" 2>/dev/null | tr -d '\r\357\273\277' | grep "^$1=" | tail -n 1; }
wait_record() {
    for _ in $(seq 100); do [ -s "$(record_file)" ] && return; sleep 0.1; done
    fail "the installer started within 10 s"
}
wait_exit() {  # pid, seconds
    for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}
# Runs the program for at most 20 s; sets shown (a window appeared) and ended (it ended by itself).
run_until_it_ends() {
    wine "$app" &
    app_pid=$!
    shown=no
    for _ in $(seq 400); do
        kill -0 "$app_pid" 2>/dev/null || break
        [ -n "$(window_geometry)" ] && shown=yes
        sleep 0.05
    done
    ended=$(kill -0 "$app_pid" 2>/dev/null && echo no || echo yes)
}

say "== 1. interactive update"
answer=$(signed_answer 2.0.52.0 1)
start_server <<EOF
[reply]
path = /api/check_update.php
$answer
# The first attempt is cut at 40 %; the retry continues from there with a range request, which
# the server honours under the package's ETag (206).
[reply]
path = /files/QuarrowSetup.exe
times = 1
body-file = www/QuarrowSetup.exe
header = ETag: "2.0.52.0"
ranges = honour
chunk = 1%
delay = 60
cut-after = 40%
[reply]
path = /files/QuarrowSetup.exe
body-file = www/QuarrowSetup.exe
header = ETag: "2.0.52.0"
ranges = honour
chunk = 1%
delay = 40
EOF
clear_packages
wine "$app" &
app_pid=$!
pids+=("$app_pid")
wait_window
check "the pop-up opened at $geometry (bottom-right corner of the work area)" at_corner
first_y=$win_y
sleep 1.4
shoot 1-downloading
sleep 3.5
shoot 2-failed
check "the first download was cut: error view with the retry button" same_picture 2-failed

# The tray icon sits in Wine's system tray window at the top-left of the virtual screen.
xdotool mousemove 13 33 click 3
sleep 1
import -window root "$shots/3-tray-menu-screen.png"
convert "$shots/3-tray-menu-screen.png" -crop "$(px 200)x$(px 80)+0+0" +repage "$shots/3-tray-menu.png"
check "right click on the tray icon: the update window hides and the tray menu opens" \
    eval 'no_window && menu_open && same_picture 3-tray-menu'
xdotool mousemove 120 10 click 1    # a click elsewhere (on the tray's own window) closes the menu
sleep 0.5
xdotool mousemove 13 33 click 1     # a left click shows the pop-up again
sleep 0.7
wait_window
click_window 103 49                 # "重新下载"
sleep 2.5
shoot 4-retry
sleep 4
wait_window
check "the retry continued the cut download: the server answered its range request with 206" \
    grep -q 'GET /files/QuarrowSetup.exe -> 206' "$demo/server.log"
shoot 5-downloaded
check "the download completed: install view at $geometry (201 x 90, 10 pixels higher, scaled)" \
    eval '[ "${geometry%%+*}" = "$(px 201)x$(px 90)" ] && [ "$win_y" -eq $((first_y - $(px 10))) ] && same_picture 5-downloaded'
click_window 155 74                 # "立即安装"
wait_record
check "the update client ended after starting the installer" wait_exit "$app_pid" 10
package=$(started_package)
line=$(record_line command-line)
check "the installer was started with: $line" [ "$line" = "command-line=\"$package\" " ]
stop_server

say "== 2. silent update (type 2)"
answer=$(signed_answer 2.0.52.0 2)
start_server <<EOF
[reply]
path = /api/check_update.php
$answer
[reply]
path = /files/QuarrowSetup.exe
body-file = www/QuarrowSetup.exe
EOF
clear_packages
wine "$app" &
app_pid=$!
shown=no
for _ in $(seq 200); do
    [ -n "$(window_geometry)" ] && shown=yes
    [ -s "$(record_file)" ] && ! kill -0 "$app_pid" 2>/dev/null && break
    sleep 0.1
done
wait_record
check "the update client ended after starting the installer" wait_exit "$app_pid" 20
package=$(started_package)
line=$(record_line command-line)
check "silent update: no window; the installer was started with: $line" \
    eval '[ "$shown" = no ] && [ "$line" = "command-line=\"$package\" /s" ]'
stop_server

say "== 3. no update"
answer=$(signed_answer 2.0.51.2510 1)
start_server <<EOF
[reply]
path = /api/check_update.php
$answer
EOF
clear_packages
start=$(date +%s%N)
run_until_it_ends
started=$([ -n "$(record_file)" ] && echo yes || echo no)
check "no update: the program ended after $(( ($(date +%s%N) - start) / 1000000 )) ms; window shown: $shown; installer started: $started" \
    eval '[ "$ended" = yes ] && [ "$shown" = no ] && [ "$started" = no ]'
stop_server

say "== 3b. an unsigned offer (as anyone on the network path could send it)"
start_server <<EOF
[reply]
path = /api/check_update.php
body = {"version_number":"9.9.9.9","version_explain":"","update_type":"2","file_32":"http://127.0.0.1:\$PORT/files/QuarrowSetup.exe"}
[reply]
path = /files/QuarrowSetup.exe
body-file = www/QuarrowSetup.exe
EOF
clear_packages; rm -f "$update_folder/QuarrowSetup.exe"
run_until_it_ends
fetched=$(grep -q '/files/' "$demo/server.log" && echo yes || echo no)
started=$([ -n "$(record_file)" ] && echo yes || echo no)
check "unsigned offer refused: the program ended; window shown: $shown; package downloaded: $fetched; installer started: $started" \
    eval '[ "$ended" = yes ] && [ "$shown" = no ] && [ "$fetched" = no ] && [ "$started" = no ] && [ ! -e "$update_folder/QuarrowSetup.exe" ]'
stop_server

# ---- 4. the reference update endpoint ------------------------------------------------------------
# PHP's built-in server runs examples/update_server on the program's compiled-in address; the
# package is a static file on a second server, as on any web server or CDN.
wait_php_started() {  # log, name
    for _ in $(seq 100); do grep -q 'started' "$1" 2>/dev/null && return; sleep 0.1; done
    say "FAILED: $2 did not start"; exit 1
}
demo_reference_endpoint() {
    say "== 4. the reference update endpoint"
    command -v php >/dev/null || { say "FAILED: php is missing: scripts/setup.sh installs it (php-cli)"; exit 1; }
    local site=$demo/endpoint package files_port endpoint_pid query
    mkdir -p "$site/files"
    package=$site/files/QuarrowSetup.exe
    cp "$demo/www/QuarrowSetup.exe" "$package"
    files_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    php -S "127.0.0.1:$files_port" -t "$site/files" >"$site/files.log" 2>&1 &
    pids+=($!)
    # The publisher's release steps: sign the record with minisign, put it into the manifest.
    sign_release "$site/release.txt" 2.0.52.0 1 "http://127.0.0.1:$files_port/QuarrowSetup.exe"
    python3 - "$site" "$package" "$files_port" >"$site/releases.json" <<'PY'
import hashlib, json, os, sys
site, package, port = sys.argv[1:]
data = open(package, "rb").read()
print(json.dumps({"default_channel": "6000", "channels": {"6000": {
    "version": "2.0.52.0", "notes": "Quarrow 2.0.52", "update_type": 1,
    "url": "http://127.0.0.1:%s/QuarrowSetup.exe" % port,
    "sha256": hashlib.sha256(data).hexdigest(), "size": len(data), "rollout": 100,
    "record": open(os.path.join(site, "release.txt")).read(),
    "signature": open(os.path.join(site, "release.txt.minisig")).read()}}}, indent=2))
PY
    wait_php_started "$site/files.log" "the package server"
    say "release check of the manifest:"
    php "$root/examples/update_server/release_check.php" --key "$root/tests/keys/test-release-key-1.pub" \
        "$site/releases.json" | sed 's/^/  /'
    QUARROW_RELEASES=$site/releases.json php -S "127.0.0.1:$port" -t "$root/examples/update_server/public" \
        >"$site/endpoint.log" 2>&1 &
    endpoint_pid=$!
    pids+=("$endpoint_pid")
    wait_php_started "$site/endpoint.log" "the endpoint"
    clear_packages
    wine "$app" &
    app_pid=$!
    pids+=("$app_pid")
    wait_window
    for _ in $(seq 300); do [[ $(window_geometry) == "$(px 201)x$(px 90)"* ]] && break; sleep 0.1; done
    wait_window
    shoot 6-endpoint
    query=$(grep -o 'POST /api/check_update.php?.*' "$site/endpoint.log" | head -n 1 | cut -d' ' -f2)
    say "the program asked: $query"
    say "the endpoint answered: $(python3 -c 'import sys, urllib.request as u
print(u.urlopen(u.Request(sys.argv[1], data=b"", method="POST"), timeout=10).read().decode())' "http://127.0.0.1:$port$query")"
    check "the pop-up downloaded the package from the static server: install view at $geometry" \
        eval '[ "${geometry%%+*}" = "$(px 201)x$(px 90)" ]'
    click_window 155 74                 # "立即安装"
    wait_record
    check "the update client ended after starting the installer" wait_exit "$app_pid" 10
    local line expected
    line=$(record_line command-line)
    expected=$(started_package)
    check "the installer was started with: $line" [ "$line" = "command-line=\"$expected\" " ]
    kill "$endpoint_pid" 2>/dev/null || true
}
demo_reference_endpoint
# ---- end of 4 ------------------------------------------------------------------------------------

say "screenshots: $shots"
ls "$shots"/*.png | grep -v -- -screen | sed 's/^/  /'
