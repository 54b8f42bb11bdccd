#!/usr/bin/env bash
# Builds Quillory and starts it from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: start Quillory under Xvfb with: xvfb-run -a build/Quillory/quillory"
    exit 0
fi
exec build/Quillory/quillory
