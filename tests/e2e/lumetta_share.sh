#!/usr/bin/env bash
# Lumetta shares from a user's chair, on the X server of xvfb-run, with a
# virtual camera, the real socialhub on a free loopback port and the real
# pointer and keyboard:
#   1. a photo is taken, Upload opens the login window, the e-mail address
#      and password (with "&", "=" and "%") are typed into it, Allow is
#      pressed on the permission page in the browser window, the album list
#      shows, Go sends the photo and the completion message appears; the
#      photo is in the service's album byte for byte;
#   2. "remember me" was ticked, so a short recording with a title holding
#      "&" is shared in the same run without a login window or permission
#      page; the video is in the service's store byte for byte, with its
#      title as typed.
#   lumetta_share.sh <lumetta program> <web engine module> <socialhub program> <shipped data folder>
set -euo pipefail
source "$(dirname "$0")/lumetta_lib.sh"

program="$1"
module="$2"
hub="$3"
data="$4"
work="$(mktemp -d)"
pid=""
hub_pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$hub_pid" ] && kill "$hub_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

lumetta_prepare "$work" "$program" "$data" "$e2e_camera;$e2e_microphone"
# The web engine's sandbox cannot run as root.
export QTWEBENGINE_DISABLE_SANDBOX=1

# --- the service --------------------------------------------------------------
email='e2e&co@example.org'
password='pa=ss%20&x'
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
store="$work/hub"
printf '%s\n' "$password" | "$hub" adduser "$email" --data "$store" >/dev/null
"$hub" serve --data "$store" --listen "127.0.0.1:$port" >"$work/hub.out" 2>"$work/hub.log" &
hub_pid=$!
serving() { grep -q serving "$work/hub.out"; }
wait_for "socialhub" serving
for name in LOGIN WEB GRAPH VIDEO; do
  export "LUMETTA_SOCIAL_${name}_HOST=127.0.0.1:$port"
done
export LUMETTA_SOCIAL_SUCCESS_SCHEME=https
export LUMETTA_CA_FILE="$store/certs/ca.pem"

# --- the program, with the web engine module beside it -----------------------
cp "$module" "$app/"
cd "$app"

# A visible window of the program other than the given ones; sets `other`.
other_window() {
  local id known
  for id in $(visible); do
    for known in "$@"; do [ "$id" = "$known" ] && continue 2; done
    other="$id"
    return 0
  done
  return 1
}
# Clicks the centre of a control given in dialog units (left top width height)
# of window $1 (1.5 and 1.625 pixels per unit at 96 dpi).
click_dlu() {
  geometry "$1"
  xdotool mousemove $((X + ($2 + $4 / 2) * 3 / 2)) $((Y + ($3 + $5 / 2) * 13 / 8)) click 1
}
# The stored copies of file $1 in the service's media folder.
stored_copies() {
  local f count=0
  while IFS= read -r f; do cmp -s "$f" "$1" && count=$((count + 1)); done \
    < <(find "$store/media" -type f 2>/dev/null)
  echo "$count"
}
# A crop of the review window in dialog units, for noticing a change there.
crop_dlu() {  # crop_dlu <window> <left> <top> <width> <height> <file>
  geometry "$1"
  import -window root -crop "$(($4 * 3 / 2))x$(($5 * 13 / 8))+$((X + $2 * 3 / 2))+$((Y + $3 * 13 / 8))" \
    +repage "$work/$6.png"
}
differs() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != 0 ]; }

./lumetta &
pid=$!
wait_for "the capture window" one_window
main="$(titled Lumetta)"
geometry "$main"
main_x=$X main_y=$Y
ready() { grep -q 'Preview True of start Streaming' Temp/*.log 2>/dev/null; }
wait_for "the live preview" ready

review_shown() {
  local id
  id="$(titled Lumetta | head -n 1)"
  [ -n "$id" ] && [ "$id" != "$main" ] && review="$id"
}
# The completion message: a box over the review; its text is read from the
# program's strings by the test only through what happened on disk.
message_shown() {
  local id
  for id in $(visible); do
    case " $main $review $login $browser " in *" $id "*) continue ;; esac
    geometry "$id"
    if [ "$WIDTH" -gt 100 ] && [ "$WIDTH" -lt 600 ] && [ "$HEIGHT" -gt 50 ] && [ "$HEIGHT" -lt 400 ]; then
      box="$id"
      return 0
    fi
  done
  return 1
}

# --- 1: a photo ------------------------------------------------------------------
photo="$HOME/Pictures/OrlaWebcamPhotos/OrlaWebcamPicture_0000.jpg"
xdotool mousemove $((main_x + 542)) $((main_y + 196)) click 1
photo_taken() { [ -s "$photo" ]; }
wait_for "the photo on disk" photo_taken
review=""
login=""
browser=""
wait_for "the review" review_shown
echo "photo taken, review $review"
# The web engine is not even mapped before sharing starts.
engine_mapped() { grep -q libQt6WebEngineCore "/proc/$pid/maps"; }
resident() { awk '/^VmRSS:/ { print $2 " KiB" }' "/proc/$pid/status"; }
! engine_mapped || fail "the web engine is mapped before sharing"
echo "resident before sharing: $(resident)"
click_dlu "$review" 283 92 135 22  # Upload
other=""
wait_for "the login window" other_window "$main" "$review"
login="$other"
echo "login window $login"
click_dlu "$login" 82 34 116 14
xdotool type --delay 20 "$email"
click_dlu "$login" 82 54 116 14
xdotool type --delay 20 "$password"
click_dlu "$login" 82 74 116 12  # Remember me
xdotool key Return

browser_title='Facebook photo upload - Please give the permission to access your Facebook account'
# The album list's place while the sign-in runs.
crop_dlu "$review" 285 80 130 10 albums0
browser=""
browser_shown() { browser="$(titled "$browser_title" | head -n 1)"; [ -n "$browser" ]; }
wait_for "the browser window" browser_shown
echo "browser window $browser"
# Allow is the first button of the page: the first row of the page's left
# margin column in the button face colour.
allow_y=""
find_allow() {
  browser_shown || return 1
  geometry "$browser"
  timeout 10 import -window "$browser" "$work/page.png" || return 1
  allow_y="$(convert "$work/page.png" -crop "1x$HEIGHT+40+0" +repage txt:- |
    awk -F'[,:]' '/#EFEFEF/ { print $2; exit }')"
  [ -n "$allow_y" ]
}
wait_for "the permission page's Allow button" find_allow
geometry "$browser"
xdotool mousemove $((X + 44)) $((Y + allow_y + 6)) click 1
echo "Allow pressed"
# It hides at once and ends a while later.
browser_gone() { [ -z "$(titled "$browser_title")" ]; }
wait_for "the browser window to close" browser_gone
albums_shown() { crop_dlu "$review" 285 80 130 10 albums1 && differs albums0 albums1; }
wait_for "the album list" albums_shown
echo "album list shown"

click_dlu "$review" 283 100 64 16  # Go
box=""
wait_for "the completion message" message_shown
[ "$(stored_copies "$photo")" -eq 1 ] || fail "the photo is not in the album"
grep -q "POST /[0-9]*/photos 200" "$work/hub.log" || fail "no photo was accepted"
xdotool windowfocus "$box"
xdotool key Return
echo "photo shared; resident after the first share: $(resident)"
engine_mapped || fail "the web engine is not mapped after sharing"

# Return (Yes to leaving the unsaved photo) closes the review; it works
# once the message is handled, so it is clicked until it asks.
gone() { ! message_shown; }
wait_for "the message to close" gone
ask_leave() { click_dlu "$review" 283 222 135 18 && sleep 0.5 && message_shown; }
wait_for "the question on leaving the review" ask_leave
xdotool windowfocus "$box"
xdotool key Return
back() { [ "$(titled Lumetta)" = "$main" ]; }
wait_for "the capture window back" back

# --- 2: a short recording, shared in the same run ------------------------------
videos="$HOME/Videos/OrlaWebcamVideos"
video="$videos/OrlaWebcamVideo_0000.avi"
wait_for "the live preview again" ready
sleep 0.5
xdotool mousemove $((main_x + 542)) $((main_y + 161)) click 1
recording() { [ -s "$video" ]; }
wait_for "the recording file" recording
sleep 2
xdotool mousemove $((main_x + 542)) $((main_y + 161)) click 1
review=""
wait_for "the video's review" review_shown
echo "recording reviewed in $review"
crop_dlu "$review" 285 75 130 10 title0
grep -q "<FBUserName>e2e&amp;co@example.org</FBUserName>" LumettaSettings.xml ||
  fail "remember me did not keep the user name"
! grep -q "$password" LumettaSettings.xml || fail "the password is kept as typed"
# Upload: remembered credentials and the login cache, so no login window and
# no permission page.
click_dlu "$review" 283 92 135 22
title_shown() { crop_dlu "$review" 285 75 130 10 title1 && differs title0 title1; }
wait_for "the title and description" title_shown
[ -z "$(titled "$browser_title")" ] || fail "the permission page was shown again"
click_dlu "$review" 283 73 134 14
xdotool type --delay 20 'Tom & Jerry'
click_dlu "$review" 283 102 134 14
xdotool type --delay 20 'a=b'
click_dlu "$review" 283 124 64 16  # the video's Upload
box=""
wait_for "the completion message" message_shown
[ "$(stored_copies "$video")" -eq 1 ] || fail "the video is not in the store"
grep -q '"title" *: *"Tom & Jerry"' "$store/media.json" || fail "the title did not arrive as typed"
[ "$(grep -c 'POST /login.php' "$work/hub.log")" -eq 1 ] || fail "a second login was sent"
xdotool windowfocus "$box"
xdotool key Return
echo "video shared"
echo "PASS"
