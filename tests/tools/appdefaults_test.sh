#!/usr/bin/env bash
# The app-defaults files on a real X server: the toolkit finds them under
# their class names, and every core font they name exists (the toolkit's widgets
# load one even though the text engine draws every text).
# usage: appdefaults_test.sh APP-DEFAULTS-DIR
set -euo pipefail
trap 'echo "FAIL: command at line $LINENO failed" >&2' ERR
dir=$1
for t in Xvfb appres xlsfonts; do
  command -v $t >/dev/null || { echo "no $t"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
# -noreset: a reset between two clients can refuse the next one.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
export XFILESEARCHPATH="$dir/%N"

check_class() { # class instance resource...
  local class=$1 instance=$2; shift 2
  local got
  got=$(appres "$class" "$instance")
  for r in "$@"; do
    grep -qF -- "$r" <<<"$got" || fail "$class resources lack '$r': $got"
  done
}
check_class OrvUI orvui '*Command.internalWidth:	10' '*List.rowSpacing:	2' '*font:	fixed'
check_class ORVProgress orvui '*Command.internalHeight:	4' '*Form.defaultDistance:	10'

# Font names and every base name of the font sets (continuation lines joined).
patterns=$(sed -e ':a' -e '/\\$/N; s/\\\n[[:space:]]*//; ta' "$dir"/OrvUI "$dir"/ORVProgress |
  awk -F': ' '/^[^!].*[*.](font|fontSet):/ {print $2}' | tr ',' '\n' | sed 's/^ *//' | grep -vx '\*' | sort -u)
[ -n "$patterns" ] || fail "no fonts found in the files"
while IFS= read -r p; do
  [ -n "$(xlsfonts -fn "$p" 2>/dev/null | awk 'NR == 1')" ] || fail "no font matches $p"
done <<<"$patterns"
echo "app-defaults test passed ($(wc -l <<<"$patterns") font names)"
