#!/usr/bin/env bash
# Runs a command on an X server of its own (xvfb-run, 1280 x 1024).
# -noreset: by default the server resets when its last client goes, and a
# program started in that moment (a test starting the next window right after
# closing the last one) cannot connect.
# xvfb-run -a takes the first display number without a lock file, counting
# from its start number. The server of the test that ran just before may
# still be shutting down on the display it just gave up, and a new server
# there fails to start; so every run counts from a start number of its own.
#   xserver.sh <command...>
exec xvfb-run -a -n "$((200 + RANDOM % 800))" -s "-screen 0 1280x1024x24 -noreset" "$@"
