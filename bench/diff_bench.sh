#!/usr/bin/env bash
# What changed between two revisions of a real repository, counted side by side in one run:
# tallyquill-cli diff against cloc --git --diff on the same pair, both by today's compilers'
# reading of C, C++ and FORTRAN (the modern rules; cloc's C, C++, headers and Fortran), with the
# totals of each beside the times.
# Usage: bench/diff_bench.sh REPOSITORY [FROM [TO]]: a git repository of thousands of files
# (a clone, or a bare one, which is cloned once into a scratch folder for cloc's sake), FROM
# by default TO~300, TO by default HEAD. Needs hyperfine and cloc (Debian packages);
# bench/setup.sh installs them when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
repo="${1:?usage: bench/diff_bench.sh REPOSITORY [FROM [TO]]}"
to="${3:-HEAD}"
from="${2:-$to~300}"
bash "$root/bench/setup.sh"
"$root/scripts/build.sh" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TALLYQUILL_HOME="$work/home"
mkdir -p "$TALLYQUILL_HOME"
cli="$build/src/tallyquill-cli"
if [ "$(git -C "$repo" rev-parse --is-bare-repository)" = true ]; then
  git clone -q "$repo" "$work/repo"
  repo="$work/repo"
fi
cd "$repo"
langs='C,C++,C/C++ Header,Fortran 77,Fortran 90'
echo "== $repo: $from..$to, $(git ls-tree -r --name-only "$to" | wc -l) files at $to," \
     "$(nproc) processors"

hyperfine -i --warmup 1 --runs 5 --export-json "$work/times.json" \
  -n tallyquill "'$cli' diff --rules modern '$from' '$to' >/dev/null 2>&1" \
  -n cloc "cloc --quiet --git --diff --include-lang='$langs' '$from' '$to' >/dev/null 2>&1" \
  >/dev/null
"$cli" diff --rules modern --json "$from" "$to" >"$work/ours.json" 2>/dev/null || true
cloc --quiet --json --git --diff --include-lang="$langs" "$from" "$to" >"$work/cloc.json" \
  2>/dev/null || true
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
runs = {r["command"]: r["mean"] for r in json.load(open(f"{work}/times.json"))["results"]}
for name in ("tallyquill", "cloc"):
    print(f"{name:22s} {runs[name] * 1000:8.1f} ms")
print(f"tallyquill-cli diff is {runs['cloc'] / runs['tallyquill']:6.1f}x faster than "
      f"cloc --git --diff (target >= 20x)")
ours = json.load(open(f"{work}/ours.json"))["totals"]["all"]
theirs = json.load(open(f"{work}/cloc.json"))["SUM"]
print(f"{'lines':22s} {'tallyquill':>12s} {'cloc':>12s}")
for ours_kind, cloc_kind in (("program", "code"), ("comment", "comment"), ("blank", "blank")):
    for change in ("added", "removed", "modified", "same"):
        print(f"{ours_kind + ' ' + change:22s} {ours[ours_kind][change]:12d} "
              f"{theirs[change][cloc_kind]:12d}")
print("(cloc's same lines leave out the files that did not change; its blank and comment lines")
print(" come from counts, not from the line diff)")
PY
