#!/usr/bin/env bash
# Builds Quillory and runs every test; then builds the test programs again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them once more there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_SANITIZE=ON "${launcher[@]}" >/dev/null
# Each test is named after the program it runs; only those are built.
mapfile -t tests < <(ctest --test-dir build-asan -N | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build build-asan --target "${tests[@]}" -j"$(nproc)" >/dev/null
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
