#!/usr/bin/env bash
# Lumetta records from a user's chair, on the X server of xvfb-run, with a
# virtual camera and microphone and the real pointer:
#   1. a click on the record button starts a recording whose running time
#      moves on the status line;
#   2. a second click stops it, the review opens, and the file on disk holds
#      video and sound for about the time recorded;
#   3. a recording running when the program is told to end (SIGTERM) is
#      finished to a playable file before the program goes.
#   lumetta_record.sh <lumetta program> <shipped data folder>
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
videos="$HOME/Videos/OrlaWebcamVideos"

# Seconds of a file, with its video and audio streams, as GStreamer reads it.
media() {  # media <file>: prints "<seconds> <video?> <audio?>"
  local out
  out="$(gst-discoverer-1.0 "$1" 2>&1)" || return 1
  local duration
  duration="$(sed -n 's/^ *Duration: \([0-9]*\):\([0-9]*\):\([0-9.]*\)$/\1 \2 \3/p' <<<"$out")"
  [ -n "$duration" ] || return 1
  awk -v d="$duration" -v v="$(grep -c 'video #' <<<"$out" || true)" \
      -v a="$(grep -c 'audio #' <<<"$out" || true)" \
      'BEGIN { split(d, t, " "); printf "%.2f %d %d\n", t[1]*3600 + t[2]*60 + t[3], (v > 0), (a > 0) }'
}
# The file plays with picture and sound, within a tenth of the expected length.
check_file() {  # check_file <file> <seconds>
  local seconds video audio
  local found
  found="$(media "$1")" || fail "GStreamer cannot read $1"
  read -r seconds video audio <<<"$found"
  [ "$video" = 1 ] || fail "$1 has no video"
  [ "$audio" = 1 ] || fail "$1 has no sound"
  awk -v s="$seconds" -v e="$2" 'BEGIN { exit !(s >= e * 0.9 && s <= e * 1.1) }' ||
    fail "$1 lasts $seconds s, recorded for $2 s"
  echo "$1: $seconds s with picture and sound"
}

start() {
  ./lumetta &
  pid=$!
  wait_for "the capture window" one_window
  main="$(titled Lumetta)"
  geometry "$main"
  main_x=$X main_y=$Y
}
# The status line (42,254 to 294,266 dialog units) as a picture.
status_shot() {
  import -window root -crop "378x19+$((main_x + 63))+$((main_y + 413))" +repage "$work/$1.png"
}
time_moves() {
  status_shot s1
  sleep 0.3
  status_shot s2
  [ "$(compare -metric AE "$work/s1.png" "$work/s2.png" null: 2>&1 || true)" != 0 ]
}
# The record button: 300,90 to 423,108 dialog units.
click_record() { xdotool mousemove $((main_x + 542)) $((main_y + 161)) click 1; }
ready() {  # the record button reacts once the preview runs
  grep -q 'Preview True of start Streaming' Temp/*.log 2>/dev/null
}

# --- 1 and 2: record with the pointer, stop, review, the file ---------------
start
wait_for "the live preview" ready
sleep 0.5
click_record
began=$(date +%s.%N)
recording_file() { [ -s "$videos/OrlaWebcamVideo_0000.avi" ]; }
wait_for "the recording file" recording_file
wait_for "the running time moving on the status line" time_moves
echo "recording, running time moves"
sleep 3
click_record
stopped=$(date +%s.%N)
review_shown() {
  local id
  id="$(titled Lumetta | head -n 1)"
  [ -n "$id" ] && [ "$id" != "$main" ]
}
wait_for "the review" review_shown
echo "review shown"
check_file "$videos/OrlaWebcamVideo_0000.avi" "$(awk -v a="$began" -v b="$stopped" 'BEGIN { print b - a }')"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

# --- 3: SIGTERM while recording ----------------------------------------------
start
wait_for "the live preview" ready
sleep 0.5
click_record
began=$(date +%s.%N)
second() { [ -s "$videos/OrlaWebcamVideo_0001.avi" ]; }
wait_for "the second recording file" second
wait_for "the running time moving on the status line" time_moves
sleep 3
kill -TERM "$pid"
stopped=$(date +%s.%N)
wait_for "the program to end" ended "$pid"
pid=""
check_file "$videos/OrlaWebcamVideo_0001.avi" "$(awk -v a="$began" -v b="$stopped" 'BEGIN { print b - a }')"
echo "PASS"
