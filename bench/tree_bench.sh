#!/usr/bin/env bash
# Whole trees counted side by side in one run, all on the same files: tallyquill-cli report
# against the two fastest public counters (scc and tokei, from ../shared/peers), on all cores
# and pinned to one, then against cloc --by-file, sloccount's c_count and a plain cat of the
# files. Headers count as C here (--ext h=c --ext hpp=c), as the peers take them.
# Usage: bench/tree_bench.sh [TREE...] (default /usr/include and a copy of shared/corpus made
# 40 times over, about 10,000 files). TQ_BENCH_ROUNDS sets the rounds (default 9); the peers
# are looked for in TQ_PEERS (default ../shared/peers beside the work tree, or /work/shared/peers).
# Needs hyperfine, cloc and sloccount (Debian packages); bench/setup.sh installs them when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
rounds="${TQ_BENCH_ROUNDS:-9}"
peers="${TQ_PEERS:-}"
for p in "$root/../shared/peers" /work/shared/peers; do
  [ -n "$peers" ] || { [ -x "$p/scc" ] && peers="$p"; } || true
done
bash "$root/bench/setup.sh"
"$root/scripts/build.sh" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TALLYQUILL_HOME="$work/home"
mkdir -p "$TALLYQUILL_HOME"
cli="$build/src/tallyquill-cli"
opts=(--ext h=c --ext hpp=c)
cpu=$(( $(nproc) - 1 ))

trees=("$@")
if [ ${#trees[@]} -eq 0 ]; then
  corpus="$root/../shared/corpus"
  [ -d "$corpus" ] || corpus=/work/shared/corpus
  mkdir -p "$work/corpus40"
  for i in $(seq 1 40); do cp -r "$corpus" "$work/corpus40/c$i"; done
  trees=(/usr/include "$work/corpus40")
fi

for tree in "${trees[@]}"; do
  # The files the tree run takes, as the file list of cloc, c_count and cat: NUL-separated for
  # xargs, one a line for cloc; the peers walk the tree for the same extensions.
  "$cli" report "$tree" "${opts[@]}" --csv 2>/dev/null >"$work/files.csv" || true
  exts=$(python3 - "$work" <<'PY'
import csv, os, sys
work = sys.argv[1]
with open(f"{work}/files.csv", newline="", encoding="utf-8", errors="surrogateescape") as f:
    paths = [row["path"] for row in csv.DictReader(f) if row["row"] == "file"]
with open(f"{work}/files.0", "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write("".join(p + "\0" for p in paths))
with open(f"{work}/files.txt", "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write("".join(p + "\n" for p in paths))
print(",".join(sorted({os.path.splitext(p)[1][1:] for p in paths} - {""})))
PY
)
  files=$(tr -cd '\0' <"$work/files.0" | wc -c)
  lines=$(xargs -0 cat <"$work/files.0" | wc -l)
  echo "== $tree: $files files ($exts), $lines lines, $(nproc) processors"
  if [ -n "$peers" ]; then
    scc=("$peers/scc" --by-file -f json --include-ext "$exts" "$tree")
    tokei=("$peers/tokei" -o json -t "'C,C Header,C++,C++ Header,FORTRAN Legacy'" "$tree")
    python3 "$root/bench/paired.py" "$rounds" "$work/p.json" \
      "tallyquill=$cli report $tree ${opts[*]}" "scc=${scc[*]}" "tokei=${tokei[*]}" \
      "tallyquill1=taskset -c $cpu $cli report $tree ${opts[*]}" \
      "scc1=taskset -c $cpu ${scc[*]}" "tokei1=taskset -c $cpu ${tokei[*]}"
    python3 "$root/bench/ratio.py" "$work/p.json" tallyquill 1.5 "all cores" scc tokei
    python3 "$root/bench/ratio.py" "$work/p.json" tallyquill1 1.5 "one core" scc1 tokei1
  else
    echo "  (no peers found: set TQ_PEERS)"
  fi
  hyperfine -i --warmup 1 --runs 3 --export-json "$work/times.json" \
    -n tallyquill "'$cli' report '$tree' ${opts[*]} >/dev/null 2>&1" \
    -n cloc "cloc --by-file --quiet --list-file='$work/files.txt' >/dev/null 2>&1" \
    -n c_count "xargs -0 c_count <'$work/files.0' >/dev/null 2>&1" \
    -n cat "xargs -0 cat <'$work/files.0' >/dev/null" >/dev/null
  python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
t = runs["tallyquill"]
for name in ("tallyquill", "cloc", "c_count", "cat"):
    print(f"  {name:22s} {runs[name] * 1000:8.1f} ms")
print(f"  tallyquill-cli is {runs['cloc'] / t:6.1f}x faster than cloc --by-file (target >= 20x)")
print(f"  tallyquill-cli is {runs['c_count'] / t:6.1f}x faster than c_count      (target >= 5x)")
print(f"  tallyquill-cli takes {t / runs['cat']:5.2f}x the time of cat          (target <= 1x)")
PY
done
