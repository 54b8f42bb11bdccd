#!/usr/bin/env bash
# Builds Quillory and runs every test; then builds the tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them once more there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-asan --target logic_tests model_tests ui_tests -j"$(nproc)" >/dev/null
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
