#!/usr/bin/env bash
# Installs every Debian package that building, testing, the demo, fuzzing and
# benchmarking need, and generates the locales the tests run in. Safe to rerun.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

packages=(
  build-essential g++ clang cmake ninja-build pkg-config clang-format
  libx11-dev libxt-dev libxaw7-dev libxtst-dev libxmu-dev libxext-dev libxrandr-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev
  libfuzzer-14-dev libclang-rt-14-dev
  xvfb openbox x11-utils x11-apps x11-xserver-utils xdotool imagemagick
  xfwm4 mutter icewm i3-wm twm weston xwayland dbus dbus-x11
  libatk1.0-dev libatk-bridge2.0-dev libglib2.0-dev at-spi2-core libatspi2.0-dev orca
  kwin-x11 kwin-style-breeze marco mate-settings-daemon-common muffin cinnamon-settings-daemon
  gnome-shell python3-dbusmock kwin-wayland python3-gi gir1.2-gtk-3.0
  xsettingsd xdg-desktop-portal xdg-desktop-portal-gtk libglib2.0-bin gsettings-desktop-schemas
  xfonts-base xfonts-75dpi xfonts-100dpi xfonts-wqy xfonts-intl-chinese fonts-wqy-microhei
  libpango1.0-dev libcairo2-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-thai-tlwg
  tesseract-ocr tesseract-ocr-eng tesseract-ocr-ara tesseract-ocr-heb tesseract-ocr-hin tesseract-ocr-tha
  lintian zenity desktop-file-utils librsvg2-bin tint2
  locales gettext valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locales the tests switch between; localedef is idempotent but slow, so skip
# the ones already there.
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
gen() { # name charset source
  local key
  key=$(printf '%s' "$1" | tr 'A-Z' 'a-z' | tr -d '-')
  if ! printf '%s\n' "$have" | grep -qx "$key"; then
    $SUDO localedef -i "$3" -c -f "$2" "$1" || true
  fi
}
gen de_DE.UTF-8 UTF-8 de_DE
gen de_DE.ISO-8859-1 ISO-8859-1 de_DE
gen en_US.UTF-8 UTF-8 en_US
for l in fr_FR es_ES it_IT pt_BR nl_NL pl_PL ru_RU ja_JP zh_CN \
  sv_SE da_DK nb_NO fi_FI cs_CZ sk_SK hu_HU ro_RO tr_TR el_GR uk_UA ko_KR zh_TW pt_PT \
  ar_EG he_IL hi_IN th_TH; do
  gen "$l.UTF-8" UTF-8 "$l"
done

# The Big5 font names that Traditional Chinese needs (packaging/fonts).
alias_source="$(dirname "$0")/../packaging/fonts/orvui-big5.alias"
alias_file=/etc/X11/fonts/misc/orvui-big5.alias
if ! cmp -s "$alias_source" "$alias_file"; then
  $SUDO install -m 644 "$alias_source" "$alias_file"
  $SUDO update-fonts-alias misc
fi
