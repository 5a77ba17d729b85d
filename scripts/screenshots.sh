#!/usr/bin/env bash
# Builds the helper, shows each dialog on a private Xvfb with openbox (so frames
# and titles show) and writes the pictures under docs/: remind.png, actionui.png,
# preview.png, progress.png, the German remind-de.png and actionui-de.png, and
# the remind dialog in Greek, Korean, Traditional Chinese,
# Czech, Swedish, Arabic, Hebrew, Hindi and Thai (remind-el.png, remind-ko.png,
# remind-zh_TW.png, remind-cs.png, remind-sv.png, remind-ar.png, remind-he.png,
# remind-hi.png, remind-th.png), and utf8-actionui.png and utf8-preview.png
# (untranslated texts beyond ASCII in de_DE.UTF-8), and
# hidpi.png (REMIND at scale 1 beside scale 2, from a private 4K server), and
# REMIND in the dark, high-contrast and high-contrast dark palettes
# (remind-dark.png, remind-high-contrast.png, remind-high-contrast-dark.png).
# The dialogs read the package's app-defaults, as an installed package does.
# BUILD_DIR chooses the build directory (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target orvui ui_dialog_screens

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
read -r num <"$fifo"
rm -f "$fifo"
export DISPLAY=":$num"
home=$(mktemp -d)
cat >"$home/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
</openbox_config>
XML
HOME=$home openbox --config-file "$home/rc.xml" --sm-disable >/dev/null 2>&1 &
wm_pid=$!
cleanup() {
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

export XFILESEARCHPATH="$PWD/packaging/app-defaults/%N%S"
unset XUSERFILESEARCHPATH XAPPLRESDIR XENVIRONMENT

mkdir -p docs
"$build/tests/dialogs/ui_dialog_screens" docs xlat packaging/app-defaults
