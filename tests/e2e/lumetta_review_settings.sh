#!/usr/bin/env bash
# Lumetta's review and settings windows from a user's chair, on the X server of
# xvfb-run, with a virtual camera and microphone, the real pointer and
# keyboard and the program's own file dialog:
#   1. a photo opens the review, which shows the picture just taken;
#   2. Save, a name typed into the save dialog, then Return: the copy holds
#      the photo and the capture itself is gone;
#   3. the settings window: the format list set to WMV and the burst count
#      list to 7, then OK: both are in the settings file;
#   4. a recording made afterwards is a .wmv file with picture and sound.
#   lumetta_review_settings.sh <lumetta program> <shipped data folder>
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

lumetta_prepare "$work" "$program" "$data" "$e2e_camera;$e2e_microphone"
cd "$app"
photo="$HOME/Pictures/OrlaWebcamPhotos/OrlaWebcamPicture_0000.jpg"
video="$HOME/Videos/OrlaWebcamVideos/OrlaWebcamVideo_0000.wmv"
# The user's chosen place for the copy: a folder of their own, a name of
# their own.
kept="$HOME/Keepsakes/birthday.jpg"
mkdir -p "$(dirname "$kept")"

# Dialog units of these windows in pixels at 96 dpi: x 1.5, y 1.625.
click_dlu() {  # click_dlu <window> <x dlu> <y dlu>
  geometry "$1"
  xdotool mousemove $((X + $2 * 3 / 2)) $((Y + $3 * 13 / 8)) click 1
}
# Preview starts written to the log; each restart adds one.
previews() { cat Temp/*.log 2>/dev/null | grep -c 'Preview True of start Streaming' || true; }
previews_above() { [ "$(previews)" -gt "$1" ]; }
# The preview area (39,110 to 439,410 at 96 dpi) moves.
moving() {
  geometry "$main"
  import -window root -crop "300x200+$((X + 89))+$((Y + 160))" +repage "$work/a.png"
  sleep 0.2
  import -window root -crop "300x200+$((X + 89))+$((Y + 160))" +repage "$work/b.png"
  [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)" != 0 ]
}
# A window other than the capture window, titled $2 and wider than 400
# pixels (the photo countdown is a small window of the same title).
other_window() {  # other_window <variable> <title>
  local id
  for id in $(titled "$2"); do
    [ "$id" = "$main" ] && continue
    geometry "$id"
    [ "$WIDTH" -gt 400 ] && printf -v "$1" %s "$id" && return 0
  done
  return 1
}
# The open drop-down of a skinned list: the one small window of the program.
dropdown() {  # dropdown <variable>
  local id
  for id in $(visible); do
    [ "$id" = "$main" ] && continue
    geometry "$id"
    [ "$WIDTH" -lt 200 ] && printf -v "$1" %s "$id" && return 0
  done
  return 1
}
no_dropdown() { ! dropdown list; }
# Picks item <index> of the open drop-down: rows are 20 pixels below a
# one-pixel border, the first row showing the list's top item.
pick_row() {  # pick_row <drop-down> <row>
  geometry "$1"
  xdotool mousemove $((X + WIDTH / 3)) $((Y + 1 + $2 * 20 + 10)) click 1
}

./lumetta &
pid=$!
wait_for "the capture window" one_window
main="$(titled Lumetta)"
wait_for "the live preview" previews_above 0
wait_for "a moving picture in the preview area" moving
echo "capture window $main with a live picture"

# --- 1: a photo and its review ----------------------------------------------
click_dlu "$main" 361 121  # the photo button: 300,112 to 423,130
photo_taken() { [ -s "$photo" ]; }
wait_for "the photo on disk" photo_taken
review=""
wait_for "the review" other_window review Lumetta
echo "photo on disk, review $review shown"
# The photo is drawn 320 x 240 (the preview area in units of 25, times 20)
# 5,10 pixels inside the picture frame at 14,36 dialog units: the picture on
# the screen is the photo, not the window's background. The colour bars
# (the upper part) are compared; the camera's noise patch below changes
# with every scaling.
shows_photo() {
  geometry "$review"
  import -window root -crop "310x145+$((X + 31))+$((Y + 73))" +repage "$work/shown.png"
  convert "$photo" -resize '320x240!' -crop 310x145+5+5 +repage "$work/expected.png"
  local difference
  difference="$(compare -metric RMSE "$work/shown.png" "$work/expected.png" null: 2>&1 || true)"
  difference="${difference#*(}"
  awk -v d="${difference%)}" 'BEGIN { exit !(d < 0.05) }'
}
wait_for "the photo in the review" shows_photo
echo "review shows the photo"
sum="$(md5sum <"$photo")"

# --- 2: Save through the dialog, then Return --------------------------------
click_dlu "$review" 350 71  # Save: 283,60 to 418,82
dialog=""
wait_for "the save dialog" other_window dialog "Save As"
xdotool windowfocus --sync "$dialog"
# The proposed name is selected; the typed path replaces it.
xdotool key ctrl+a
xdotool type --delay 20 "$kept"
xdotool key Return
copied() { [ -s "$kept" ] && [ "$(md5sum <"$kept")" = "$sum" ]; }
wait_for "the copy under the chosen name" copied
dialog_gone() { [ -z "$(titled "Save As")" ]; }
wait_for "the save dialog to close" dialog_gone
[ -e "$photo" ] || fail "saving removed the capture"
echo "saved as $kept"
# Return asks nothing once the photo is saved.
click_dlu "$review" 350 231  # Return: 283,222 to 418,240
review_gone() { [ "$(titled Lumetta)" = "$main" ]; }
wait_for "the capture window back after the review" review_gone
photo_gone() { [ ! -e "$photo" ]; }
wait_for "the capture removed" photo_gone
copied || fail "the copy changed after Return"
echo "capture gone, copy kept"

# --- 3: the settings window ---------------------------------------------------
wait_for "the live preview back" moving
started="$(previews)"
click_dlu "$main" 361 77  # Settings: 300,68 to 423,86
settings=""
wait_for "the settings window" other_window settings Settings
# The format list: 110,80 to 184,93 dialog units; its items AVI, WMV.
click_dlu "$settings" 147 86
list=""
wait_for "the format drop-down" dropdown list
pick_row "$list" 1
wait_for "the format drop-down to close" no_dropdown
# The burst count list: 110,184 to 150,197 dialog units; items 2 to 9, of
# which seven show at once. The wheel brings "2" to the top row, so row 5
# is "7".
click_dlu "$settings" 130 190
wait_for "the burst count drop-down" dropdown list
geometry "$list"
xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 2)) click 4 click 4 click 4
pick_row "$list" 5
wait_for "the burst count drop-down to close" no_dropdown
click_dlu "$settings" 251 313  # OK: 222,304 to 280,322
settings_gone() { [ -z "$(titled Settings)" ]; }
wait_for "the settings window to close" settings_gone
setting() {  # setting <element>: its text in the settings file
  python3 -c 'import sys, xml.etree.ElementTree as t
print(t.parse(sys.argv[1]).getroot().find(sys.argv[2]).text or "")' \
    LumettaSettings.xml "Settings/$1"
}
[ "$(setting Record_Video/VideoFormat)" = WMV ] ||
  fail "the format in the settings file is '$(setting Record_Video/VideoFormat)'"
[ "$(setting Burst/BurstImage_Count)" = 7 ] ||
  fail "the burst count in the settings file is '$(setting Burst/BurstImage_Count)'"
# A Windows Media recording has one picture size.
[ "$(setting Record_Video/Resolution)" = "320 X 240" ] ||
  fail "the picture size in the settings file is '$(setting Record_Video/Resolution)'"
echo "settings file: WMV, 7 photos in a burst"

# --- 4: a recording afterwards is a .wmv file --------------------------------
# The new size restarts the preview; the record button acts once it runs.
wait_for "the preview restarted" previews_above "$started"
wait_for "the live preview after the settings" moving
click_dlu "$main" 361 99  # Record: 300,90 to 423,108
recording() { [ -s "$video" ]; }
wait_for "the .wmv recording" recording
# The running time on the status line (42,254 to 294,266 dialog units)
# moves twice: more than a second of recording.
time_moves() {
  geometry "$main"
  import -window root -crop "378x19+$((X + 63))+$((Y + 413))" +repage "$work/s1.png"
  sleep 0.3
  import -window root -crop "378x19+$((X + 63))+$((Y + 413))" +repage "$work/s2.png"
  [ "$(compare -metric AE "$work/s1.png" "$work/s2.png" null: 2>&1 || true)" != 0 ]
}
wait_for "the running time moving" time_moves
wait_for "the running time moving again" time_moves
click_dlu "$main" 361 99
wait_for "the review of the recording" other_window review Lumetta
for file in "$HOME"/Videos/OrlaWebcamVideos/*; do
  [ "$file" = "$video" ] || fail "the video folder also holds $file"
done
found="$(gst-discoverer-1.0 "$video" 2>&1)" || fail "GStreamer cannot read $video: $found"
grep -q 'container #0: Advanced Streaming Format' <<<"$found" || fail "$video is not ASF: $found"
grep -q 'video #' <<<"$found" || fail "$video has no video"
grep -q 'audio #' <<<"$found" || fail "$video has no sound"
echo "recording $video is Windows Media with picture and sound"
kill -TERM "$pid"
wait_for "the program to end" ended "$pid"
pid=""
echo "PASS"
