#!/usr/bin/env bash
# Every speed comparison in one run, each side by side with its peer on the same files, printed
# as ratios against the targets:
#   count      tallyquill-cli report against wc -l on one core and on all, against scc and tokei
#              (../shared/peers, or TQ_PEERS) on one core, c_count and cloc on the million-line C
#              file of system headers, the modern rules against the classic; against wc -l and
#              fortran_count on a million-line FORTRAN file; peak memory against the file's size
#   print      tallyquill-cli print against enscript -p FILE then ps2pdf FILE at the same lines a
#              page, in pages a second and bytes, and the memory printing adds for the whole file
#              and a quarter of it
#   view       bench_view: repaint and one-line scroll, the cell cache and the in-place pixel move
#              against the text engine and copied pixels
#   firstview  the companion's exit to the painted view against tallyquill-cli lines (on Xvfb)
#   passes     bench_model, the load and the passes on their own
# usage: bench/run.sh [SECTION...]   (every section without arguments)
# TQ_BENCH_ROUNDS sets count's rounds (default 15).
# TQ_BENCH_PRINT_LINES shortens the printed file (default: the whole million lines);
# TQ_BENCH_DISPLAY is the number of the Xvfb display firstview starts (default: a free one).
# TQ_BENCH_BASELINE names another build's tallyquill-cli (an older commit's, say): count then
# times it in the same run and prints how much faster this build is. TQ_BENCH_BASELINE_VIEW does
# the same for view with another build's bench_view.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(count print view firstview passes)
bash "$root/bench/setup.sh"
"$root/scripts/build.sh" >/dev/null
data="$root/bench/data"
mkdir -p "$data"
export TALLYQUILL_HOME="$data/home"
mkdir -p "$TALLYQUILL_HOME"
cli="$build/src/tallyquill-cli"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The C file: this machine's system headers in name order, a million lines of real code,
# topped up with generated code where fewer are installed.
c_file="$data/headers.c"
if [ ! -s "$c_file" ]; then
  find /usr/include -name '*.h' -type f 2>/dev/null | LC_ALL=C sort | xargs cat 2>/dev/null |
    head -n 1000000 >"$c_file" || true
  have=$(wc -l <"$c_file")
  [ "$have" -ge 1000000 ] || "$build/bench/bench_gen" c $((1000000 - have)) >>"$c_file"
fi
f_file="$data/big.f"
[ -s "$f_file" ] || "$build/bench/bench_gen" fortran 1000000 >"$f_file"

# hyperfine's mean seconds of each command, by the name given with -n.
times() {
  local json="$work/t.json"
  hyperfine -N --style none --warmup "$1" --runs "$2" --export-json "$json" "${@:3}" >/dev/null 2>&1
  python3 -c 'import json,sys
for r in json.load(open(sys.argv[1]))["results"]: print(r["command"], r["mean"])' "$json"
}
mean() { awk -v n="$1" '$1 == n { print $2 }' "$work/all.times"; }
ratio() { python3 -c "print(f'{$1:.2f}')"; }
verdict() { python3 -c "print('met' if $1 else 'NOT met')"; }

count() {
  local cpu=$(( $(nproc) - 1 ))
  : >"$work/all.times"
  local base="${TQ_BENCH_BASELINE:-}"
  local pdir="${TQ_PEERS:-$root/../shared/peers}"
  [ -x "$pdir/scc" ] || pdir=/work/shared/peers
  local one="taskset -c $cpu"
  # Every ratio's two sides in the same rounds, taken in turns (bench/paired.py), so that the
  # machine's load weighs on both; each ratio is the median of the rounds', with their range.
  local cmds=(
    "tq=$cli report $c_file" "wc=wc -l $c_file" "tq1=$one $cli report $c_file" "wc1=$one wc -l $c_file"
    "modern=$cli report --rules modern $c_file" "modern1=$one $cli report --rules modern $c_file"
    "tqf=$cli report $f_file" "wcf=wc -l $f_file" "tqf1=$one $cli report $f_file" "wcf1=$one wc -l $f_file")
  [ ! -x "$pdir/scc" ] || cmds+=("scc1=$one $pdir/scc $c_file" "tokei1=$one $pdir/tokei $c_file")
  [ -z "$base" ] || cmds+=("base=$base report $c_file" "base1=$one $base report $c_file")
  python3 "$root/bench/paired.py" "${TQ_BENCH_ROUNDS:-15}" "$work/count.json" "${cmds[@]}"
  times 1 5 -n c_count "c_count $c_file" -n fortran_count "fortran_count $f_file" >>"$work/all.times"
  times 0 2 -n cloc "cloc --quiet $c_file" >>"$work/all.times"
  echo "== counting: $c_file, $(wc -l <"$c_file") lines, $(stat -c %s "$c_file") bytes;" \
       "$f_file, $(wc -l <"$f_file") lines"
  python3 - "$work/count.json" "$(mean c_count)" "$(mean cloc)" "$(mean fortran_count)" <<'PY'
import json, statistics, sys
t = json.load(open(sys.argv[1]))
c_count, cloc, fortran_count = (float(x) for x in sys.argv[2:5])
for name, times in t.items():
    print(f"  {name:8s} median {statistics.median(times) * 1e3:8.1f} ms "
          f"(min {min(times) * 1e3:7.1f}, max {max(times) * 1e3:7.1f})")
def rounds(f):
    r = [f(k) for k in range(len(t["tq"]))]
    return statistics.median(r), min(r), max(r)
def line(label, f, target, less):
    m, lo, hi = rounds(f)
    ok = m <= target if less else m >= target
    print(f"{label}: {m:.2f}x (rounds {lo:.2f}-{hi:.2f}; target {'<=' if less else '>='} "
          f"{target:g}: {'met' if ok else 'NOT met'})")
line("C, one core: the time of wc -l", lambda k: t["tq1"][k] / t["wc1"][k], 3, True)
line("C, all cores: the time of wc -l", lambda k: t["tq"][k] / t["wc"][k], 1.5, True)
line("modern rules, all cores: the classic's time", lambda k: t["modern"][k] / t["tq"][k], 1.1, True)
m, lo, hi = rounds(lambda k: t["modern1"][k] / t["tq1"][k])
print(f"modern rules, one core: the classic's time {m:.2f}x (rounds {lo:.2f}-{hi:.2f}; no target)")
if "scc1" in t:
    line("C, one core: faster than the faster of scc and tokei",
         lambda k: min(t["scc1"][k], t["tokei1"][k]) / t["tq1"][k], 5, False)
line("FORTRAN, all cores: the time of wc -l", lambda k: t["tqf"][k] / t["wcf"][k], 1.5, True)
m, lo, hi = rounds(lambda k: t["tqf1"][k] / t["wcf1"][k])
print(f"FORTRAN, one core: the time of wc -l {m:.2f}x (rounds {lo:.2f}-{hi:.2f}; no target)")
tq = statistics.median(t["tq"])
print(f"{c_count / tq:.2f}x faster than c_count (target >= 6: {'met' if c_count / tq >= 6 else 'NOT met'})")
print(f"{cloc / tq:.2f}x faster than cloc (target >= 60: {'met' if cloc / tq >= 60 else 'NOT met'})")
print(f"{fortran_count / statistics.median(t['tqf']):.2f}x faster than fortran_count")
if "base" in t:
    line("this build against the baseline, all cores", lambda k: t["base"][k] / t["tq"][k], 1, False)
    line("this build against the baseline, one core", lambda k: t["base1"][k] / t["tq1"][k], 1, False)
PY
  # The target is the header file's: a report keeps no lines, only the room it reads through.
  for f in "$c_file" "$f_file"; do
    local peak bytes lines target
    peak=$(/usr/bin/time -f %M "$cli" report "$f" 2>&1 >/dev/null | tail -1)
    bytes=$(stat -c %s "$f")
    lines=$(wc -l <"$f")
    target="target <= 0.5: $(verdict "$peak*1024/$bytes <= 0.5")"
    [ "$f" = "$c_file" ] || target="no target; $(ratio "$bytes/$lines") bytes a line"
    echo "peak memory $(basename "$f"): ${peak} KiB, $(ratio "$peak*1024/$bytes")x the file ($target)"
  done
}

seconds() { local t0 t1; t0=$(date +%s%N); "$@"; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000000 ))e-3; }
pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }

print() {
  local lines="${TQ_BENCH_PRINT_LINES:-1000000}"
  local f="$work/print.c"
  head -n "$lines" "$c_file" >"$f"
  # The lines a page of the program's own layout holds: the first page, less header and number.
  "$cli" print "$f" --pages 1-1 --to "$work/one.pdf"
  local lpp=$(( $(pdftotext -layout "$work/one.pdf" - | grep -c '[^[:space:]]') - 2 ))
  echo "== printing: $lines lines of $(basename "$c_file"), $lpp lines a page"
  local t_tq p_tq t_en p_en
  t_tq=$(seconds "$cli" print "$f" --to "$work/tq.pdf"); p_tq=$(pages "$work/tq.pdf")
  # Through files, as the tools are run: Ghostscript reads a pipe a byte a read(), which would
  # make the pipeline slower than the tools are.
  t_en=$(seconds sh -c "enscript -q -B -L $lpp -p '$work/en.ps' '$f' && ps2pdf '$work/en.ps' '$work/en.pdf'")
  p_en=$(pages "$work/en.pdf")
  python3 - "$t_tq" "$p_tq" "$t_en" "$p_en" "$(stat -c %s "$work/tq.pdf")" "$(stat -c %s "$work/en.pdf")" <<'PY'
import sys
t_tq, p_tq, t_en, p_en = float(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
s_tq, s_en = int(sys.argv[5]), int(sys.argv[6])
print(f"tallyquill-cli print       {p_tq:6d} pages {t_tq:7.1f} s {p_tq / t_tq:7.0f} pages/s {s_tq / 1e6:6.1f} MB")
print(f"enscript -p, then ps2pdf   {p_en:6d} pages {t_en:7.1f} s {p_en / t_en:7.0f} pages/s {s_en / 1e6:6.1f} MB")
r = (p_tq / t_tq) / (p_en / t_en)
print(f"tallyquill-cli: {r:4.2f}x their pages a second (target >= 4: "
      f"{'met' if r >= 4 else 'NOT met'}); the PDF {s_tq / s_en:4.2f}x theirs (target <= 1: "
      f"{'met' if s_tq <= s_en else 'NOT met'})")
PY
  head -n $((lines / 4)) "$f" >"$work/quarter.c"
  for g in "$work/quarter.c" "$f"; do
    local load prn
    # A report with a mask loads the lines, as printing does; one without counts them as read.
    load=$(/usr/bin/time -f %M "$cli" report "$g" --mask 1-1 2>&1 >/dev/null | tail -1)
    prn=$(/usr/bin/time -f %M "$cli" print "$g" --to "$work/m.pdf" 2>&1 >/dev/null | tail -1)
    echo "$(wc -l <"$g") lines: load ${load} KiB, print ${prn} KiB, printing adds $((prn - load)) KiB"
  done
  echo "(target: what printing adds stays the same for both)"
}

view() {
  echo "== the file view (bench_view, Qt's offscreen platform)"
  local base="${TQ_BENCH_BASELINE_VIEW:-}"
  # The two builds take turns, so that the machine's load weighs on both alike, and each time
  # is the median of fifteen: one paint takes a few hundred microseconds, which a shared
  # machine's other work can double. Each length has processes of its own: after a million
  # lines were made, the same process painted the short file's lines slower or faster by turns.
  : >"$work/view.list"
  local reps=(--benchmark_repetitions=5 --benchmark_format=json)
  local round n
  for round in 1 2 3; do
    for n in 100 1000000; do
      local only="--benchmark_filter=lines:$n(/|\$)" out="$work/view$round-$n"
      "$build/bench/bench_view" "${reps[@]}" "$only" --benchmark_out="$out.this.json" \
        >/dev/null 2>&1 && echo "this $out.this.json" >>"$work/view.list"
      [ -z "$base" ] || { "$base" "${reps[@]}" "$only" --benchmark_out="$out.base.json" \
        >/dev/null 2>&1 && echo "base $out.base.json" >>"$work/view.list"; }
    done
  done
  python3 - "$work/view.list" "$base" <<'PY'
import json, statistics, sys
runs = {"this": {}, "base": {}}
for line in open(sys.argv[1]):
    who, path = line.split()
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        # An older bench_view names its runs without the reference argument.
        name = b["run_name"]
        if who == "base" and "shaped" not in name:
            name += "/shaped:0"
        runs[who].setdefault(name, []).append(b["real_time"])
t = {k: statistics.median(v) for k, v in runs["this"].items()}
base = {k: statistics.median(v) for k, v in runs["base"].items()}
def verdict(r): return "met" if r >= 1.5 else "NOT met"
for name in ("BM_FullRepaint", "BM_LineScroll"):
    for n in (100, 1000000):
        key = f"{name}/lines:{n}/shaped:0"
        cells, shaped = t[key], t[f"{name}/lines:{n}/shaped:1"]
        line = (f"{name:15s} {n:8d} lines: {cells:7.0f} us, first ways {shaped:7.0f} us, "
                f"{shaped / cells:4.2f}x faster")
        if key in base:
            line += (f"; {sys.argv[2]} {base[key]:7.0f} us, {base[key] / cells:4.2f}x faster"
                     f" (target >= 1.5: {verdict(base[key] / cells)})")
        else:
            line += f" (target >= 1.5: {verdict(shaped / cells)})"
        print(line)
    a, b = t[f"{name}/lines:100/shaped:0"], t[f"{name}/lines:1000000/shaped:0"]
    print(f"{name:15s} a million lines against 100: {b / a:4.2f}x (target within 1.10)")
PY
}

firstview() {
  local display_note="Qt's offscreen platform"
  # An Xvfb of its own, on TQ_BENCH_DISPLAY's number or the first free one.
  if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    local n="${TQ_BENCH_DISPLAY:-}"
    if [ -n "$n" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    else
      exec 3<> <(:)
      Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      read -r -t 10 n <&3 || n=""
      exec 3<&-
    fi
    [ -z "$n" ] || { export DISPLAY=":$n"; display_note="Xvfb $DISPLAY"; }
  fi
  echo "== the first view of $(basename "$c_file") ($display_note)"
  local best
  best=$("$build/bench/bench_firstview" "$c_file" 5 2>/dev/null | awk '/^best/ { print $2 }')
  times 1 5 -n lines "$cli lines $c_file" >"$work/lines.times"
  local l; l=$(awk '{ print $2 * 1000 }' "$work/lines.times")
  echo "companion's exit to painted view ${best} ms; tallyquill-cli lines ${l} ms" \
       "(target < lines + 100 ms: $(verdict "$best < $l + 100"))"
}

passes() {
  echo "== the passes (bench_model)"
  "$build/bench/bench_model" --benchmark_counters_tabular=true 2>/dev/null
}

for s in "${sections[@]}"; do
  case "$s" in
  count | print | view | firstview | passes) "$s" ;;
  *) echo "bench/run.sh: unknown section $s" >&2; exit 2 ;;
  esac
done
