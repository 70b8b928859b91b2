#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs
# as a new user would, on the X server of xvfb-run:
#   1. the prefix holds the programs, their documents, icons, menu entries,
#      metadata and manual pages, and nothing else of the build;
#   2. Lumetta, started from an unrelated folder with a fresh HOME, shows its
#      skinned window and makes the user's settings in the config folder;
#   3. Hearthdesk shows the installed sample with its pictures, and the
#      user's own configuration in the config folder once there is one;
#   4. nothing is written into the prefix or the folder they started in.
#   install_test.sh <build folder> [<folder for window screenshots>]
set -euo pipefail
source "$(dirname "$0")/../e2e/hearthdesk_lib.sh"

build="$1"
shots="${2:-}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# --- 1: what the prefix holds ------------------------------------------------
allowed='^(bin/(lumetta|hearthdesk|socialhub)'
allowed+='|lib/([^/]+/)?lumetta/lumetta_webengine\.so'
allowed+='|share/lumetta/(LumettaSettings\.xml|LumettaStrings\.xml|Images/[^/]+)'
allowed+='|share/hearthdesk/(Hearthdesk\.xml|Images/[^/]+\.png)'
allowed+='|share/icons/hicolor/([0-9]+x[0-9]+/apps/(lumetta|hearthdesk)\.png|scalable/apps/(lumetta|hearthdesk)\.svg)'
allowed+='|share/applications/org\.lumetta\.(Lumetta|Hearthdesk)\.desktop'
allowed+='|share/metainfo/org\.lumetta\.(Lumetta|Hearthdesk)\.metainfo\.xml'
allowed+='|share/man/man1/(lumetta|hearthdesk|socialhub)\.1)$'
stray="$(cd "$prefix" && find . -type f -printf '%P\n' | grep -Ev "$allowed" || true)"
[ -z "$stray" ] || fail "installed files that belong to no program: $stray"
for f in bin/lumetta bin/hearthdesk bin/socialhub share/lumetta/LumettaSettings.xml \
         share/lumetta/LumettaStrings.xml share/lumetta/Images/Caption.png \
         share/hearthdesk/Hearthdesk.xml share/hearthdesk/Images/task_folder.png \
         share/icons/hicolor/scalable/apps/lumetta.svg \
         share/icons/hicolor/256x256/apps/hearthdesk.png; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256; do
  for program in lumetta hearthdesk; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$program.png"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "icon size: $icon"
  done
done
for program in lumetta hearthdesk socialhub; do
  [ -x "$prefix/bin/$program" ] || fail "$program does not run"
done
snapshot() { (cd "$prefix" && find . -printf '%P %y %s %T@ %m\n' | sort); }
before="$(snapshot)"

# --- a new user, started from a folder of their own --------------------------
export HOME="$work/home"
mkdir -p "$HOME" "$work/start"
unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_DATA_HOME
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work/start"

windows() {  # windows <title>: ids of the visible windows with that title
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}
shown() { [ -n "$(windows "$1")" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# painted <title> <#RRGGBB>: the window shows many pixels of that colour, so a
# picture of the installed data folder was drawn.
painted() {
  local id
  id="$(windows "$1" | head -n 1)"
  [ -n "$id" ] || return 1
  [ "$(import -window "$id" -depth 8 txt:- 2>/dev/null | grep -ci "$2" || true)" -gt 100 ]
}
screenshot() {  # screenshot <title> <file name>
  [ -n "$shots" ] || return 0
  import -window "$(windows "$1" | head -n 1)" "$shots/$2"
}
stop() {  # stop <pid>: ends a program as the desktop does at logout
  kill -TERM "$1"
  wait_for "the program to end" ended "$1"
}

# --- 2: Lumetta ----------------------------------------------------------------
settings="$HOME/.config/lumetta/LumettaSettings.xml"
LUMETTA_VIRTUAL_DEVICES='video|USB video device|usb#vid_5c1f&pid_a100#1|640x480;audio|Desk microphone|virtual#mic' \
QTWEBENGINE_DISABLE_SANDBOX=1 "$prefix/bin/lumetta" &
lumetta=$!
pids+=("$lumetta")
wait_for "Lumetta's window" shown Lumetta
wait_for "Lumetta's skin from the installed pictures" painted Lumetta '#131519'
wait_for "the user's settings" test -s "$settings"
grep -q '<VideoCapture' "$settings" || fail "the user's settings are not a settings document"
[ -z "$shots" ] || sleep 1  # the live picture settles, for the screenshot only
screenshot Lumetta lumetta.png
stop "$lumetta"
if find "$HOME/.local/state/lumetta" -name 'VideoCapture_*.log' 2>/dev/null | grep -q .; then
  echo "the diagnostic log is in the user's state folder"
fi

# --- 3: Hearthdesk, the installed sample, then the user's own file ----------
"$prefix/bin/hearthdesk" &
hearthdesk=$!
pids+=("$hearthdesk")
wait_for "Hearthdesk's window" shown "Home Server"
wait_for "the sample's task pictures" painted "Home Server" '#E2AC40'
screenshot "Home Server" hearthdesk.png
stop "$hearthdesk"

mkdir -p "$HOME/.config/hearthdesk"
sed 's|<Label>Home Server</Label>|<Label>My Own Server</Label>|' \
  "$prefix/share/hearthdesk/Hearthdesk.xml" > "$HOME/.config/hearthdesk/Hearthdesk.xml"
"$prefix/bin/hearthdesk" &
hearthdesk=$!
pids+=("$hearthdesk")
wait_for "the user's own configuration" shown "My Own Server"
# Its relative picture paths still name the installed pictures.
wait_for "the installed pictures" painted "My Own Server" '#E2AC40'
stop "$hearthdesk"

# --- 4: nothing written where it must not be ---------------------------------
[ "$(snapshot)" = "$before" ] || fail "the prefix changed: $(diff <(echo "$before") <(snapshot) || true)"
[ -z "$(ls -A "$work/start")" ] || fail "written into the starting folder: $(ls -A "$work/start")"
echo "PASS"
