#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ (or $TQ_FUZZ_BUILD_DIR) and runs each for as
# long as asked: scripts/fuzz.sh [SECONDS] [HARNESS...] (default 60 seconds, all harnesses).
# The corpora grow in build-fuzz/corpus/HARNESS, seeded from the samples; a finding stops the
# run with the harness's message, its input saved as build-fuzz/findings/HARNESS-*, and a
# nonzero status.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${TQ_JOBS:-$(nproc)}"
seconds="${1:-60}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_model fuzz_gra fuzz_ini fuzz_compose)

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF -DTQ_BUILD_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$jobs" --target "${harnesses[@]}"

# Seeds: the samples, each behind the option bytes its harness reads first.
seed() { # harness, name, option bytes (printf escapes), file to append
  local dir="$build/corpus/$1"
  mkdir -p "$dir"
  { printf "$3"; [ -z "${4:-}" ] || cat "$4"; } >"$dir/seed-$2"
}
samples=("$root"/samples/*)
for sample in "${samples[@]}"; do
  name="$(basename "$sample")"
  seed fuzz_model "$name-c" '\x00\x01\x00\x05\x00' "$sample"
  seed fuzz_model "$name-f" '\x01\x00\x00\x00\x00' "$sample"
  seed fuzz_model "$name-none" '\x02\x00\x00\x00\x00' "$sample"
  seed fuzz_model "$name-c-modern" '\x00\x01\x80\x05\x00' "$sample"
  seed fuzz_model "$name-f-modern" '\x01\x00\x80\x00\x00' "$sample"
  seed fuzz_compose "$name" '\x03\x50\x00\x07\x00\x01\x00 ' ""
  head -c 400 "$sample" | tr '\n\t' '  ' >>"$build/corpus/fuzz_compose/seed-$name"
done
# Inputs that once broke a rule stay in the corpus, so that every run tries them again.
for kept in "$root"/tests/fuzz/seeds/*; do
  harness="$(basename "$kept")"
  harness="${harness%%-*}"
  mkdir -p "$build/corpus/$harness"
  cp "$kept" "$build/corpus/$harness/kept-$(basename "$kept")"
done
seed fuzz_gra valid '\x10\x00\x01\x34\x12Tallyquill00085        16  14\x00\xa5\x3c\x59' ""
seed fuzz_gra short '\x07\x00\x00\x00\x00Tallyquill00085         7' ""
seed fuzz_ini settings '\x01Tabs\x00tabsflag\x004\x00' ""
printf '[Vertspace]\nspacing=110\n[Tabs]\ntabsflag=8\n[FontInfo]\nlogicalf.facename="Mono"\n' \
  >>"$build/corpus/fuzz_ini/seed-settings"
seed fuzz_ini crlf '\x00colors\x00COLORSCHEME\x00 "223" \x00[Colors]\r\ncolorscheme=220\r\n; kept\r\n' ""

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/findings"
status=0
for harness in "${harnesses[@]}"; do
  echo "== $harness: $seconds s"
  if ! "$build/tests/fuzz/$harness" "$build/corpus/$harness" -max_total_time="$seconds" \
      -timeout=20 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$harness-" 2>"$build/$harness.log"; then
    tail -n 60 "$build/$harness.log"
    echo "== $harness: FINDING (input in $build/findings/)"
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$build/$harness.log" | tail -n 2
  fi
done
exit $status
