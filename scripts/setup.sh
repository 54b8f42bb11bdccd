#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quillory need, only when one is missing.
set -euo pipefail
# clang and its runtime libraries (libFuzzer among them) build the checked tests and the fuzz targets
# (scripts/checked.sh); lld links every build.
# dpkg-dev and file let `cpack -G DEB` work out the package's dependencies; the install test validates the
# installed files with desktop-file-utils, appstream and groff-base, reads the store with sqlite3, and checks
# the package with lintian; dpkg-dev's dpkg-buildflags gives the build Debian's hardening flags.
# libqt6svg6 holds the SVG icon engine and image format plugins that draw the toolbar's icons at any scale;
# openbox and x11-utils (xprop) let a test see how a window manager first maps the main window.
packages=(g++ make cmake libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-svg-dev libqt6svg6
    xvfb xauth openbox x11-utils clang libclang-rt-dev clang-format lld dpkg-dev file desktop-file-utils appstream
    groff-base sqlite3 lintian)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
