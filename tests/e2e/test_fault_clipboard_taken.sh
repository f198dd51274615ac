#!/usr/bin/env bash
# Another program takes the clipboard right after a capture: the program lets it go
# without a word and goes on, and the next capture takes the clipboard back with the new
# shot. Three rounds, then the program ends normally.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 640x480

exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$(dirname "$exe")"
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

clipboard_text() { timeout 5 xclip -selection clipboard -t UTF8_STRING -o 2>/dev/null || true; }
holds_text() { [[ $(clipboard_text) == "$1" ]]; }

for round in 1 2 3; do
    # A different screen for every round, so each capture is told from the one before.
    "$IM_CONVERT" -size 640x480 -seed "$round" plasma:fractal -depth 8 "PNG24:$E2E_TMP/pattern.png" ||
        e2e_fail "cannot make the screen pattern"
    timeout 20 "$IM_DISPLAY" -window root "$E2E_TMP/pattern.png" || true

    e2e_click_button "$wid" 全屏
    e2e_wait_until 15 "the clipboard to offer image/png after capture $round" e2e_clipboard_offers image/png
    e2e_read_clipboard_png "$E2E_TMP/shot-$round.png"
    if ((round > 1)); then
        cmp -s "$E2E_TMP/shot-$round.png" "$E2E_TMP/shot-$((round - 1)).png" &&
            e2e_fail "capture $round put the picture of capture $((round - 1)) on the clipboard"
    fi

    # xclip keeps serving its text, in the foreground, until another client takes the
    # clipboard from it.
    printf 'other %s' "$round" | xclip -quiet -selection clipboard -i >"$E2E_TMP/xclip-$round.log" 2>&1 &
    xclip_pid=$!
    e2e_track_pid "$xclip_pid"
    e2e_wait_until 10 "xclip to hold the clipboard in round $round" holds_text "other $round"
    e2e_clipboard_offers image/png && e2e_fail "the clipboard still offers image/png after xclip took it"
    e2e_running "$E2E_PID" || e2e_fail "the program ended when xclip took the clipboard in round $round"
    e2e_no_dialog "$E2E_PID" || e2e_fail "a message box showed when xclip took the clipboard in round $round"
done

# The next capture takes the clipboard back, and xclip, no longer its owner, ends.
e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png again" e2e_clipboard_offers image/png
e2e_wait_until 10 "xclip to end once the program took the clipboard back" e2e_not_running "$xclip_pid"
e2e_read_clipboard_png "$E2E_TMP/shot-last.png"
size=$(e2e_image_size "$E2E_TMP/shot-last.png")
[[ $size == 640x480 ]] || e2e_fail "the last capture on the clipboard is $size, expected 640x480"

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
((E2E_RC == 0)) || e2e_fail "the program exited with code $E2E_RC after 退出, expected 0"

e2e_pass "three captures each lost the clipboard to xclip and the next one took it back; exit code 0"
