#!/usr/bin/env bash
# Builds the helper and the benchmarks (Release, build-bench/) and prints the
# figures: start-up and peak memory of each dialog against xmessage on a
# private Xvfb without a window manager (and, for one text in each script,
# against zenity too, a GTK 3 dialog drawing every script), then the text
# libraries against fmt, gettext and iconv.
#
#   scripts/bench.sh [--runs N] [--reps N] [--startup-only | --lib-only | --bus-only |
#                    --a11y-only | --settings-only | --gnome-only]
#
# --bus-only: REMIND with a session bus that answers every question (a private
# dbus-daemon, with the notification daemon and the settings portal played by
# the tests' services) against the same with no session bus at all.
# --a11y-only: REMIND with assistive technology on (a private session bus with
# the real at-spi-bus-launcher, accessibility enabled) against NO_AT_BRIDGE=1.
# --settings-only: REMIND in de_DE.UTF-8 with the shipped app-defaults and
# palettes, against ORVUI_BENCH_BASELINE (an earlier build of the helper;
# default the helper itself), on a server without an XSETTINGS daemon and on
# one where xsettingsd serves a dark theme and Xft/DPI.
# --gnome-only: REMIND on a GNOME session (XDG_CURRENT_DESKTOP=GNOME), where
# the settings portal does not pass show-banners and it is read through
# GSettings (dconf, on a private bus and home), against the same without GNOME.
#
# Figures depend on the machine and its load; the load is printed with them.
# ORVUI_BENCH_HELPER=PATH measures another build of the helper (an earlier
# commit's, for rows before and after a change) on the same requests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runs=21
reps=5
do_startup=1
do_lib=1
do_bus=1
do_a11y=1
do_settings=1
do_gnome=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --startup-only) do_lib=0; do_bus=0; do_a11y=0; do_settings=0; do_gnome=0; shift ;;
    --lib-only) do_startup=0; do_bus=0; do_a11y=0; do_settings=0; do_gnome=0; shift ;;
    --bus-only) do_startup=0; do_lib=0; do_a11y=0; do_settings=0; do_gnome=0; shift ;;
    --a11y-only) do_startup=0; do_lib=0; do_bus=0; do_settings=0; do_gnome=0; shift ;;
    --settings-only) do_startup=0; do_lib=0; do_bus=0; do_a11y=0; do_gnome=0; shift ;;
    --gnome-only) do_startup=0; do_lib=0; do_bus=0; do_a11y=0; do_settings=0; shift ;;
    *) echo "usage: $0 [--runs N] [--reps N] [--startup-only | --lib-only | --bus-only | --a11y-only | --settings-only | --gnome-only]" >&2; exit 2 ;;
  esac
done

build=build-bench
cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORV_BENCH=ON -DORV_TESTS=OFF \
  -DORV_SANITIZE=OFF >/dev/null
cmake --build "$build" --target orvui orvui-a11y orv_startup orv_libbench >/dev/null

machine() {
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
}
echo "== $(date -u '+%Y-%m-%d %H:%M UTC')"
machine

helper=${ORVUI_BENCH_HELPER:-$build/dialogs/orvui}
work=$(mktemp -d)
xvfb_pid=""
bus_pids=()
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  for pid in "${bus_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A private Xvfb, its display number chosen by the server; DISPLAY names it.
start_xvfb() { # name of its fifo
  local fifo="$work/$1" num
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  read -r num <"$fifo"
  export DISPLAY=":$num"
}

if [ "$do_startup" = 1 ]; then
  start_xvfb displayfd

  # Byte counts, also for texts beyond ASCII.
  payload() { local LC_ALL=C; printf '%s:%d\n%s' "$1" "${#2}" "$2"; }
  title="Software updates"
  message="Your administrator has scheduled 3 updates for this computer. Run them now, or choose when to be reminded."
  # The translated message takes the action count as its one argument.
  xlate_message="Your administrator has scheduled {count} updates for this computer. Run them now, or choose when to be reminded."
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    payload TITLE "$title"; payload MESSAGE "$message"
    printf 'ACTIONCOUNT:3\n'; payload BUTTONTEXT "Run now"
  } >"$work/remind.req"
  {
    printf 'REMIND:AUTO:XLATE\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    payload TITLE "$title"; payload MESSAGE "$xlate_message"
    printf 'ACTIONCOUNT:3\n'; payload BUTTONTEXT "Run now"; payload XLATEPATH "$root/xlat"
  } >"$work/remind-xlate.req"
  action_message="Firefox 128 is ready to be installed on this computer. Install it now, or choose when to be reminded."
  {
    printf 'ACTIONUI:PREVIEW:CANCEL:REMIND:AUTO\nAUTOTIME:600\n'
    payload AUTOMESSAGE "The action starts by itself in "
    printf 'REMINDTIME:3600\nMAXREMINDTIME:86400\n'
    payload BUTTONTEXT "Install"; payload TITLE "Install Firefox"
    payload MESSAGE "$action_message"
    payload ACTIONPREVIEW "Package firefox-esr 128.3
Size 72 MB
Restart needed: no"
  } >"$work/action.req"
  # Agent texts beyond ASCII, untranslated: shown as the locale's characters.
  utf8_message="Ihr Administrator hat 3 Aktualisierungen für diesen Computer geplant – führen Sie sie jetzt aus (Größe 72 MB, 5 €)."
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    payload TITLE "Software-Aktualisierungen"; payload MESSAGE "$utf8_message"
    printf 'ACTIONCOUNT:3\n'; payload BUTTONTEXT "Jetzt ausführen"
  } >"$work/remind-utf8.req"
  # ACTIONUI with ":XLATE" and its preview button, as the agent sends it translated.
  {
    printf 'ACTIONUI:PREVIEW:XLATE\n'
    payload BUTTONTEXT "Install"; payload TITLE "Install Firefox"
    payload MESSAGE "$action_message"
    payload ACTIONPREVIEW "Package firefox-esr 128.3
Size 72 MB
Restart needed: no"
    payload XLATEPATH "$root/xlat"
  } >"$work/action-xlate.req"
  # Japanese agent texts: they need the full font sets.
  ja_message="管理者がこのコンピューターに 3 件の更新を予定しています。今すぐ実行するか、通知の時期を選んでください。"
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    payload TITLE "ソフトウェアの更新"; payload MESSAGE "$ja_message"
    printf 'ACTIONCOUNT:3\n'; payload BUTTONTEXT "今すぐ実行"
  } >"$work/remind-ja.req"
  # One REMIND in each script, each in its own locale (ASCII and German are above).
  ar_title="تحديثات البرامج"
  ar_message="جدول المسؤول 3 تحديثات لهذا الكمبيوتر. شغّلها الآن، أو اختر متى يتم تذكيرك بها."
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    payload TITLE "$ar_title"; payload MESSAGE "$ar_message"
    printf 'ACTIONCOUNT:3\n'; payload BUTTONTEXT "شغّلها الآن"
  } >"$work/remind-ar.req"
  hi_title="सॉफ़्टवेयर अपडेट"
  hi_message="आपके व्यवस्थापक ने इस कंप्यूटर के लिए 3 अपडेट तय किए हैं। उन्हें अभी चलाएँ, या चुनें कि आपको कब याद दिलाया जाए।"
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    payload TITLE "$hi_title"; payload MESSAGE "$hi_message"
    printf 'ACTIONCOUNT:3\n'; payload BUTTONTEXT "अभी चलाएँ"
  } >"$work/remind-hi.req"
  progress_message="Installing 3 updates on this computer, please wait. This window closes when they are done."
  {
    printf 'PROGRESS\n'; payload TITLE "Working"; payload MESSAGE "$progress_message"
  } >"$work/progress.req"

  watch() { # name locale request message [more --env K=V ...]
    local name=$1 locale=$2 request=$3 text=$4
    shift 4
    "$build/bench/orv_startup" --runs "$runs" --name "$name" --env "LC_ALL=$locale" "$@" \
      --stdin "$request" -- "$helper" ::: xmessage -center "$text"
  }
  # The shipped app-defaults as an installed package has them; xmessage keeps its own.
  shipped=(--env "XAPPLRESDIR=$root/packaging/app-defaults/")
  # The same against zenity as well, the three taking turns. NO_AT_BRIDGE=1 for
  # all: without a session bus GTK would otherwise launch one (and the
  # accessibility bus) on each start, where the helper and xmessage start none.
  watch3() { # name locale request title message [more --env K=V ...]
    local name=$1 locale=$2 request=$3 title=$4 text=$5
    shift 5
    "$build/bench/orv_startup" --runs "$runs" --name "$name" --env "LC_ALL=$locale" \
      --env NO_AT_BRIDGE=1 "$@" --stdin "$request" -- "$helper" ::: xmessage -center "$text" \
      ::: zenity --question --title "$title" --text "$text"
  }
  echo
  echo "== start-up to the first top-level map, and peak memory (VmHWM), $runs alternating runs each"
  results="$work/startup.txt"
  watch remind-auto C "$work/remind.req" "$message" | tee -a "$results" || true
  watch actionui-all C "$work/action.req" "$action_message" | tee -a "$results" || true
  watch progress C "$work/progress.req" "$progress_message" | tee -a "$results" || true
  watch remind-auto-xlate-de de_DE.UTF-8 "$work/remind-xlate.req" "$message" | tee -a "$results" || true
  watch utf8-remind-auto-de de_DE.UTF-8 "$work/remind-utf8.req" "$utf8_message" "${shipped[@]}" |
    tee -a "$results" || true
  watch utf8-remind-auto-xlate-de de_DE.UTF-8 "$work/remind-xlate.req" "$message" "${shipped[@]}" |
    tee -a "$results" || true
  watch utf8-actionui-xlate-de de_DE.UTF-8 "$work/action-xlate.req" "$action_message" "${shipped[@]}" |
    tee -a "$results" || true
  watch utf8-ascii-remind-auto-de de_DE.UTF-8 "$work/remind.req" "$message" "${shipped[@]}" |
    tee -a "$results" || true
  # The same in ja_JP.UTF-8, where the texts take the full font sets.
  watch ja-remind-auto ja_JP.UTF-8 "$work/remind-ja.req" "$ja_message" "${shipped[@]}" |
    tee -a "$results" || true
  watch ja-remind-auto-xlate ja_JP.UTF-8 "$work/remind-xlate.req" "$message" "${shipped[@]}" |
    tee -a "$results" || true
  watch ja-actionui-xlate ja_JP.UTF-8 "$work/action-xlate.req" "$action_message" "${shipped[@]}" |
    tee -a "$results" || true
  "$build/bench/orv_startup" --runs "$runs" --name control-xmessage-ja --env LC_ALL=ja_JP.UTF-8 \
    --stdin /dev/null -- xmessage -center "$ja_message" ::: xmessage -center "$ja_message" |
    tee -a "$results" || true
  # Each script in its own locale, with the shipped app-defaults, against both.
  if command -v zenity >/dev/null; then
    watch3 script-ascii-en en_US.UTF-8 "$work/remind.req" "$title" "$message" "${shipped[@]}" |
      tee -a "$results" || true
    watch3 script-latin-de de_DE.UTF-8 "$work/remind-utf8.req" "Software-Aktualisierungen" \
      "$utf8_message" "${shipped[@]}" | tee -a "$results" || true
    watch3 script-xlate-de de_DE.UTF-8 "$work/remind-xlate.req" "$title" "$message" \
      "${shipped[@]}" | tee -a "$results" || true
    watch3 script-arabic-ar ar_EG.UTF-8 "$work/remind-ar.req" "$ar_title" "$ar_message" \
      "${shipped[@]}" | tee -a "$results" || true
    watch3 script-hindi-hi hi_IN.UTF-8 "$work/remind-hi.req" "$hi_title" "$hi_message" \
      "${shipped[@]}" | tee -a "$results" || true
    watch3 script-ascii-c C "$work/remind.req" "$title" "$message" "${shipped[@]}" |
      tee -a "$results" || true
  else
    echo "zenity is not installed: no script-* rows" >&2
  fi
  # Control in that locale: xmessage against itself.
  "$build/bench/orv_startup" --runs "$runs" --name control-xmessage-de --env LC_ALL=de_DE.UTF-8 \
    --stdin /dev/null -- xmessage -center "$utf8_message" ::: xmessage -center "$utf8_message" |
    tee -a "$results" || true
  # Control: xmessage against itself shows how far the ratio strays by load alone.
  "$build/bench/orv_startup" --runs "$runs" --name control-xmessage --env LC_ALL=C \
    --stdin /dev/null -- xmessage -center "$message" ::: xmessage -center "$message" |
    tee -a "$results" || true

  echo
  printf '%-26s %9s %9s %8s %11s %9s %8s %11s   %9s %9s %7s %9s %7s %10s\n' case "orvui ms" \
    "xmsg ms" "o/x" "goal" "zen ms" "o/z" "goal" "orvui KiB" "xmsg KiB" "o/x" "zen KiB" "o/z" \
    "goal"
  while read -r line; do
    name=${line%% *}
    get() { printf '%s\n' "$line" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
    judge() { awk -v r="$1" -v l="$2" 'BEGIN { print (r <= l) ? "met" : "MISSED" }'; }
    limit=1.0
    zlimit=-
    case "$name" in
      script-ascii-c) limit=1.5; zlimit=0.2 ;;
      script-*) limit=0.6; zlimit=0.2 ;;
      utf8-ascii*) limit=0.4 ;;
      ja-*) limit=- ;; # no slower than before: compare with the earlier rows
      utf8-*) limit=0.6 ;;
      *xlate*) limit=1.3 ;;
      control*) limit=- ;;
    esac
    ratio=$(get median_ratio)
    hwm_ratio=$(get hwm_ratio)
    goal="<=${limit}x $(judge "$ratio" "$limit")"
    hwm_goal="<=1.2x $(judge "$hwm_ratio" 1.2)"
    if [ "$limit" = - ]; then goal=-; hwm_goal=-; fi
    case "$name" in
      ja-*) hwm_goal="<=1.2x $(judge "$hwm_ratio" 1.2)" ;;
      script-*) hwm_goal=- ;; # figures only
    esac
    zms=- zratio=- zgoal=- zhwm=- zhwm_ratio=-
    if [ "$zlimit" != - ] && [ -n "$(get median_ratio2)" ]; then
      zms=$(get reference2_ms)
      zratio="$(get median_ratio2)x"
      zgoal="<=${zlimit}x $(judge "$(get median_ratio2)" "$zlimit")"
      zhwm=$(get reference2_hwm_kib)
      zhwm_ratio="$(get hwm_ratio2)x"
    fi
    printf '%-26s %9s %9s %7sx %11s %9s %8s %11s   %9s %9s %6sx %9s %7s %10s\n' "$name" \
      "$(get startup_ms)" "$(get reference_ms)" "$ratio" "$goal" "$zms" "$zratio" "$zgoal" \
      "$(get hwm_kib)" "$(get reference_hwm_kib)" "$hwm_ratio" "$zhwm" "$zhwm_ratio" "$hwm_goal"
  done <"$results"
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
fi

if [ "$do_bus" = 1 ] && command -v dbus-daemon >/dev/null; then
  start_xvfb displayfd-bus
  dbus-daemon --session --nofork --print-address=3 --address="unix:path=$work/bus" \
    3>"$work/bus-address" &
  bus_pids+=($!)
  while [ ! -s "$work/bus-address" ]; do sleep 0.05; done
  address=$(head -n1 "$work/bus-address")
  if /usr/bin/python3 -c 'import dbusmock' 2>/dev/null; then
    export DBUS_SESSION_BUS_ADDRESS=$address
    /usr/bin/python3 -m dbusmock --session -t "$root/tests/bus/notifications.py" \
      -p '{"inhibited": false}' >/dev/null 2>&1 &
    bus_pids+=($!)
    /usr/bin/python3 -m dbusmock --session -t "$root/tests/bus/portal.py" -p \
      '{"settings": {"org.freedesktop.appearance color-scheme": ["u", 1]}}' >/dev/null 2>&1 &
    bus_pids+=($!)
    gdbus wait --session --timeout 20 org.freedesktop.Notifications
    gdbus wait --session --timeout 20 org.freedesktop.portal.Desktop
    unset DBUS_SESSION_BUS_ADDRESS
  fi
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    printf 'TITLE:16\nSoftware updates\nMESSAGE:24\nRun the 3 updates now ?\n'
    printf 'ACTIONCOUNT:3\nBUTTONTEXT:7\nRun now\n'
  } >"$work/remind-bus.req"
  echo
  echo "== REMIND with a session bus that answers (orvui column) against none (xmsg column), $runs alternating runs"
  "$build/bench/orv_startup" --runs "$runs" --name remind-bus --env LC_ALL=C \
    --env "DBUS_SESSION_BUS_ADDRESS=$address" --stdin "$work/remind-bus.req" -- "$helper" ::: \
    env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR=/nonexistent "$helper" || true
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
fi

launcher=/usr/libexec/at-spi-bus-launcher
if [ "$do_a11y" = 1 ] && command -v dbus-daemon >/dev/null && [ -x "$launcher" ]; then
  start_xvfb displayfd-a11y
  dbus-daemon --session --nofork --print-address=3 --address="unix:path=$work/a11y-session" \
    3>"$work/a11y-address" &
  bus_pids+=($!)
  while [ ! -s "$work/a11y-address" ]; do sleep 0.05; done
  address=$(head -n1 "$work/a11y-address")
  DBUS_SESSION_BUS_ADDRESS=$address XDG_RUNTIME_DIR=$work "$launcher" --launch-immediately \
    --a11y=1 >/dev/null 2>&1 &
  bus_pids+=($!)
  DBUS_SESSION_BUS_ADDRESS=$address gdbus wait --session --timeout 20 org.a11y.Bus
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    printf 'TITLE:16\nSoftware updates\nMESSAGE:24\nRun the 3 updates now ?\n'
    printf 'ACTIONCOUNT:3\nBUTTONTEXT:7\nRun now\n'
  } >"$work/remind-a11y.req"
  echo
  echo "== REMIND with assistive technology on (orvui column) against NO_AT_BRIDGE=1 (xmsg column), $runs alternating runs"
  "$build/bench/orv_startup" --runs "$runs" --name remind-a11y --env LC_ALL=C \
    --env "DBUS_SESSION_BUS_ADDRESS=$address" --stdin "$work/remind-a11y.req" -- \
    /usr/bin/env "$helper" ::: /usr/bin/env NO_AT_BRIDGE=1 "$helper" || true
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
fi

if [ "$do_settings" = 1 ] && command -v xsettingsd >/dev/null; then
  baseline=${ORVUI_BENCH_BASELINE:-$helper}
  fifo="$work/displayfd-settings"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  read -r num <"$fifo"
  export DISPLAY=":$num"
  message="Ihr Administrator hat 3 Aktualisierungen für diesen Computer geplant – führen Sie sie jetzt aus (Größe 72 MB, 5 €)."
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    printf 'TITLE:25\nSoftware-Aktualisierungen\n'
    printf 'MESSAGE:%d\n%s\n' "$(LC_ALL=C; printf '%s' "$message" | wc -c)" "$message"
    printf 'ACTIONCOUNT:3\nBUTTONTEXT:16\nJetzt ausführen\n'
  } >"$work/remind-settings.req"
  settings() { # name
    "$build/bench/orv_startup" --runs "$runs" --name "$1" --env LC_ALL=de_DE.UTF-8 \
      --env "XAPPLRESDIR=$root/packaging/app-defaults/" --env XDG_RUNTIME_DIR=/nonexistent \
      --stdin "$work/remind-settings.req" -- env -u DBUS_SESSION_BUS_ADDRESS "$helper" ::: \
      env -u DBUS_SESSION_BUS_ADDRESS "$baseline" || true
  }
  echo
  echo "== REMIND in de_DE.UTF-8: this helper (orvui column) against $baseline (xmsg column), $runs alternating runs"
  settings settings-no-daemon-de
  printf 'Net/ThemeName "Adwaita-dark"\nXft/DPI 98304\n' >"$work/xsettingsd.conf"
  : >"$work/xsettingsd.log"
  xsettingsd -c "$work/xsettingsd.conf" 2>"$work/xsettingsd.log" &
  bus_pids+=($!)
  until grep -q "Took ownership" "$work/xsettingsd.log"; do sleep 0.05; done
  settings settings-xsettings-dark-de
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
fi

if [ "$do_gnome" = 1 ] && command -v dbus-daemon >/dev/null && command -v gsettings >/dev/null; then
  start_xvfb displayfd-gnome
  # A home and a settings store of its own: dconf's service, started by the
  # bus on the first write, inherits them.
  mkdir -p "$work/gnome/config" "$work/gnome/run"
  chmod 700 "$work/gnome/run"
  gnome_env=(HOME="$work/gnome" XDG_CONFIG_HOME="$work/gnome/config"
             XDG_RUNTIME_DIR="$work/gnome/run")
  env "${gnome_env[@]}" dbus-daemon --session --nofork --print-address=3 \
    --address="unix:path=$work/gnome-bus" 3>"$work/gnome-address" &
  bus_pids+=($!)
  while [ ! -s "$work/gnome-address" ]; do sleep 0.05; done
  address=$(head -n1 "$work/gnome-address")
  env "${gnome_env[@]}" DBUS_SESSION_BUS_ADDRESS="$address" \
    gsettings set org.gnome.desktop.notifications show-banners true
  # The portal, started on demand, answers before the runs begin.
  env "${gnome_env[@]}" DBUS_SESSION_BUS_ADDRESS="$address" timeout 20 gdbus call --session \
    --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.portal.Settings.Read org.freedesktop.appearance color-scheme \
    >/dev/null 2>&1 || true
  {
    printf 'REMIND:AUTO\nAUTOTIME:600\nREMINDTIME:3600\nMAXREMINDTIME:86400\n'
    printf 'TITLE:16\nSoftware updates\nMESSAGE:24\nRun the 3 updates now ?\n'
    printf 'ACTIONCOUNT:3\nBUTTONTEXT:7\nRun now\n'
  } >"$work/remind-gnome.req"
  echo
  echo "== REMIND on GNOME, show-banners read through GSettings (orvui column) against the same session not GNOME (xmsg column), $runs alternating runs"
  gnome_vars=()
  for v in "${gnome_env[@]}"; do gnome_vars+=(--env "$v"); done
  "$build/bench/orv_startup" --runs "$runs" --name remind-gnome --env LC_ALL=C \
    --env "DBUS_SESSION_BUS_ADDRESS=$address" "${gnome_vars[@]}" --stdin "$work/remind-gnome.req" \
    -- /usr/bin/env XDG_CURRENT_DESKTOP=GNOME "$helper" ::: \
    /usr/bin/env XDG_CURRENT_DESKTOP=X-Generic "$helper" || true
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
fi

if [ "$do_lib" = 1 ]; then
  echo
  echo "== text libraries (Google Benchmark, median of $reps repetitions)"
  ORV_SOURCE_DIR="$root" ORV_BENCH_REPS="$reps" "$build/bench/orv_libbench" \
    --benchmark_min_time=0.2
fi
echo
machine
