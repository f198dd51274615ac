#!/usr/bin/env bash
# A 3840 x 2160 screen that Qt scales by 2, set by Xft.dpi and by QT_SCREEN_SCALE_FACTORS:
# see scaled_display.sh.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/scaled_display.sh"
e2e_init "${1:-}"
scaled_display_run 3840x2160 2:dpi 2:QT_SCREEN_SCALE_FACTORS
