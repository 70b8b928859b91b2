# Helpers of the launcher's end-to-end scripts, sourced by them.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Generous bound for a loaded machine; healthy runs never reach it.
wait_for() {  # wait_for <description> <command...>, for at most 60 s
  local what="$1"; shift
  local end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    "$@" && return 0
    sleep 0.1
  done
  fail "timed out waiting for: $what"
}

# step.sh NAME, written into folder: leaves NAME.started and ends once
# NAME.release exists.
write_step() {  # write_step <folder>
  cat > "$1/step.sh" <<'STEP'
#!/bin/sh
cd "$(dirname "$0")"
touch "$1.started"
while [ ! -e "$1.release" ] && [ -e "$1.started" ]; do sleep 0.05; done
STEP
  chmod +x "$1/step.sh"
}
