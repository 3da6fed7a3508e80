#!/bin/sh
# Builds the libFuzzer targets with clang, ASan and UBSan in build-fuzz/ and
# runs each for a bounded time (default 60 s), printing executions and
# findings. Usage: [FUZZ_TARGETS="fuzz_x ..."] scripts/fuzz.sh [seconds-per-target]
# A crashing or hanging input is left in build-fuzz/findings/<target>/.
set -eu

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
targets="${FUZZ_TARGETS:-fuzz_terminal fuzz_matcher fuzz_ini fuzz_dataset fuzz_telemetry fuzz_reference fuzz_rtf fuzz_castreader}"
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOLVEX_FUZZ=ON -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
# The settings target saves a file per input: keep it in memory where possible.
[ -d /dev/shm ] && export TMPDIR=/dev/shm

status=0
for target in $targets; do
    corpus=$build/corpus/$target
    findings=$build/findings/$target
    log=$build/$target.log
    mkdir -p "$corpus" "$findings"
    dict=
    [ -f "$root/fuzz/${target#fuzz_}.dict" ] && dict=-dict=$root/fuzz/${target#fuzz_}.dict
    # shellcheck disable=SC2086
    if "$build/fuzz/$target" "$corpus" $dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
        result="no findings"
    else
        result="FINDING: see $log and $findings/"
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "$target: ${runs:-?} executions in ${seconds} s, $result"
done
exit $status
