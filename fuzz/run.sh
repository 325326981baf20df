#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, address and
# undefined-behaviour sanitizers) and runs each for a bounded time.
#
#   fuzz/run.sh [seconds-per-target] [target ...]
#
# Targets: gif tif pcx jpeg (the picture decoders) and streams (the
# component stream reader, as a paste and a stored definition read it);
# all by default, 60 seconds each by default. The streams target builds the
# program's libraries with clang (slow the first time; JOBS limits the
# parallel compiles, default 3).
# Each target first replays the regression inputs kept in
# tests/fixtures/pictures/fuzz/<target>/ (tests/fixtures/streams/fuzz/ for
# streams), then fuzzes from the seeds and its own corpus. A crash leaves
# its input in <work>/artifacts/<target>/: fix the fault and copy the input
# into the regression folder.
# FUZZ_BUILD_DIR (default build-fuzz) and FUZZ_WORK_DIR (default
# <build>/work) move the build and the corpora. FUZZ_ARGS adds libFuzzer
# options to the fuzzing run, e.g. FUZZ_ARGS="-fork=2 -ignore_crashes=1"
# for two workers that go on past a crash.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-gif tif pcx jpeg streams}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
work=${FUZZ_WORK_DIR:-$build/work}

cmake -S "$root/fuzz" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs=${JOBS:-3}
# Leaks inside system libraries (fontconfig's configuration) are not ours.
LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
build_targets="fuzz_seeds"
for target in $targets; do build_targets="$build_targets fuzz_$target"; done
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$jobs" --target $build_targets
QT_QPA_PLATFORM=offscreen "$build/fuzz_seeds" "$work/seeds"
case " $targets " in
*" streams "*)
    # One component of every kind a paste creates, and every stored stream
    # of the tests' fixtures (from each "TPF0" to the next) read as a
    # definition (first byte 2) and as both pastes (0 and 1).
    FUZZ_WRITE_SEEDS="$work/seeds/streams" "$build/fuzz_streams"
    for fixture in "$root/tests/fixtures/chart/DBChart.res" "$root"/tests/reports/custrep/fixtures/*.crs; do
        size=$(wc -c <"$fixture")
        offsets=$(grep -obUa TPF0 "$fixture" | cut -d: -f1)
        for start in $offsets; do
            end=$size
            for next in $offsets; do
                if [ "$next" -gt "$start" ]; then end=$next; break; fi
            done
            for mode in 0 1 2; do
                { printf "\\00$mode"; tail -c +$((start + 1)) "$fixture" | head -c $((end - start)); } \
                    >"$work/seeds/streams/fixture-$(basename "$fixture")-$start-$mode"
            done
        done
    done
    ;;
esac

failed=""
for target in $targets; do
    corpus="$work/corpus/$target"
    artifacts="$work/artifacts/$target"
    regressions="$root/tests/fixtures/pictures/fuzz/$target"
    [ "$target" = streams ] && regressions="$root/tests/fixtures/streams/fuzz"
    mkdir -p "$corpus" "$artifacts"
    if [ -d "$regressions" ]; then
        echo "== $target: regression inputs"
        if ! "$build/fuzz_$target" -runs=0 -rss_limit_mb=4096 "$regressions"; then
            failed="$failed $target"
            continue
        fi
    else
        regressions=""
    fi
    echo "== $target: fuzzing for ${seconds}s"
    # shellcheck disable=SC2086
    if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=16384 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 ${FUZZ_ARGS:-} \
        "$corpus" "$work/seeds/$target" $regressions; then
        failed="$failed $target"
    fi
done

if [ -n "$failed" ]; then
    echo "fuzz: failures in:$failed (inputs in $work/artifacts)" >&2
    exit 1
fi
echo "fuzz: no failures"
