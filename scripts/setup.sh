#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tallyquill need, when missing,
# generates a locale that writes a decimal comma, so that the settings tests can check that
# numbers are stored with a point whatever the user's locale.
# Packages named as arguments are installed too (bench/setup.sh names the benchmarks' peers,
# scripts/package.sh the packaging tools).
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev qt6-base-dev xvfb xauth imagemagick libcups2-dev
          cups printer-driver-cups-pdf poppler-utils enscript ghostscript
          libpaper-dev python3-jsonschema libharfbuzz-dev libdeflate-dev libfontconfig-dev
          nlohmann-json3-dev libgit2-dev libxcb1-dev
          locales scdoc man-db groff-base desktop-file-utils appstream openbox xdotool x11-utils
          xclip qt6-wayland weston
          clang-14 libclang-rt-14-dev llvm-14 "$@")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
comma_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  $sudo localedef -i de_DE -c -f UTF-8 -A /usr/share/locale/locale.alias "$comma_locale"
fi
