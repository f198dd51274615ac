#!/usr/bin/env bash
# "窗口" over a window that was maximised before the pointer ever met it: the red frame
# lies around the window's restored (normal) rectangle, its frame as openbox draws it
# when restored, and the click takes the window as it is shown, maximised.
#
# The window is a plain X11 client, resizable, opened while the program runs and then
# maximised through the window manager; the pointer reaches it only afterwards.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
[[ -n ${E2E_TEST_WINDOW:-} && -x ${E2E_TEST_WINDOW:-} ]] ||
    e2e_fail "E2E_TEST_WINDOW must name the test client (built as e2e_test_window)"
e2e_start_desktop 1280x800

exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$(dirname "$exe")"
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

"$E2E_TEST_WINDOW" "Pick Maximised" 700 300 408 208 resizable >"$E2E_TMP/target.log" 2>&1 &
e2e_track_pid $!
target=$(e2e_wait_window "Pick Maximised")
read -r rx ry rw rh <<<"$(e2e_frame_geometry "$target")"
e2e_log "restored frame $rx,$ry ${rw}x$rh"
wmctrl -i -r "$target" -b add,maximized_vert,maximized_horz ||
    e2e_fail "wmctrl could not maximise the window"
maximised() { [[ $(e2e_frame_geometry "$target") == "0 0 1280 800" ]]; }
e2e_wait_until 10 "the window to be maximised (frame: $(e2e_frame_geometry "$target"))" maximised
e2e_screen_dump "$E2E_TMP/maximised.png"
# The title bar's look follows the focus, which the pick takes: the comparison of the
# snapshot starts below it.
read -r _ title _ _ <<<"$(e2e_client_geometry "$target")"

# frame_around X Y W H: a 4 px red frame just outside the rectangle, and inside it the
# window's snapshot at that size, which shows the top left of the window as it is
# (below the title bar).
frame_around() {
    local x=$1 y=$2 w=$3 h=$4 shot=$E2E_TMP/frame.png
    e2e_screen_dump "$shot"
    e2e_red_frame_around "$shot" "$@" || return 1
    e2e_crop "$shot" "$x" $((y + title)) "$w" $((h - title)) "$E2E_TMP/frame-inside.png"
    e2e_crop "$E2E_TMP/maximised.png" 0 "$title" "$w" $((h - title)) "$E2E_TMP/window-corner.png"
    (($(e2e_compare_ae "$E2E_TMP/frame-inside.png" "$E2E_TMP/window-corner.png") == 0))
}

e2e_click_button "$wid" 窗口
timeout 10 xdotool mousemove --sync 1000 700 || e2e_fail "cannot move the pointer onto the window"
e2e_wait_until 10 "the red frame around the restored rectangle $rx,$ry ${rw}x$rh (screen: $E2E_TMP/frame.png)" \
    frame_around "$rx" "$ry" "$rw" "$rh"

xdotool click 1 || e2e_fail "xdotool click on the window failed"
clip_is_window() {
    timeout 15 xclip -selection clipboard -t image/png -o >"$E2E_TMP/clipboard.png" 2>/dev/null || return 1
    [[ $(e2e_image_size "$E2E_TMP/clipboard.png") == 1280x800 ]]
}
e2e_wait_until 15 "the maximised window's 1280x800 shot on the clipboard" clip_is_window

e2e_pass "the frame lay around the restored ${rw}x$rh rectangle; the shot is the maximised window"
