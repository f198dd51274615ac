#!/usr/bin/env bash
# "区域" on a screen split into two monitors side by side: the overlay freezes the first
# monitor, and a drag that carries the pointer onto the second one selects up to the
# frozen picture's edge. The shot is that part of the screen, nothing of it grey.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800
xrandr --setmonitor left 640/169x800/211+0+0 screen >/dev/null &&
    xrandr --setmonitor right 640/169x800/211+640+0 none >/dev/null ||
    e2e_fail "xrandr could not split the screen into two monitors"
pattern=$E2E_TMP/pattern.png
e2e_show_pattern 1280x800 13 "$pattern"

exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$(dirname "$exe")"
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

e2e_click_button "$wid" 区域
overlay=$(e2e_wait_window "捕获指定区域" 10)
read -r ox oy ow oh <<<"$(e2e_client_geometry "$overlay")"
[[ "$ox $oy $ow $oh" == "0 0 640 800" ]] ||
    e2e_fail "the overlay lies at $ox,$oy ${ow}x$oh, not over the first monitor"

# Below the main window, from the first monitor well into the second.
timeout 10 xdotool mousemove --sync 560 600 || e2e_fail "cannot move the pointer"
xdotool mousedown 1
timeout 10 xdotool mousemove --sync 700 650 || e2e_fail "cannot move the pointer"
timeout 10 xdotool mousemove --sync 900 700 || e2e_fail "cannot move the pointer"
xdotool mouseup 1
gone() { [[ -z $(e2e_find_windows "捕获指定区域") ]]; }
e2e_wait_until 10 "the overlay to close after the release" gone
e2e_wait_until 15 "the clipboard to offer the shot" e2e_clipboard_offers image/png

clip=$E2E_TMP/clipboard.png
e2e_read_clipboard_png "$clip"
size=$(e2e_image_size "$clip")
[[ $size == 80x100 ]] || e2e_fail "the shot is $size, not the 80x100 up to the frozen picture's edge"
"$IM_CONVERT" "$clip" -alpha off "$E2E_TMP/clipboard-rgb.png"
e2e_crop "$pattern" 560 600 80 100 "$E2E_TMP/expected.png"
diff=$(e2e_compare_ae "$E2E_TMP/clipboard-rgb.png" "$E2E_TMP/expected.png")
((diff == 0)) || e2e_fail "the shot differs from the screen in $diff pixels ($clip)"

e2e_pass "a drag onto the second monitor gave the 80x100 shot up to the frozen picture's edge"
