#!/usr/bin/env bash
# Builds the named targets in build-checked/: clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# and libFuzzer's coverage in every library (-DQUILLORY_FUZZ=ON), so that the test programs of
# scripts/test.sh and the fuzz targets of scripts/fuzz.sh share one build of the libraries.
# Usage: scripts/checked.sh target...
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build-checked -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_FUZZ=ON \
    "${launcher[@]}" >/dev/null
cmake --build build-checked --target "$@" -j"$(nproc)" >/dev/null
