#!/usr/bin/env bash
# Starts the real launcher on the X server of xvfb-run with three tasks, one
# per disposition, clicks each with the pointer, and checks that its command
# runs and that the window stays (Keep), hides until the program ends
# (Restart), or hides and the launcher ends with the program (Close).
#   hearthdesk_tasks.sh <hearthdesk program>
set -euo pipefail
source "$(dirname "$0")/hearthdesk_lib.sh"

program="$1"
work="$(mktemp -d)"
launcher=""
cleanup() {
  # Steps still waiting end with the test; so does the launcher.
  for started in "$work"/*.started; do
    [ -e "$started" ] && touch "${started%.started}.release"
  done
  [ -n "$launcher" ] && kill "$launcher" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$program" "$work/hearthdesk"

write_step "$work"

task() {  # task <n> <name> <disposition>
  cat <<TASK
      <Task$1><Label>$2</Label><Description>$3 task</Description>
        <Command>$work/step.sh</Command><Parameters>'$2'</Parameters>
        <Disposition>$3</Disposition></Task$1>
TASK
}
cat > "$work/E2E.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<HearthdeskConfiguration><Main>
  <Label>E2E Launcher</Label>
  <Tab1><Label>Tasks</Label>
$(task 1 keep Keep)
$(task 2 restart Restart)
$(task 3 close Close)
  </Tab1>
</Main></HearthdeskConfiguration>
XML

"$work/hearthdesk" "/c=$work/E2E.xml" &
launcher=$!

visible() { xdotool search --onlyvisible --name '^E2E Launcher$' >/dev/null 2>&1; }
hidden() { ! visible; }
exists() { [ -e "$work/$1" ]; }
launcher_ended() { ! kill -0 "$launcher" 2>/dev/null; }

wait_for "the launcher window" visible

# Clicks task k (0-based) of the three: the tasks share the width in thirds
# and sit in the middle of the page, above the tab buttons and the footer.
click_task() {
  local window
  window="$(xdotool search --onlyvisible --name '^E2E Launcher$' | head -n 1)"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local title=41 tabs=27 footer=30
  local page=$((HEIGHT - title - tabs - footer))
  local x=$((X + WIDTH / 3 * $1 + WIDTH / 6))
  local y=$((Y + title + 2 + page / 2))
  xdotool mousemove --sync "$x" "$y" click 1
}

click_task 1
wait_for "the Restart task's command" exists restart.started
wait_for "the window hidden while the Restart task runs" hidden
touch "$work/restart.release"
wait_for "the window shown after the Restart task" visible

# The Keep task's program runs on while the launcher closes: its end would
# show the window again, which is no concern of this test.
click_task 0
wait_for "the Keep task's command" exists keep.started
visible || fail "Keep hid the window"

click_task 2
wait_for "the Close task's command" exists close.started
wait_for "the window hidden while the Close task runs" hidden
launcher_ended && fail "the launcher ended before its program"
touch "$work/close.release"
wait_for "the launcher to end with the Close task" launcher_ended
wait "$launcher" || fail "the launcher ended with status $?"
launcher=""
echo "PASS"
