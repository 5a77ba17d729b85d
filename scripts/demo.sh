#!/usr/bin/env bash
# Installs what is missing, builds the helper and shows a real REMIND dialog,
# on $DISPLAY or on an Xvfb of its own, then prints the helper's answer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target orvui

xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  xvfb_pid=$!
  read -r num <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$num"
  echo "No display: started Xvfb on $DISPLAY (a screenshot goes to build/demo.png)"
fi
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

title="Software updates"
message="Your administrator has scheduled 3 updates for this computer. Run them now, or choose when to be reminded."
button="Run now"
request=$(printf 'REMIND:AUTO\nAUTOTIME:10\nREMINDTIME:3600\nMAXREMINDTIME:86400\nTITLE:%d\n%sMESSAGE:%d\n%sACTIONCOUNT:3\nBUTTONTEXT:%d\n%s' \
  "${#title}" "$title" "${#message}" "$message" "${#button}" "$button")

echo "Showing a REMIND dialog for 10 seconds (press a button, or let the countdown answer)..."
( sleep 3; import -window root build/demo.png 2>/dev/null || true ) &
set +e
answer=$(printf '%s' "$request" | ./build/dialogs/orvui)
status=$?
set -e
echo "answer: $answer"
echo "exit status: $status"
