#!/usr/bin/env bash
# Printing the one-million-line C file to PDF: tallyquill-cli print against enscript piped to
# ps2pdf at the same lines per page, side by side in one run, in pages a second. Then the
# memory printing adds to a load, for the whole file and for a quarter of it: it must not grow
# with the file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
[ -x /usr/bin/time ] || {
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq time; }
"$root/scripts/build.sh" >/dev/null
data="$root/bench/data"
mkdir -p "$data"
[ -s "$data/big.c" ] || "$build/bench/bench_gen" c 1000000 >"$data/big.c"
export TALLYQUILL_HOME="$data/home"
mkdir -p "$TALLYQUILL_HOME"
cli="$build/src/tallyquill-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The lines a page of the program's own layout holds: the first page, less header and number.
"$cli" print "$data/big.c" --pages 1-1 --to "$work/one.pdf"
lpp=$(( $(pdftotext -layout "$work/one.pdf" - | grep -c '[^[:space:]]') - 2 ))
lines=$(wc -l <"$data/big.c")
echo "== big.c: $lines lines, $lpp lines a page"

seconds() { local t0 t1; t0=$(date +%s%N); "$@"; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000000 ))e-3; }
pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }

t_tq=$(seconds "$cli" print "$data/big.c" --to "$work/tq.pdf")
p_tq=$(pages "$work/tq.pdf")
t_en=$(seconds sh -c "enscript -q -B -L $lpp -p - '$data/big.c' | ps2pdf - '$work/en.pdf'")
p_en=$(pages "$work/en.pdf")
python3 - "$t_tq" "$p_tq" "$t_en" "$p_en" <<'PY'
import sys
t_tq, p_tq, t_en, p_en = float(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
print(f"tallyquill-cli print   {p_tq:6d} pages {t_tq:7.1f} s {p_tq / t_tq:7.0f} pages/s")
print(f"enscript | ps2pdf      {p_en:6d} pages {t_en:7.1f} s {p_en / t_en:7.0f} pages/s")
print(f"tallyquill-cli is {(p_tq / t_tq) / (p_en / t_en):4.2f}x the pipeline's pages a second "
      "(target > 1)")
PY

# Memory: the peak of print less the peak of a load alone (report), for the file and a quarter.
head -n $((lines / 4)) "$data/big.c" >"$work/quarter.c"
for f in "$work/quarter.c" "$data/big.c"; do
  load=$(/usr/bin/time -f %M "$cli" report "$f" 2>&1 >/dev/null | tail -1)
  print=$(/usr/bin/time -f %M "$cli" print "$f" --to "$work/m.pdf" 2>&1 >/dev/null | tail -1)
  echo "$(basename "$f"): $(wc -l <"$f") lines, load ${load} KiB, print ${print} KiB," \
       "printing adds $((print - load)) KiB"
done
echo "(target: what printing adds stays the same for both files)"
