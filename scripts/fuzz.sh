#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs each one for the
# given number of seconds, one after another at the lowest priority. Fails
# when any target finds a crash, a leak, a hang or a wrong result.
#   scripts/fuzz.sh SECONDS [target...]    targets: request xlate format utf time
# Generated corpora and findings stay in fuzz/corpus-work/ (not in git); the
# seeds in fuzz/corpus/<target>/ are read, never written. ORV_FUZZ_INPUT_TIMEOUT
# (seconds, 20) bounds one input: a hang, not a slow one on a busy machine.
set -euo pipefail
seconds=${1:?usage: scripts/fuzz.sh SECONDS [target...]}
shift
cd "$(dirname "$0")/.."

build=${ORV_FUZZ_BUILD:-build-fuzz}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(request xlate format utf time busprobe)

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ not found" >&2; exit 1; }
CC=clang CXX=clang++ cmake -G Ninja -S fuzz -B "$build" >/dev/null
nice -n 19 cmake --build "$build" -- $(printf 'fuzz_%s ' "${targets[@]}")

# Per target: the longest input worth trying, and room for the request
# reader's payload buffers, which may ask for up to 2 GB (never touched).
options() {
    case $1 in
    request) echo -max_len=8192 -malloc_limit_mb=4096 -rss_limit_mb=4096 ;;
    xlate) echo -max_len=4096 ;;
    format) echo -max_len=1024 ;;
    utf) echo -max_len=4096 ;;
    time) echo -max_len=64 ;;
    busprobe) echo -max_len=1024 ;;
    esac
}

work=fuzz/corpus-work
failed=0
for t in "${targets[@]}"; do
    mkdir -p "$work/$t" "$work/artifacts/$t"
    log="$work/$t.log"
    status=0
    # libFuzzer ends by itself; the outer bound only guards against a wedged run.
    timeout -k 10 $((seconds * 2 + 120)) nice -n 19 "$build/fuzz_$t" \
        -max_total_time="$seconds" -timeout="${ORV_FUZZ_INPUT_TIMEOUT:-20}" -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/$t/" $(options "$t") \
        "$work/$t" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    printf '%-8s %4ss  %10s runs  exit %d\n' "$t" "$seconds" "${runs:-?}" "$status"
    if [ "$status" -ne 0 ]; then
        failed=1
        grep -E 'ERROR|SUMMARY|check failed|got .* want' "$log" | head -20 >&2 || true
        echo "fuzz.sh: $t failed; log $log, input in $work/artifacts/$t/" >&2
    fi
done
exit $failed
