#!/usr/bin/env bash
# Installs the peers the benchmarks compare against, when missing, with everything the build
# needs: hyperfine, sloccount's c_count and fortran_count, cloc, GNU time and taskset, and
# universal-ctags for bench/function_agreement.py.
set -euo pipefail
exec bash "$(cd "$(dirname "$0")/.." && pwd)/scripts/setup.sh" hyperfine sloccount cloc time util-linux \
  universal-ctags
