#!/usr/bin/env bash
# Times whole commands side by side on the same generated files: tallyquill-cli report
# against wc -l and cloc, and the peak memory of tallyquill-cli. Then runs bench_model.
# Needs hyperfine and cloc (Debian packages); installs them when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
for p in hyperfine cloc time; do
  command -v "$p" >/dev/null || [ -x /usr/bin/$p ] || {
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$p"; }
done
"$root/scripts/build.sh" >/dev/null
data="$root/bench/data"
mkdir -p "$data"
[ -s "$data/big.c" ] || "$build/bench/bench_gen" c 1000000 >"$data/big.c"
[ -s "$data/big.f" ] || "$build/bench/bench_gen" fortran 200000 >"$data/big.f"
export TALLYQUILL_HOME="$data/home"
mkdir -p "$TALLYQUILL_HOME"
cli="$build/src/tallyquill-cli"

for f in "$data/big.c" "$data/big.f"; do
  bytes=$(stat -c %s "$f"); lines=$(wc -l <"$f")
  echo "== $(basename "$f"): $lines lines, $bytes bytes"
  hyperfine -N --warmup 2 --runs 10 --export-json "$data/times.json" \
    "$cli report $f" "wc -l $f" "cloc --quiet $f" >/dev/null
  python3 - "$data/times.json" "$bytes" <<'PY'
import json, sys
runs = {r["command"].split()[0].split("/")[-1]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
mb = int(sys.argv[2]) / 1e6
t, w, c = runs["tallyquill-cli"], runs["wc"], runs["cloc"]
print(f"tallyquill-cli report {t*1000:8.1f} ms  {mb/t:7.1f} MB/s")
print(f"wc -l                 {w*1000:8.1f} ms  tallyquill-cli takes {t/w:5.1f}x the time of wc -l (target <= 15x)")
print(f"cloc                  {c*1000:8.1f} ms  tallyquill-cli is {c/t:6.1f}x faster than cloc (target >= 30x)")
PY
  peak=$(/usr/bin/time -f %M "$cli" report "$f" 2>&1 >/dev/null | tail -1)
  limit=$(( (3 * bytes + 64 * lines) / 1024 ))
  echo "peak memory           ${peak} KiB (target < ${limit} KiB: 3x the file + 64 bytes a line)"
done
echo "== passes (Google Benchmark)"
"$build/bench/bench_model" --benchmark_counters_tabular=true
