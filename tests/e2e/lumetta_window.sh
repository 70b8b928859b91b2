#!/usr/bin/env bash
# Lumetta from a user's chair, on the X server of xvfb-run, with a virtual
# camera, the real pointer and keyboard and the real program with its shipped
# documents and pictures in a working folder of its own:
#   1. the preview area shows a moving picture (two screenshots differ there);
#   2. a second start ends with status 0 and one window remains;
#   3. a click on the photo button shows the countdown, then the photo is on
#      disk and the review opens; its Return button (and Yes to leaving the
#      unsaved photo) closes it and the capture window comes back;
#   4. the close box ends the program with status 0, and the settings file
#      still parses.
#   lumetta_window.sh <lumetta program> <shipped data folder>
set -euo pipefail
source "$(dirname "$0")/lumetta_lib.sh"

program="$1"
data="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

lumetta_prepare "$work" "$program" "$data" "$e2e_camera"
cd "$app"

# A small visible window of the program: the countdown (151 x 152 at 96 dpi).
countdown_shown() {
  local id
  for id in $(visible); do
    geometry "$id"
    [ "$WIDTH" -lt 200 ] && [ "$HEIGHT" -lt 200 ] && return 0
  done
  return 1
}

./lumetta &
pid=$!
wait_for "the capture window" one_window
main="$(titled Lumetta)"
geometry "$main"
main_x=$X main_y=$Y
echo "capture window $main at $main_x,$main_y, ${WIDTH}x$HEIGHT"

# --- 1: a moving picture in the preview area (39,110 to 439,410 at 96 dpi) --
shot() { import -window root -crop "300x200+$((main_x + 89))+$((main_y + 160))" +repage "$work/$1.png"; }
moving() {
  shot a
  sleep 0.2
  shot b
  [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)" != 0 ]
}
# A live picture is not black: the camera's colours are in the area.
painted() {
  shot c
  [ "$(convert "$work/c.png" -format '%[fx:mean>0.05]' info:)" = 1 ]
}
wait_for "a live picture in the preview area" painted
wait_for "a moving picture in the preview area" moving
echo "preview moves"

# --- 2: a second start ends with 0, one window remains -----------------------
status=0
./lumetta || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
one_window || fail "a second window appeared"
kill -0 "$pid" || fail "the first copy ended"
echo "second start ended with 0"

# --- 3: a photo with the real pointer ----------------------------------------
photo="$HOME/Pictures/OrlaWebcamPhotos/OrlaWebcamPicture_0000.jpg"
[ ! -e "$photo" ] || fail "a photo is there before the click"
# The photo button: 300,112 to 423,130 dialog units.
xdotool mousemove $((main_x + 542)) $((main_y + 196)) click 1
wait_for "the countdown" countdown_shown
echo "countdown shown"
[ ! -e "$photo" ] || fail "the photo was taken during the countdown"
photo_taken() { [ -s "$photo" ]; }
wait_for "the photo on disk" photo_taken
[ "$(identify -format '%m %wx%h' "$photo")" = "JPEG 1280x960" ] ||
  fail "the photo is $(identify -format '%m %wx%h' "$photo")"
review_shown() {
  local id
  id="$(titled Lumetta | head -n 1)"
  [ -n "$id" ] && [ "$id" != "$main" ] && ! countdown_shown
}
wait_for "the review" review_shown
review="$(titled Lumetta | head -n 1)"
echo "photo on disk, review $review shown"
# Its Return button (283,222 to 418,240 dialog units) asks whether to leave
# the unsaved photo; the answer is Yes (the default button, by the keyboard).
geometry "$review"
xdotool mousemove $((X + 525)) $((Y + 375)) click 1
question() {
  local id
  for id in $(visible); do
    [ "$id" != "$review" ] && [ "$id" != "$main" ] && box="$id" && return 0
  done
  return 1
}
box=""
wait_for "the question on leaving the review" question
xdotool windowfocus "$box"
xdotool key Return
back() { [ "$(titled Lumetta)" = "$main" ]; }
wait_for "the capture window back after the review" back
wait_for "the live picture back" moving
echo "capture window back"

# --- 4: the close box ends the program with 0 --------------------------------
geometry "$main"
xdotool mousemove $((X + 631)) $((Y + 13)) click 1
wait_for "the program to end" ended "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with $status"
python3 -c 'import sys, xml.etree.ElementTree as t; t.parse(sys.argv[1])' LumettaSettings.xml ||
  fail "the settings file does not parse"
grep -q '<Webcam_Name>E2E Cam</Webcam_Name>' LumettaSettings.xml ||
  fail "the settings file does not name the camera"
echo "PASS"
