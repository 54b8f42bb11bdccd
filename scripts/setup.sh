#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quillory need, only when one is missing.
set -euo pipefail
# clang and its runtime libraries (libFuzzer among them) build the checked tests and the fuzz targets
# (scripts/checked.sh); lld links every build.
packages=(g++ make cmake libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev xvfb xauth
    clang libclang-rt-dev clang-format lld)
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
