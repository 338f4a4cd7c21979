#!/usr/bin/env bash
# Makes the Debian package: installs what packaging needs, builds the programs into build-deb/
# (or $TQ_PACKAGE_BUILD_DIR) with Debian's build flags, makes the package with `cpack -G DEB`
# and checks it with lintian, which must find no error. The package's path is the last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" dpkg-dev file lintian >&2
build="${TQ_PACKAGE_BUILD_DIR:-$root/build-deb}"
cd "$root"
# The flags every Debian package is built with, with all of the hardening (bindnow too, so that
# the programs' relocations are read-only once they start), and the changelog's date for every
# date the build writes, so that the same sources built in the same folder make the same
# package, byte for byte.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l packaging/changelog -STimestamp)"
export SOURCE_DATE_EPOCH
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >&2
cmake --build "$build" -j "$(nproc)" >&2
rm -f "$build"/tallyquill_*.deb
(cd "$build" && cpack -G DEB) >&2
deb="$(ls "$build"/tallyquill_*.deb)"
# Errors stop here; the warnings and notes that remain are shown, each with its reason.
lintian --fail-on error --display-info --info "$deb" >&2
echo "$deb"
