#!/bin/sh
# Builds every library and test program with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer (gcc) in a build directory of
# its own, and runs the whole test suite under them. Any report fails the
# test that caused it. Exits non-zero when the build or a test fails.
#
#   scripts/sanitize.sh [build-dir]      (default: build-asan in the checkout)
#
# JOBS (default 6) limits parallel compiles and tests; extra ctest arguments
# may be given in CTEST_ARGS, e.g. CTEST_ARGS="-R Grid". Suppressed leaks
# (system libraries only) are listed in tests/support/lsan.supp.
#
# TARGETS names test programs to build (with what they link) and run alone,
# in place of the whole suite; GTEST_ARGS is passed to each, e.g.
#   TARGETS="test_report test_reports test_viewer" \
#   SAN_EXTRA_FLAGS=-fsanitize=float-cast-overflow scripts/sanitize.sh build-ub
set -eu
cd "$(dirname "$0")/.."
REPO=$(pwd)
BUILD_DIR=${1:-$REPO/build-asan}
JOBS=${JOBS:-6}

# SAN_EXTRA_FLAGS adds checks that -fsanitize=undefined leaves out, e.g.
# SAN_EXTRA_FLAGS=-fsanitize=float-cast-overflow (use another build dir).
SAN_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined ${SAN_EXTRA_FLAGS:-}"

# Test discovery runs each test program while building, so the sanitizers'
# options must be set for the build as well as for ctest. Options already in
# the environment come last and so win (e.g. ASAN_OPTIONS=detect_leaks=0).
ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
LSAN_OPTIONS="suppressions=$REPO/tests/support/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

# Benchmarks are left out: timings under the sanitizers mean nothing and
# ctest does not run them.
cmake -S "$REPO" -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARVEL_BUILD_TESTS=ON -DQUARVEL_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$SAN_FLAGS" -DCMAKE_CXX_FLAGS="$SAN_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$SAN_FLAGS" \
    -DCMAKE_SHARED_LINKER_FLAGS="$SAN_FLAGS" \
    -DCMAKE_MODULE_LINKER_FLAGS="$SAN_FLAGS"

build_status=0
test_status=0
if [ -n "${TARGETS:-}" ]; then
    # shellcheck disable=SC2086
    cmake --build "$BUILD_DIR" --parallel "$JOBS" --target $TARGETS -- -k 0 || build_status=$?
    for target in $TARGETS; do
        program=$(find "$BUILD_DIR/tests" -type f -name "$target" -perm -u+x | head -n 1)
        if [ -z "$program" ]; then
            echo "sanitize.sh: $target was not built" >&2
            test_status=1
            continue
        fi
        echo "sanitize.sh: running $program"
        # shellcheck disable=SC2086
        QT_QPA_PLATFORM=offscreen "$program" ${GTEST_ARGS:-} || test_status=$?
    done
else
    cmake --build "$BUILD_DIR" --parallel "$JOBS" -- -k 0 || build_status=$?

    # Run what was built even when some target failed, so one broken
    # program does not hide the findings of the others.
    # shellcheck disable=SC2086
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" ${CTEST_ARGS:-} || test_status=$?
fi

if [ "$build_status" -ne 0 ]; then
    echo "sanitize.sh: the build failed (status $build_status)" >&2
    exit "$build_status"
fi
exit "$test_status"
