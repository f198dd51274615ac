#!/usr/bin/env bash
# A 1920 x 1080 screen that Qt scales by 1, 1.5 (Xft.dpi) and 2 (QT_SCALE_FACTOR): see
# scaled_display.sh.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/scaled_display.sh"
e2e_init "${1:-}"
scaled_display_run 1920x1080 1:dpi 1.5:dpi 2:QT_SCALE_FACTOR
