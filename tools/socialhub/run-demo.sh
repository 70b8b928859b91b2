#!/usr/bin/env bash
# Starts socialhub in the background for a demo run, with its data in
# RUN_FOLDER/socialhub and a demo account whose password is made afresh on
# every start, shown once on stderr and kept nowhere but as its hash.
#
#   eval "$(tools/socialhub/run-demo.sh PATH/TO/socialhub RUN_FOLDER)"
#   ... run Lumetta ...
#   kill "$SOCIALHUB_PID"
#
# Standard output is only shell assignments: LUMETTA_CA_FILE (exported) and
# SOCIALHUB_PID. The service listens on 127.0.0.1:8443, where Lumetta looks
# by default.
set -euo pipefail
program="${1:?usage: run-demo.sh SOCIALHUB_PROGRAM RUN_FOLDER}"
run="${2:?usage: run-demo.sh SOCIALHUB_PROGRAM RUN_FOLDER}"
data="$run/socialhub"
email="demo@socialhub.local"
password="$(head -c 12 /dev/urandom | base64 | tr -d '/+=')"
mkdir -p "$data"
chmod 700 "$data"

if ! printf '%s\n' "$password" | "$program" adduser "$email" --data "$data" >/dev/null 2>&1; then
  printf '%s\n' "$password" | "$program" passwd "$email" --data "$data" >/dev/null
fi

# The first line the service prints says it listens; wait for it, not a while.
fifo="$(mktemp -u)"
mkfifo "$fifo"
"$program" serve --data "$data" --listen 127.0.0.1:8443 >"$fifo" 2>>"$data/service.log" &
pid=$!
exec 3<"$fifo"
rm -f "$fifo"
if ! IFS= read -r first <&3 || [[ "$first" != *"serving"* ]]; then
  echo "socialhub did not start; see $data/service.log" >&2
  exit 1
fi
# Keep reading its output so that it never writes into a closed pipe.
cat <&3 >/dev/null &
exec 3<&-

{
  echo "$first"
  echo "socialhub: demo account $email, password $password"
  echo "socialhub: gallery at https://127.0.0.1:8443/ (trust $data/certs/ca.pem)"
} >&2
printf 'export LUMETTA_CA_FILE=%q\n' "$data/certs/ca.pem"
printf 'SOCIALHUB_PID=%q\n' "$pid"
