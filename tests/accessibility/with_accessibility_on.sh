#!/bin/sh
# Runs a test program in a private session whose accessibility bus is up, so
# that every dialog it starts has assistive technology on.
#   with_accessibility_on.sh PROGRAM [ARGS...]
set -eu
command -v dbus-run-session >/dev/null || { echo "no dbus-run-session"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "no at-spi-bus-launcher"; exit 77; }
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
exec dbus-run-session -- sh -c '
  env -u DISPLAY /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 &
  launcher=$!
  # The launcher owns org.a11y.Bus once it answers; then the dialogs see it on.
  i=0
  until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "the accessibility bus did not come up"; exit 1; }
    sleep 0.1
  done
  status=0
  "$@" || status=$?
  kill $launcher 2>/dev/null || true
  exit $status' sh "$@"
