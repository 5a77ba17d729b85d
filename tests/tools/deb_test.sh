#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root with dpkg -x and
# checks its control data, its files and that the packaged helper answers.
# usage: deb_test.sh BUILD-DIR LIB-DIR APP-DEFAULTS-DIR [sanitized|plain]
set -euo pipefail
trap 'echo "FAIL: command at line $LINENO failed" >&2' ERR
build=$1 libdir=$2 appdir=$3
[ "${4:-plain}" != sanitized ] || { echo "a sanitizer build is not packaged"; exit 77; }
command -v dpkg >/dev/null && command -v dpkg-deb >/dev/null || { echo "no dpkg"; exit 77; }
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/pkg/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

# lintian judges the package as Debian's archive would: any error fails, the
# rest is printed for reading. The override for the directory under /opt
# ships in the package; an error there means it no longer matches.
command -v lintian >/dev/null || { echo "no lintian"; exit 77; }
lint_status=0
lint=$(lintian --display-info --fail-on error "$deb" 2>&1) || lint_status=$?
lint=$(grep -v '^running with root privileges' <<<"$lint" || true)
echo "lintian ($(lintian --version)):"
echo "${lint:-  no tags}"
grep -q '^E:' <<<"$lint" && fail "lintian reports errors"
[ "$lint_status" = 0 ] || fail "lintian exited with $lint_status"

[ "$(dpkg-deb -f "$deb" Package)" = orvui ] || fail "package name"
# Each line of the long description is one space and text, never a list's ";".
description=$(dpkg-deb -f "$deb" Description)
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "no long description"
if tail -n +2 <<<"$description" | grep -v '^ [^ ;]' >/dev/null; then
  fail "malformed long description: $description"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for d in libx11-6 libxt6 libxaw7 libxrandr2 libpango-1.0-0 libpangocairo-1.0-0 libcairo2; do
  grep -qw -- "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
# Fonts for every shipped language, right-to-left and Indic scripts among them.
recommends=$(dpkg-deb -f "$deb" Recommends)
for r in fonts-dejavu-core fonts-noto-core fonts-noto-cjk; do
  grep -qw -- "$r" <<<"$recommends" || fail "Recommends lacks $r: $recommends"
done
dpkg-deb -e "$deb" "$work/control"
for c in "$appdir/OrvUI" "$appdir/ORVProgress" /etc/X11/fonts/misc/orvui-big5.alias; do
  grep -qx "$c" "$work/control/conffiles" || fail "$c is no conffile"
done
# The Big5 aliases only take effect once merged into the misc directory's list.
for s in postinst postrm; do
  grep -q 'update-fonts-alias misc' "$work/control/$s" || fail "$s does not merge the font aliases"
done

dpkg -x "$deb" "$work/root"
root=$work/root
for p in orvui orvui-xlat; do
  [ -x "$root/usr/bin/$p" ] || fail "usr/bin/$p missing"
done
# The accessibility module, where the program looks for it from /usr/bin.
module="$root/usr/lib/$(gcc -print-multiarch)/orvui/orvui-a11y.so"
[ -f "$module" ] || fail "the accessibility module is not packaged at $module"
for f in "$src"/xlat/*.xlat; do
  cmp -s "$f" "$root$libdir/$(basename "$f")" || fail "$libdir/$(basename "$f") not packaged"
done
for c in OrvUI ORVProgress; do
  [ -f "$root$appdir/$c" ] || fail "$appdir/$c not packaged"
done
cmp -s "$src/packaging/fonts/orvui-big5.alias" "$root/etc/X11/fonts/misc/orvui-big5.alias" ||
  fail "the Big5 font aliases are not packaged"
# The windows' names and icon for task bars and window switchers.
for d in orvui orvui-progress; do
  desktop=$root/usr/share/applications/$d.desktop
  cmp -s "$src/packaging/applications/$d.desktop" "$desktop" || fail "$d.desktop not packaged"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "$d.desktop does not validate"
  fi
done
cmp -s "$src/packaging/icons/hicolor/scalable/apps/orvui.svg" \
  "$root/usr/share/icons/hicolor/scalable/apps/orvui.svg" || fail "the scalable icon is not packaged"
for size in 16 22 24 32 48 64 128 256; do
  png=usr/share/icons/hicolor/${size}x$size/apps/orvui.png
  cmp -s "$src/packaging/icons/hicolor/${size}x$size/apps/orvui.png" "$root/$png" ||
    fail "$png not packaged"
done
for page in orvui orvui-xlat; do
  ls "$root"/usr/share/man/man1/"$page".1* >/dev/null 2>&1 || fail "man page $page not packaged"
done

# Every library the programs load comes from a declared dependency (or from
# a package the system cannot be without).
for lib in $(objdump -p "$root/usr/bin/orvui" "$root/usr/bin/orvui-xlat" "$module" |
  awk '/NEEDED/ {print $2}' | sort -u); do
  # Whole pipelines read to the end: an early exit would kill the writer
  # with SIGPIPE, which pipefail turns into a failure.
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !found {print $NF; found = 1}')
  [ -n "$path" ] || fail "cannot find $lib"
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | awk -F: 'NR == 1 {print $1}') ||
    owner=$(dpkg -S "$path" 2>/dev/null | awk -F: 'NR == 1 {print $1}')
  [ -n "$owner" ] || continue
  essential=$(dpkg-query -W -f='${Essential}' "$owner" 2>/dev/null || true)
  [ "$essential" = yes ] || grep -qw -- "$owner" <<<"$depends" ||
    fail "the programs need $lib from $owner, which Depends lacks ($depends)"
done

# The packaged helper answers requests that fail before any window.
answer() { # request expected-line
  local out status
  set +e
  out=$(printf "$1" | env -u DISPLAY "$root/usr/bin/orvui")
  status=$?
  set -e
  [ "$out" = "$2" ] || fail "orvui answered '$out' to '$1', wanted '$2'"
  [ "$status" = 255 ] || fail "orvui exited with $status on '$1'"
}
answer 'PROGRESS:AUTO\n' 'Error: Bad command'
answer 'REMIND\n' 'bad1'
"$root/usr/bin/orvui-xlat" check "$root$libdir/de.xlat" || fail "packaged orvui-xlat rejects de.xlat"
echo "deb test passed: $(basename "$deb")"
