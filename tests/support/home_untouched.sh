#!/bin/sh
# Runs a test program in a home of its own and fails when anything in that
# home or in the runtime folder was made, changed or removed: the buses,
# settings services, screen readers and window managers the tests start keep
# to homes of their own.
#   home_untouched.sh PROGRAM [ARGS...]
set -u
top=$(mktemp -d)
trap 'rm -rf "$top" 2>/dev/null || true' EXIT
home=$top/home
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache"
mkdir -m 700 "$top/run"
# A desktop leaves settings there; they must stay as they are.
printf '[org/gnome/desktop/interface]\ntoolkit-accessibility=false\n' > "$home/.config/settings.ini"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$top/run"
# No session bus of the caller's: what looked for one would reach the user's settings.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$top/run/no-bus"

snapshot() (
  cd "$top" && find home run -printf '%y %m %p\n' | LC_ALL=C sort &&
    find home run -type f -exec sha256sum {} + | LC_ALL=C sort
)

snapshot > "$top/before"
status=0
"$@" || status=$?
snapshot > "$top/after"
if ! diff "$top/before" "$top/after"; then
  echo "the tests wrote into the home or runtime folder of their caller (above: < before, > after)"
  exit 1
fi
exit $status
