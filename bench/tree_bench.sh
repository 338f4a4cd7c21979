#!/usr/bin/env bash
# A whole tree counted side by side in one run, all on the same files: tallyquill-cli report
# with all its processes against cloc --by-file, sloccount's c_count and a plain cat of the
# files. Headers count as C here (--ext h=c --ext hpp=c), as cloc and c_count take them.
# Usage: bench/tree_bench.sh [TREE] (default /usr/include). Needs hyperfine, cloc and sloccount
# (Debian packages); bench/setup.sh installs them when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
tree="${1:-/usr/include}"
bash "$root/bench/setup.sh"
"$root/scripts/build.sh" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TALLYQUILL_HOME="$work/home"
mkdir -p "$TALLYQUILL_HOME"
cli="$build/src/tallyquill-cli"
opts=(--ext h=c --ext hpp=c)

# The files the tree run takes, as the peers' file list: NUL-separated for xargs, one a line
# for cloc.
"$cli" report "$tree" "${opts[@]}" --csv 2>/dev/null >"$work/files.csv" || true
python3 - "$work" <<'PY'
import csv, sys
work = sys.argv[1]
with open(f"{work}/files.csv", newline="", encoding="utf-8", errors="surrogateescape") as f:
    paths = [row["path"] for row in csv.DictReader(f) if row["row"] == "file"]
with open(f"{work}/files.0", "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write("".join(p + "\0" for p in paths))
with open(f"{work}/files.txt", "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write("".join(p + "\n" for p in paths))
PY
files=$(tr -cd '\0' <"$work/files.0" | wc -c)
lines=$(xargs -0 cat <"$work/files.0" | wc -l)
echo "== $tree: $files files, $lines lines, $(nproc) processors"

hyperfine -i --warmup 1 --runs 5 --export-json "$work/times.json" \
  -n tallyquill "'$cli' report '$tree' ${opts[*]} >/dev/null 2>&1" \
  -n cloc "cloc --by-file --quiet --list-file='$work/files.txt' >/dev/null 2>&1" \
  -n c_count "xargs -0 c_count <'$work/files.0' >/dev/null 2>&1" \
  -n cat "xargs -0 cat <'$work/files.0' >/dev/null" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
t = runs["tallyquill"]
for name in ("tallyquill", "cloc", "c_count", "cat"):
    print(f"{name:22s} {runs[name] * 1000:8.1f} ms")
print(f"tallyquill-cli is {runs['cloc'] / t:6.1f}x faster than cloc --by-file (target >= 20x)")
print(f"tallyquill-cli is {runs['c_count'] / t:6.1f}x faster than c_count      (target >= 5x)")
print(f"tallyquill-cli takes {t / runs['cat']:5.2f}x the time of cat          (target <= 1x)")
PY
