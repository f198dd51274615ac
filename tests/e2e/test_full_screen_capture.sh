#!/usr/bin/env bash
# "全屏" puts the whole screen on the clipboard as image/png and into the preview box.
#
# The screen shows a non-repeating plasma picture, so a shifted, scaled, mirrored,
# cropped or colour-swapped capture cannot match by chance. The capture is compared
# with a screen dump taken right after it, pixel for pixel (AE must be 0), everywhere
# except the main window's frame: the program may hide, move or repaint itself around
# the capture, and its preview changes right after it. The pointer is in neither picture
# (X servers leave the cursor out of GetImage), so no tolerance is needed elsewhere.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
screen_w=1280
screen_h=800
e2e_start_desktop "${screen_w}x${screen_h}"

pattern=$E2E_TMP/pattern.png
"$IM_CONVERT" -size "${screen_w}x${screen_h}" -seed 7 plasma:fractal -depth 8 "PNG24:$pattern" ||
    e2e_fail "cannot make the screen pattern"
# display(1) exits 1 after setting the root background; the dump below is the real check.
timeout 20 "$IM_DISPLAY" -window root "$pattern" || true
e2e_screen_dump "$E2E_TMP/screen-before.png"
diff=$(e2e_compare_ae "$E2E_TMP/screen-before.png" "$pattern")
((diff == 0)) || e2e_fail "the screen does not show the test pattern ($diff pixels differ)"

exe=$(e2e_make_program_folder program)
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

read -r pl pt pw ph <<<"$E2E_PREVIEW"
preview_crop() { # WINDOW_SHOT OUT: the preview box less a 2-pixel rim (room for a border)
    e2e_crop "$1" $((pl + 2)) $((pt + 2)) $((pw - 4)) $((ph - 4)) "$2"
}
# A window just mapped may not have painted yet on a busy machine: wait for its paint.
preview_black() {
    e2e_shoot_window "$wid" "$E2E_TMP/window-before.png"
    preview_crop "$E2E_TMP/window-before.png" "$E2E_TMP/preview-before.png"
    [[ $(e2e_image_stat "$E2E_TMP/preview-before.png" '%[fx:maxima]') == 0 ]]
}
e2e_wait_until 10 "the preview box black before the capture (see $E2E_TMP/window-before.png)" preview_black

frame_before=$(e2e_frame_geometry "$wid")
e2e_clipboard_offers image/png && e2e_fail "the clipboard already offers image/png before the capture"

e2e_click_button "$wid" 全屏
e2e_poll 15 e2e_clipboard_offers image/png ||
    e2e_fail "15s after clicking 全屏 the clipboard offers no image/png (targets: $(e2e_clipboard_targets | tr '\n' ' '))"
e2e_screen_dump "$E2E_TMP/screen-after.png"
e2e_running "$E2E_PID" || e2e_fail "the program ended after the capture"
wid=$(e2e_wait_window "$E2E_TITLE")
frame_after=$(e2e_frame_geometry "$wid")

clip=$E2E_TMP/clipboard.png
e2e_read_clipboard_png "$clip"
echo "clipboard picture: $clip, screen dump: $E2E_TMP/screen-after.png"

size=$(e2e_image_size "$clip")
[[ $size == "${screen_w}x${screen_h}" ]] || e2e_fail "the clipboard picture is $size, the screen is ${screen_w}x${screen_h}"
opaque=$(e2e_image_stat "$clip" '%[opaque]')
[[ ${opaque,,} == true ]] ||
    e2e_fail "the clipboard picture has transparent pixels (a screen grab must be opaque)"

masked_clip=$E2E_TMP/clipboard-masked.png
masked_dump=$E2E_TMP/screen-after-masked.png
"$IM_CONVERT" "$clip" -alpha off "$masked_clip"
cp "$E2E_TMP/screen-after.png" "$masked_dump"
for frame in "$frame_before" "$frame_after"; do
    read -r fx fy fw fh <<<"$frame"
    e2e_paint_rect "$masked_clip" "$fx" "$fy" "$fw" "$fh" "$masked_clip"
    e2e_paint_rect "$masked_dump" "$fx" "$fy" "$fw" "$fh" "$masked_dump"
done
diff=$(e2e_compare_ae "$masked_clip" "$masked_dump")
((diff == 0)) || {
    "$IM_COMPARE" "$masked_clip" "$masked_dump" "$E2E_TMP/clipboard-vs-screen.png" 2>/dev/null || true
    e2e_fail "outside the main window the clipboard picture differs from the screen in $diff pixels" \
        "(difference: $E2E_TMP/clipboard-vs-screen.png)"
}

e2e_shoot_window "$wid" "$E2E_TMP/window-after.png"
preview_crop "$E2E_TMP/window-after.png" "$E2E_TMP/preview-after.png"
colours=$(e2e_image_stat "$E2E_TMP/preview-after.png" '%k')
# The plasma has hundreds of thousands of colours; any view of it, scaled or not, has
# far more than a few, whereas a blank, tinted or text-only box does not.
((colours > 1000)) || e2e_fail "the preview box does not show the capture: only $colours colours (see $E2E_TMP/window-after.png)"

e2e_pass "clipboard image/png is ${size} and equals the screen outside the main window; preview shows $colours colours"
