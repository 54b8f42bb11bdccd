#!/usr/bin/env bash
# Builds Quillory and runs every test, and builds the benchmarks; then builds the test programs again
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-checked/ (scripts/checked.sh) and runs
# them once more there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
# Built, not run: a benchmark that no longer builds is found here rather than when a figure is needed.
cmake --build build --target benchmarks -j"$(nproc)" >/dev/null

bash scripts/checked.sh test_programs
ctest --test-dir build-checked --output-on-failure -j"$(nproc)"
