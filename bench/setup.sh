#!/usr/bin/env bash
# Installs the peers the benchmarks compare against, when missing: hyperfine, sloccount's c_count
# and fortran_count, cloc, GNU time (enscript and ghostscript come with scripts/setup.sh).
set -euo pipefail
"$(cd "$(dirname "$0")/.." && pwd)/scripts/setup.sh"
packages=(hyperfine sloccount cloc time util-linux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
