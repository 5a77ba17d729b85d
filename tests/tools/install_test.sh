#!/usr/bin/env bash
# cmake --install into a scratch root: every file in its place, the manual
# pages render, and the installed programs work.
# usage: install_test.sh BUILD-DIR LIB-DIR APP-DEFAULTS-DIR
set -euo pipefail
trap 'echo "FAIL: command at line $LINENO failed" >&2' ERR
build=$1 libdir=$2 appdir=$3
src=$(cd "$(dirname "$0")/../.." && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

for p in orvui orvui-xlat; do
  [ -x "$root/usr/bin/$p" ] || fail "usr/bin/$p missing or not executable"
done
count=0
for f in "$src"/xlat/*.xlat; do
  cmp -s "$f" "$root$libdir/$(basename "$f")" || fail "$libdir/$(basename "$f") differs or is missing"
  count=$((count + 1))
done
[ "$count" = 28 ] || fail "expected 28 translation files, found $count"
for c in OrvUI ORVProgress OrvUI-light OrvUI-dark OrvUI-high-contrast OrvUI-high-contrast-dark; do
  cmp -s "$src/packaging/app-defaults/$c" "$root$appdir/$c" || fail "$appdir/$c differs or is missing"
done

# The manual pages are compressed, render without a groff warning and have
# their sections.
for page in orvui orvui-xlat; do
  file=$root/usr/share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "man page $page.1.gz missing"
  gzip -t "$file" || fail "$page.1.gz is no gzip file"
  warnings=$(gzip -dc "$file" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
  text=$(MANWIDTH=100 LC_ALL=C man -l "$file" 2>&1) || fail "man -l $page.1 fails"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no $section section"
  done
done
text=$(MANWIDTH=100 LC_ALL=C man -l "$root/usr/share/man/man1/orvui.1.gz")
for section in REQUEST ANSWERS TRANSLATION FILES; do
  grep -q "^$section" <<<"$text" || fail "orvui.1 has no $section section"
done

export PATH=$root/usr/bin:$PATH

# The installed tool passes the installed translations.
for f in "$root$libdir"/*.xlat; do
  orvui-xlat check "$f" >/dev/null || fail "orvui-xlat check $(basename "$f") fails"
done

# The installed helper answers a malformed request without X.
status=0
out=$(printf 'PROGRESS:AUTO\n' | env -u DISPLAY orvui) || status=$?
[ "$out" = "Error: Bad command" ] || fail "orvui answered '$out'"
[ "$status" = 255 ] || fail "orvui exited with $status"

# Every request example of the manual page is read completely: without a
# display the helper then fails only at opening the window, never at a field.
examples=$(MANWIDTH=200 LC_ALL=C man -l "$root/usr/share/man/man1/orvui.1.gz" |
  sed -n '/^EXAMPLES/,/^SEE ALSO/p' | sed 's/^ *//' |
  awk '/^printf/ {cmd = ""; on = 1}
       on { line = $0; more = sub(/\\$/, "", line); cmd = cmd line;
            if (!more) { print cmd; on = 0 } }')
n=0
while IFS= read -r cmd; do
  n=$((n + 1))
  # The helper fails without a display; only its answer matters here.
  out=$(cd "$root" && env -u DISPLAY bash -c "$cmd" 2>/dev/null) || true
  case $out in
    "Error: Bad"* | "Error: failed reading"* | bad1) fail "example $n is malformed ($out): $cmd" ;;
  esac
done <<<"$examples"
[ "$n" -ge 3 ] || fail "found only $n request examples in orvui.1"
echo "install test passed ($count translations, $n examples)"
