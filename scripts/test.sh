#!/usr/bin/env bash
# Unit tests run on Qt's offscreen platform and end-to-end tests start their own
# Xvfb, so no DISPLAY is needed here.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/build.sh
ctest --test-dir build --output-on-failure -j4
