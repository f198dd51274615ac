#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [[ -z ${DISPLAY:-} ]]; then
    echo "run: DISPLAY is not set; the program needs an X11 display (e.g. run it inside your desktop session, or start Xvfb and export DISPLAY)" >&2
    exit 1
fi

bash scripts/build.sh run
exec build/app/lanying "$@"
