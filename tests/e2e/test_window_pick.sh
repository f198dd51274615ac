#!/usr/bin/env bash
# "窗口": a red frame follows the window under the pointer, a click puts exactly that
# window on the clipboard, and a click on "窗口" itself captures nothing.
#
# The foreign window is a plain X11 client of known size, place and colours (four
# quadrants), framed by openbox. Its picture as shown, frame included, is taken from a
# screen dump before the pick; the clipboard must equal it pixel for pixel.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
[[ -n ${E2E_TEST_WINDOW:-} && -x ${E2E_TEST_WINDOW:-} ]] ||
    e2e_fail "E2E_TEST_WINDOW must name the test client (built as e2e_test_window)"
e2e_start_desktop 1280x800

target_title='Pick Target'
"$E2E_TEST_WINDOW" "$target_title" 700 300 320 200 >"$E2E_TMP/target.log" 2>&1 &
e2e_track_pid $!
target=$(e2e_wait_window "$target_title")
# A second one just right of the first, where the first one's red frame will lie.
"$E2E_TEST_WINDOW" "Pick Neighbour" 1024 350 200 150 >"$E2E_TMP/neighbour.log" 2>&1 &
e2e_track_pid $!
neighbour=$(e2e_wait_window "Pick Neighbour")

exe=$(e2e_make_program_folder program)
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

# The main window gets the focus, so the target's frame keeps one look throughout.
e2e_click "$wid" 300 68
read -r fx fy fw fh <<<"$(e2e_frame_geometry "$target")"
read -r cx cy cw ch <<<"$(e2e_client_geometry "$target")"
e2e_log "target frame $fx,$fy ${fw}x$fh, client $cx,$cy ${cw}x$ch"
((fw > cw && fh > ch)) || e2e_fail "the target has no window manager frame: ${fw}x$fh vs ${cw}x$ch"

read -r nx ny nw nh <<<"$(e2e_frame_geometry "$neighbour")"
((nx < fx + fw + 4)) || e2e_fail "the neighbour at $nx is not within the target's frame (right edge $((fx + fw)))"

reference=$E2E_TMP/target-reference.png
neighbour_reference=$E2E_TMP/neighbour-reference.png
e2e_screen_dump "$E2E_TMP/screen-before.png"
e2e_crop "$E2E_TMP/screen-before.png" "$fx" "$fy" "$fw" "$fh" "$reference"
e2e_crop "$E2E_TMP/screen-before.png" "$nx" "$ny" "$nw" "$nh" "$neighbour_reference"
# The client's quadrants: red, green / yellow, blue.
for q in "$((cx + cw / 4)) $((cy + ch / 4)) FF0000" "$((cx + 3 * cw / 4)) $((cy + ch / 4)) 00FF00" \
    "$((cx + cw / 4)) $((cy + 3 * ch / 4)) FFFF00" "$((cx + 3 * cw / 4)) $((cy + 3 * ch / 4)) 0000FF"; do
    read -r px py colour <<<"$q"
    [[ $(e2e_pixel "$E2E_TMP/screen-before.png" "$px" "$py") == "$colour" ]] ||
        e2e_fail "the target does not show #$colour at $px,$py before the pick"
done
e2e_clipboard_offers image/png && e2e_fail "the clipboard already offers image/png"

move_to() { timeout 10 xdotool mousemove --sync "$1" "$2" || e2e_fail "cannot move the pointer to $1,$2"; }

# frame_around X Y W H: the screen shows a 4 px red frame just outside the rectangle and,
# inside it, the target as the reference shows it.
frame_around() {
    e2e_screen_dump "$E2E_TMP/frame.png"
    e2e_red_frame_around "$E2E_TMP/frame.png" "$@"
}
# framed X Y W H REFERENCE: the frame around the rectangle with the reference inside.
framed() {
    frame_around "$1" "$2" "$3" "$4" || return 1
    e2e_crop "$E2E_TMP/frame.png" "$1" "$2" "$3" "$4" "$E2E_TMP/frame-inside.png"
    (($(e2e_compare_ae "$E2E_TMP/frame-inside.png" "$5") == 0))
}
frame_around_target() { framed "$fx" "$fy" "$fw" "$fh" "$reference"; }
# The neighbour's title bar may show either focus look by then (hiding the main window
# hands the focus on): its client area is what must match.
read -r ncx ncy ncw nch <<<"$(e2e_client_geometry "$neighbour")"
e2e_crop "$neighbour_reference" $((ncx - nx)) $((ncy - ny)) "$ncw" "$nch" "$E2E_TMP/neighbour-client.png"
# client_matches PICTURE: PICTURE, the neighbour with its frame, shows its client area.
client_matches() {
    e2e_crop "$1" $((ncx - nx)) $((ncy - ny)) "$ncw" "$nch" "$E2E_TMP/client-part.png"
    (($(e2e_compare_ae "$E2E_TMP/client-part.png" "$E2E_TMP/neighbour-client.png") == 0))
}
frame_around_neighbour() {
    frame_around "$nx" "$ny" "$nw" "$nh" || return 1
    e2e_crop "$E2E_TMP/frame.png" "$nx" "$ny" "$nw" "$nh" "$E2E_TMP/frame-inside.png"
    client_matches "$E2E_TMP/frame-inside.png"
}
frame_along_screen() { frame_around 4 4 1272 792; }

e2e_click_button "$wid" 窗口
move_to $((cx + cw / 2)) $((cy + ch / 2))
e2e_wait_until 10 "the red frame around the target (screen: $E2E_TMP/frame.png)" frame_around_target
e2e_log "the frame lies around the target"

# A click on "窗口" itself captures nothing and the pick goes on: the frame still
# follows the pointer, and the clipboard stays empty.
read -r l t w h <<<"${E2E_BUTTON[窗口]}"
read -r mx my _ _ <<<"$(e2e_client_geometry "$wid")"
move_to $((mx + l + w / 2)) $((my + t + h / 2))
xdotool click 1 || e2e_fail "xdotool click on 窗口 failed"
move_to 640 760
e2e_wait_until 10 "the red frame along the screen's borders over the bare desktop" frame_along_screen
e2e_clipboard_offers image/png && e2e_fail "a click on 窗口 during the pick put a picture on the clipboard"
move_to $((cx + cw / 3)) $((cy + ch / 3))
e2e_wait_until 10 "the red frame around the target again" frame_around_target

xdotool click 1 || e2e_fail "xdotool click on the target failed"
e2e_wait_until 15 "the clipboard to offer image/png after the click on the target" \
    e2e_clipboard_offers image/png
clip=$E2E_TMP/clipboard.png
e2e_read_clipboard_png "$clip"
size=$(e2e_image_size "$clip")
[[ $size == "${fw}x${fh}" ]] || e2e_fail "the clipboard picture is $size, the target with its frame is ${fw}x$fh"
"$IM_CONVERT" "$clip" -alpha off "$E2E_TMP/clipboard-rgb.png"
diff=$(e2e_compare_ae "$E2E_TMP/clipboard-rgb.png" "$reference")
((diff == 0)) || e2e_fail "the clipboard picture differs from the target in $diff pixels ($clip vs $reference)"

# The frame is gone and the main window is shown, kept on top.
no_frame() { ! frame_around "$fx" "$fy" "$fw" "$fh"; }
e2e_wait_until 10 "the red frame to go" no_frame
on_top() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
e2e_wait_until 10 "the main window to be kept on top" on_top
e2e_running "$E2E_PID" || e2e_fail "the program ended after the pick"

# A second pick with the main window hidden: the frame moves from the target onto its
# neighbour, which the target's frame overlapped, and neither the frame's snapshot nor
# the shot shows any of that frame.
printf '[截图时隐藏]\r\n是否隐藏本窗口=真\r\n' >"$(dirname "$exe")/设置.ini"
e2e_click_button "$wid" 窗口
main_hidden() { ! xwininfo -id "$wid" | grep -q IsViewable; }
e2e_wait_until 10 "the main window to hide" main_hidden
move_to $((cx + cw / 2)) $((cy + ch / 2))
e2e_wait_until 10 "the red frame around the target" frame_around_target
move_to $((nx + nw / 2)) $((ny + nh / 2))
e2e_wait_until 10 "the red frame around the neighbour with its clean snapshot (screen: $E2E_TMP/frame.png)" \
    frame_around_neighbour
xdotool click 1 || e2e_fail "xdotool click on the neighbour failed"
clip_is_neighbour() {
    timeout 15 xclip -selection clipboard -t image/png -o >"$E2E_TMP/clipboard-2.png" 2>/dev/null || return 1
    [[ $(e2e_image_size "$E2E_TMP/clipboard-2.png") == "${nw}x${nh}" ]]
}
e2e_wait_until 15 "the neighbour's ${nw}x$nh picture on the clipboard" clip_is_neighbour
"$IM_CONVERT" "$E2E_TMP/clipboard-2.png" -alpha off "$E2E_TMP/clipboard-2-rgb.png"
client_matches "$E2E_TMP/clipboard-2-rgb.png" ||
    e2e_fail "the neighbour's shot differs from it in its client area ($E2E_TMP/clipboard-2.png)"
main_shown() { xwininfo -id "$wid" | grep -q IsViewable; }
e2e_wait_until 10 "the main window to show again" main_shown

e2e_pass "the frame followed the pointer; the clipboard held exactly the ${fw}x$fh target, then the ${nw}x$nh neighbour"
