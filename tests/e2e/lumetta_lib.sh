# Helpers of Lumetta's end-to-end scripts, sourced by them.
source "$(dirname "${BASH_SOURCE[0]}")/hearthdesk_lib.sh"

e2e_camera='video|E2E Cam|usb#vid_1234&pid_0001#1|640x480'
e2e_microphone='audio|E2E Mic|e2e#mic'

# lumetta_prepare <work folder> <program> <shipped data> <virtual devices>:
# a fresh home and runtime folder at 96 dpi, and the working folder
# <work>/app (set as app) holding the program with its shipped documents and
# pictures, as a user's copy would.
lumetta_prepare() {
  local work="$1" program="$2" data="$3"
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export HOME="$work/home"
  mkdir -p "$HOME"
  unset XDG_CONFIG_HOME
  export LUMETTA_VIRTUAL_DEVICES="$4"
  export LUMETTA_DPI=96
  app="$work/app"
  mkdir -p "$app"
  cp -r "$data"/. "$app/"
  cp "$program" "$app/lumetta"
}

# Windows on the X server, through xdotool.
ended() { ! kill -0 "$1" 2>/dev/null; }
visible() {  # ids of the visible windows of the program started as $pid
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true
}
titled() {  # ids of the visible windows titled $1
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}
one_window() { [ "$(titled Lumetta | grep -c .)" -eq 1 ]; }
geometry() {  # sets X Y WIDTH HEIGHT of window $1
  eval "$(xdotool getwindowgeometry --shell "$1")"
}
