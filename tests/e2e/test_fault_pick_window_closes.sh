#!/usr/bin/env bash
# The window that the pick's red frame surrounds closes before the click: the click takes
# the window now under the pointer (the one that lay behind), as it shows with no trace
# of the closed window or of the frame, and the program goes on without a message.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
[[ -n ${E2E_TEST_WINDOW:-} && -x ${E2E_TEST_WINDOW:-} ]] ||
    e2e_fail "E2E_TEST_WINDOW must name the test client (built as e2e_test_window)"
e2e_start_desktop 1280x800

# Right of the main window (50, 50, 537 x 432): the window behind, then the one to close
# over its blue bottom-right quadrant.
"$E2E_TEST_WINDOW" "Pick Behind" 620 100 600 400 >"$E2E_TMP/behind.log" 2>&1 &
e2e_track_pid $!
behind=$(e2e_wait_window "Pick Behind")
read -r bx by bw bh <<<"$(e2e_frame_geometry "$behind")"
read -r bcx bcy bcw bch <<<"$(e2e_client_geometry "$behind")"
e2e_screen_dump "$E2E_TMP/screen-behind.png"
e2e_crop "$E2E_TMP/screen-behind.png" "$bcx" "$bcy" "$bcw" "$bch" "$E2E_TMP/behind-client.png"

"$E2E_TEST_WINDOW" "Pick Target" 940 330 240 140 >"$E2E_TMP/target.log" 2>&1 &
target_pid=$!
e2e_track_pid "$target_pid"
target=$(e2e_wait_window "Pick Target")
read -r tx ty tw th <<<"$(e2e_frame_geometry "$target")"

exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$(dirname "$exe")"
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

# The frame's left edge, 4 px wide just outside the target, over the blue quadrant.
edge_is() {
    e2e_screen_dump "$E2E_TMP/screen.png"
    [[ $(e2e_pixel "$E2E_TMP/screen.png" $((tx - 2)) $((ty + th / 2))) == "$1" ]]
}

e2e_click_button "$wid" 窗口
timeout 10 xdotool mousemove --sync $((tx + tw / 2)) $((ty + th / 2)) || e2e_fail "cannot move the pointer onto the target"
e2e_wait_until 10 "the red frame around the target" edge_is FF0000

kill "$target_pid"
e2e_wait_until 10 "the target to close" e2e_not_window "$target"
xdotool click 1 || e2e_fail "xdotool click failed"

clip=$E2E_TMP/clipboard.png
behind_on_clipboard() {
    e2e_clipboard_offers image/png || return 1
    timeout 15 xclip -selection clipboard -t image/png -o >"$clip" 2>/dev/null || return 1
    [[ $(e2e_image_size "$clip") == "${bw}x${bh}" ]]
}
e2e_wait_until 15 "the ${bw}x$bh window behind on the clipboard" behind_on_clipboard
"$IM_CONVERT" "$clip" -alpha off -crop "${bcw}x${bch}+$((bcx - bx))+$((bcy - by))" +repage "$E2E_TMP/clip-client.png"
diff=$(e2e_compare_ae "$E2E_TMP/clip-client.png" "$E2E_TMP/behind-client.png")
((diff == 0)) || e2e_fail "the shot of the window behind differs from it in $diff pixels of its client area ($clip)"
e2e_wait_until 10 "the red frame to go" edge_is 0000FF

e2e_running "$E2E_PID" || e2e_fail "the program ended after the pick"
e2e_no_dialog "$E2E_PID" || e2e_fail "a message box showed after the pick"
main_shown() { xwininfo -id "$wid" | grep -q IsViewable; }
e2e_wait_until 10 "the main window to show" main_shown

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
((E2E_RC == 0)) || e2e_fail "the program exited with code $E2E_RC after 退出, expected 0"

e2e_pass "the framed window closed; the click took the ${bw}x$bh window behind it, clean, and the program went on"
