#!/usr/bin/env bash
# The .desktop files that name the dialogs' windows: valid to
# desktop-file-validate, hidden from menus, with the package's icon, and named
# in every shipped language. That their StartupWMClass values are the
# windows' classes, the dialog tests check on the running program.
# usage: desktop_files_test.sh PACKAGING-DIR XLAT-DIR
set -euo pipefail
packaging=$1 xlat=$2
command -v desktop-file-validate >/dev/null || { echo "no desktop-file-validate"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
files=("$packaging"/applications/*.desktop)
[ ${#files[@]} = 2 ] || fail "expected two .desktop files, got: ${files[*]}"
for f in "${files[@]}"; do
  out=$(desktop-file-validate "$f" 2>&1) || fail "$f: $out"
  [ -z "$out" ] || fail "$f: $out"
  key() { sed -n "s/^$1=//p" "$f"; }
  [ "$(key NoDisplay)" = true ] || fail "$f is shown in menus"
  [ "$(key Icon)" = orvui ] || fail "$f: Icon is not orvui"
  [ -n "$(key StartupWMClass)" ] || fail "$f names no window class"
  [ -f "$packaging/icons/hicolor/scalable/apps/orvui.svg" ] || fail "no scalable icon"
  for x in "$xlat"/*.xlat; do
    lang=$(basename "$x" .xlat)
    name=$(key "Name\\[$lang\\]")
    [ -n "$name" ] || fail "$f has no Name[$lang]"
    [ "$name" != "$(key Name)" ] || fail "$f: Name[$lang] is untranslated"
  done
done
for size in 16 22 24 32 48 64 128 256; do
  png=$packaging/icons/hicolor/${size}x$size/apps/orvui.png
  [ "$(identify -format '%wx%h' "$png")" = "${size}x$size" ] || fail "$png is not $size px"
done
echo "desktop files valid: ${files[*]##*/}"
