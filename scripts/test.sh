#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration,
# then runs every test suite of both in one pool, with a short run of every
# fuzz target beside them.
#
# One pool, because the suites mostly wait (the exit's pause, window managers,
# compositors): the desktops run one at a time across both configurations
# (their lock), and everything else fills the time around that chain.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
start=$SECONDS
cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake -G Ninja -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON >/dev/null
cmake --build build
cmake --build build-asan
echo "test.sh: both configurations built in $((SECONDS - start)) s"

# The fuzzers build and run at the lowest priority while the suites wait.
# Starved by the suites, one input of the request reader (its 2 GB payload
# buffers) took 23 s: the bound on one input allows for that.
fuzz_log=build-asan/fuzz.log
ORV_FUZZ_INPUT_TIMEOUT=120 ./scripts/fuzz.sh 20 >"$fuzz_log" 2>&1 &
fuzz=$!

# A sanitizer report aborts the process, which fails the test that ran it.
# (The normal configuration's programs ignore these.)
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp

pool=build-tests
mkdir -p "$pool/Testing/Temporary"
printf 'subdirs("%s" "%s")\n' "$PWD/build" "$PWD/build-asan" >"$pool/CTestTestfile.cmake"
# The order comes from the tests' COST (the desktops' chains first, then the
# longest), the same on every machine: no lengths measured in an earlier run.
rm -f "$pool/Testing/Temporary/CTestCostData.txt"

# The sanitizer configuration's tests are named "sanitized.<name>".
status=0
ctest --test-dir "$pool" -j "$((jobs * 4))" --output-on-failure --timeout 300 || status=$?

fuzz_status=0
wait "$fuzz" || fuzz_status=$?
cat "$fuzz_log"
echo "test.sh: done in $((SECONDS - start)) s after the installation"
[ "$status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
