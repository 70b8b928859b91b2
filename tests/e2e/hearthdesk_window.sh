#!/usr/bin/env bash
# The launcher's window from a user's chair, on the X server of xvfb-run, with
# the real pointer, keyboard and processes, optionally under a window manager:
#   1. values written on their own indented lines work (command, disposition,
#      picture);
#   2. a command that cannot start shows an error box and the window stays;
#   3. a window that would be wider than the screen fits on it, centred, with
#      its close button on the screen and working;
#   5. a tool tip shows while another window has the focus;
#   6. two quick starts give one window.
#   hearthdesk_window.sh <hearthdesk program> [--window-manager]
set -euo pipefail
source "$(dirname "$0")/hearthdesk_lib.sh"

program="$1"
work="$(mktemp -d)"
pids=()
cleanup() {
  for started in "$work"/*.started; do
    [ -e "$started" ] && touch "${started%.started}.release"
  done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$program" "$work/hearthdesk"

if [ "${2:-}" = "--window-manager" ]; then
  openbox --sm-disable 2>/dev/null &
  pids+=($!)
  wm_running() { xdotool get_num_desktops >/dev/null 2>&1; }
  wait_for "the window manager" wm_running
  echo "under openbox"
fi

write_step "$work"
printf '#!/bin/sh\ntrue\n' > "$work/no-run-bit.sh"
# Pictures of one plain colour each, found again in screenshots.
convert -size 48x48 xc:'#00C000' "$work/icon.png"
convert -size 24x20 xc:'#E00000' "$work/close.png"
convert -size 24x20 xc:'#0000E0' "$work/minimize.png"

windows() {  # windows <title>: ids of the visible windows with that title
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}
count() { windows "$1" | grep -c . || true; }
counted() { [ "$(count "$1")" -eq "$2" ]; }  # counted <title> <n>
shown() { [ "$(count "$1")" -ge 1 ]; }
geometry() {  # sets X Y WIDTH HEIGHT of the first window titled $1
  local id
  id="$(windows "$1" | head -n 1)"
  [ -n "$id" ] || fail "no window $1"
  eval "$(xdotool getwindowgeometry --shell "$id")"
}
# colour_count <x> <y> <w> <h> <#RRGGBB>: pixels of that colour on the screen
colour_count() {
  import -window root -crop "$3x$4+$1+$2" +repage -depth 8 txt:- | grep -ci "$5" || true
}
exists() { [ -e "$work/$1" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }

title=41 tabs=27 footer=30  # bands around the page at 96 dpi
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# --- 1, 2 and 5: one launcher, its values on indented lines ----------------
cat > "$work/Main.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<HearthdeskConfiguration>
  <Main>
    <Label>E2E Window</Label>
    <Tab1>
      <Label>Tasks</Label>
      <UseToolTip>
        true
      </UseToolTip>
      <Task1>
        <Label>Indented</Label>
        <Description>Runs a step</Description>
        <Command>
          $work/step.sh
        </Command>
        <Parameters>
          indented
        </Parameters>
        <Icon>
          $work/icon.png
        </Icon>
        <Disposition> Keep </Disposition>
      </Task1>
      <Task2><Label>Missing</Label><Description>Names no program</Description>
        <Command>$work/no-such-program</Command><Disposition>Restart</Disposition></Task2>
      <Task3><Label>No run bit</Label><Description>Its program may not run</Description>
        <Command>$work/no-run-bit.sh</Command><Disposition>Restart</Disposition></Task3>
    </Tab1>
  </Main>
</HearthdeskConfiguration>
XML
"$work/hearthdesk" "/c=$work/Main.xml" &
main=$!
pids+=("$main")
wait_for "the launcher window" shown "E2E Window"

# Task k (0-based) of three: thirds of the width, in the middle of the page.
task_point() {
  geometry "E2E Window"
  local page=$((HEIGHT - title - tabs - footer))
  px=$((X + WIDTH / 3 * $1 + WIDTH / 6))
  py=$((Y + title + 2 + page / 2))
}

# 1: the picture named on its own line is drawn.
icon_drawn() {
  geometry "E2E Window"
  [ "$(colour_count "$X" "$Y" "$WIDTH" "$HEIGHT" '#00C000')" -gt 1000 ]
}
wait_for "the task's picture" icon_drawn
task_point 0
xdotool mousemove --sync "$px" "$py" click 1
wait_for "the indented command" exists indented.started
sleep 0.3
shown "E2E Window" || fail "Keep written with spaces hid the window"
touch "$work/indented.release"

# 2: each command that cannot start brings an error box (titled like the
# launcher); the launcher stays, and Enter closes the box.
for k in 1 2; do
  task_point "$k"
  xdotool mousemove --sync "$px" "$py" click 1
  wait_for "the error box of task $k" counted "E2E Window" 2
  xdotool key --clearmodifiers Return
  wait_for "the error box to close" counted "E2E Window" 1
done

# 5: another launcher takes the focus; resting the pointer on a task still
# shows its tool tip, a window of the launcher's own.
cat > "$work/Other.xml" <<XML
<HearthdeskConfiguration><Main><Label>E2E Other</Label>
  <Tab1><Label>Other</Label><Task1><Label>Other</Label></Task1></Tab1></Main>
</HearthdeskConfiguration>
XML
"$work/hearthdesk" "/c=$work/Other.xml" &
other=$!
pids+=("$other")
wait_for "the other window" shown "E2E Other"
other_id="$(windows "E2E Other" | head -n 1)"
xdotool windowmove --sync "$other_id" 0 0
xdotool windowactivate --sync "$other_id" 2>/dev/null || xdotool windowfocus --sync "$other_id"
focused() { [ "$(xdotool getwindowfocus)" = "$other_id" ]; }
wait_for "the other window to have the focus" focused
# The launcher's windows: its main window, and a tool tip while one shows.
launcher_windows() { xdotool search --onlyvisible --pid "$main" 2>/dev/null | grep -c . || true; }
tip_shown() { [ "$(launcher_windows)" -eq 2 ]; }
no_tip() { [ "$(launcher_windows)" -eq 1 ]; }
# The pointer leaves the launcher first: a tip from before goes away.
xdotool mousemove --sync 0 "$((screen_h - 1))"
wait_for "no tool tip" no_tip
task_point 1
xdotool mousemove --sync "$((px - 5))" "$((py - 5))"
xdotool mousemove --sync "$px" "$py"
wait_for "the tool tip" tip_shown
focused || fail "the tool tip took the focus"
kill "$other"; wait "$other" 2>/dev/null || true

kill "$main"; wait "$main" 2>/dev/null || true

# --- 3: a label of 80 characters on a 1280-pixel screen ---------------------
label="$(printf 'W%.0s' $(seq 1 80))"
cat > "$work/Wide.xml" <<XML
<HearthdeskConfiguration><Main><Label>E2E Wide</Label>
  <CloseButton>$work/close.png</CloseButton><MinimizeButton>$work/minimize.png</MinimizeButton>
  <Tab1><Label>Wide</Label>
    <Task1><Label>$label</Label><Icon>$work/icon.png</Icon></Task1>
    <Task2><Label>Two</Label></Task2><Task3><Label>Three</Label></Task3></Tab1>
</Main></HearthdeskConfiguration>
XML
"$work/hearthdesk" "/c=$work/Wide.xml" &
wide=$!
pids+=("$wide")
wait_for "the wide window" shown "E2E Wide"
sleep 0.3  # a window manager may still be placing it
geometry "E2E Wide"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_w" ] &&
  [ $((Y + HEIGHT)) -le "$screen_h" ] || fail "window ${WIDTH}x${HEIGHT}+$X+$Y is off the screen"
centre=$(((screen_w - WIDTH) / 2))
[ $((X - centre)) -le 2 ] && [ $((centre - X)) -le 2 ] || fail "window at x=$X, not centred"
# The close button shows in the window's top right corner, and works.
close_drawn() { [ "$(colour_count $((X + WIDTH - 60)) "$Y" 60 "$title" '#E00000')" -gt 200 ]; }
wait_for "the close button on the screen" close_drawn
xdotool mousemove --sync $((X + WIDTH - 20)) $((Y + 12)) click 1
wait_for "the launcher to close by its close button" ended "$wide"

# --- 6: a second start at once or 50 ms after the first --------------------
cat > "$work/Twice.xml" <<XML
<HearthdeskConfiguration><Main><Label>E2E Twice</Label>
  <Tab1><Label>Once</Label><Task1><Label>One</Label></Task1></Tab1></Main>
</HearthdeskConfiguration>
XML
# Started at once, either may be the one that hands over.
round=0
for delay in 0 0.05 0 0.05 0 0.05; do
  round=$((round + 1))
  "$work/hearthdesk" "/c=$work/Twice.xml" &
  first=$!
  sleep "$delay"
  "$work/hearthdesk" "/c=$work/Twice.xml" &
  second=$!
  pids+=("$first" "$second")
  either_ended() { ended "$first" || ended "$second"; }
  wait_for "round $round: one start to hand over and end" either_ended
  if ended "$first"; then gone=$first running=$second; else gone=$second running=$first; fi
  wait "$gone" || fail "round $round: the start that handed over ended with status $?"
  wait_for "round $round: the window" shown "E2E Twice"
  [ "$(count "E2E Twice")" -eq 1 ] || fail "round $round: two windows"
  ended "$running" && fail "round $round: no launcher runs on"
  kill "$running"; wait "$running" 2>/dev/null || true
done
echo "PASS"
