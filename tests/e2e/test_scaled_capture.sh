#!/usr/bin/env bash
# On a display that Qt scales (here by 2), a full-screen shot still has the screen's real
# pixel size: the program works in device pixels, not in Qt's scaled ones.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

exe=$(e2e_make_program_folder scaled)
e2e_start_program "$exe" scaled QT_SCALE_FACTOR=2
wid=$(e2e_wait_window "$E2E_TITLE")
# 全屏 lies at 53,16 (32 x 48) in the window's own pixels: twice that on this display.
e2e_click "$wid" $(((53 + 16) * 2)) $(((16 + 24) * 2))
e2e_wait_until 10 "the clipboard to offer image/png" e2e_clipboard_offers image/png
clip=$E2E_TMP/clipboard.png
e2e_read_clipboard_png "$clip"
size=$(e2e_image_size "$clip")
[[ $size == 1280x800 ]] || e2e_fail "on a display scaled by 2 the shot is $size, the screen is 1280x800"

e2e_pass "on a display scaled by 2 the shot is the screen's 1280x800 pixels"
