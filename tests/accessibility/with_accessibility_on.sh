#!/bin/sh
# Runs a test program in a private session whose accessibility bus is up, so
# that every dialog it starts has assistive technology on.
#   with_accessibility_on.sh PROGRAM [ARGS...]
set -eu
command -v dbus-run-session >/dev/null || { echo "no dbus-run-session"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "no at-spi-bus-launcher"; exit 77; }
top=$(mktemp -d)
# A settings portal the bus starts may start the document portal, whose FUSE
# mount in the runtime folder can outlive the session for a moment.
cleanup() {
  fusermount3 -u "$top/run/doc" 2>/dev/null || fusermount -u "$top/run/doc" 2>/dev/null ||
    umount -l "$top/run/doc" 2>/dev/null || true
  rm -rf "$top" 2>/dev/null || true
}
trap cleanup EXIT
# The bus hands its environment to the settings service it starts: a home of
# its own keeps the accessibility switch out of the user's settings.
runtime=$top/run
mkdir -m 700 "$runtime"
mkdir -p "$top/home/.config" "$top/home/.local/share" "$top/home/.cache"
export HOME="$top/home" XDG_CONFIG_HOME="$top/home/.config" \
  XDG_DATA_HOME="$top/home/.local/share" XDG_CACHE_HOME="$top/home/.cache" \
  XDG_RUNTIME_DIR="$runtime"
# Not exec: the trap removes the home afterwards.
status=0
dbus-run-session -- sh -c '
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
  exit $status' sh "$@" || status=$?
exit $status
