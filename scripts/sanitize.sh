#!/usr/bin/env bash
# Builds the tests with clang's AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $TQ_ASAN_BUILD_DIR) and runs them all. Any finding fails the run; the only
# suppressions are the leaks fontconfig and D-Bus make for themselves (tests/sanitize/lsan.supp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${TQ_JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++-14 -DTQ_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1 -g $flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# As scripts/test.sh runs them: the screen tests on a desktop of their own, the rest offscreen.
screen='ScreenTest\.|DialogKeysTest\.'
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 \
  -E "$screen"
TQ_DESKTOP=1 "$root/scripts/with-desktop.sh" \
  ctest --test-dir "$build" --output-on-failure -j 1 --timeout 600 -R "$screen" --no-tests=error
