#!/usr/bin/env bash
# Builds Quillory and runs every test; then builds the test programs again with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-checked/ (scripts/checked.sh) and runs them once more there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

bash scripts/checked.sh test_programs
ctest --test-dir build-checked --output-on-failure -j"$(nproc)"
