#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration
# and runs every test suite in both.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
run_config() { # build-dir cmake-args...
  local dir=$1; shift
  cmake -G Ninja -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir"
  # Most X tests sleep (the exit's pause, countdowns, waits for a window
  # manager), so several run per core; the desktops run one at a time (their lock).
  ctest --test-dir "$dir" -j "$((jobs * 4))" --output-on-failure --timeout 300
}

run_config build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# A sanitizer report aborts the process, which fails the test that ran it.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
run_config build-asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON

if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh 20
fi
