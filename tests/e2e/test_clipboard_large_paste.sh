#!/usr/bin/env bash
# A 3840 x 2160 shot of noise (a PNG of about 25 MB, far above what one X request may
# carry, so it goes in pieces) pastes from the clipboard pixel for pixel, and a second
# paste gives the same bytes. The main window hides while capturing, so the shot is the
# root picture alone and is compared with it exactly.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 3840x2160

pattern=$E2E_TMP/noise.ppm
"$IM_CONVERT" -size 3840x2160 xc:gray +noise Random -depth 8 "PPM:$pattern" ||
    e2e_fail "cannot make the noise picture"
timeout 60 "$IM_DISPLAY" -window root "$pattern" || true

exe=$(e2e_make_program_folder program)
printf '[截图时隐藏]\r\n是否隐藏本窗口=真\r\n[截图时声音]\r\n是否播放=假\r\n' >"$(dirname "$exe")/设置.ini"
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png" e2e_clipboard_offers image/png
e2e_read_clipboard_png "$E2E_TMP/first.png"
e2e_read_clipboard_png "$E2E_TMP/second.png"
cmp -s "$E2E_TMP/first.png" "$E2E_TMP/second.png" || e2e_fail "two pastes of one shot gave different bytes"
size=$(wc -c <"$E2E_TMP/first.png")
((size > 16 * 1024 * 1024)) || e2e_fail "the pasted PNG has $size bytes: too small to need a transfer in pieces"
diff=$(e2e_compare_ae "$E2E_TMP/first.png" "$pattern")
((diff == 0)) || e2e_fail "the pasted 4K shot differs from the screen in $diff pixels"

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
e2e_pass "a 4K shot of $size PNG bytes pasted pixel for pixel, twice alike"
