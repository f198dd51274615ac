#!/usr/bin/env bash
# A 3840 x 2160 screen that Qt scales by 1 and 1.5 (QT_SCALE_FACTOR): see
# scaled_display.sh.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/scaled_display.sh"
e2e_init "${1:-}"
scaled_display_run 3840x2160 1:QT_SCALE_FACTOR 1.5:QT_SCALE_FACTOR
