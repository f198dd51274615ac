#!/usr/bin/env bash
# The shot outlives the program where a clipboard manager runs (xfce4-clipman, which owns
# CLIPBOARD_MANAGER): after 退出, and after the window manager closes the window, the
# program ends within a second, the clipboard still gives the last shot pixel for pixel,
# and a new start right after shows its window. Without a manager the program ends as
# soon, with nothing to hand over.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800
command -v xfce4-clipman >/dev/null || e2e_fail "xfce4-clipman is missing (run scripts/setup.sh)"

# Exit within a second of the request; the click or close request itself is not timed.
# (e2e_poll looks every 50 ms, so a late end shows up to 50 ms later than it happened.)
ends_within_a_second() { # WHAT
    e2e_wait_exit "$E2E_PID" 1 "the program, $1,"
    ((E2E_RC == 0)) || e2e_fail "$1 the program exited with code $E2E_RC, expected 0"
}

# capture NAME: a full-screen capture by the running program, read back as NAME.png.
capture() {
    e2e_click_button "$wid" 全屏
    e2e_wait_until 15 "the clipboard to offer image/png" e2e_clipboard_offers image/png
    e2e_read_clipboard_png "$E2E_TMP/$1.png"
}

start() { # NAME
    exe=$(e2e_make_program_folder "$1")
    e2e_no_capture_sound "$(dirname "$exe")"
    e2e_start_program "$exe" "$1"
    wid=$(e2e_wait_window "$E2E_TITLE" 10)
}

e2e_plasma_background 1280x800 11
start no-manager
capture no-manager
e2e_click_button "$wid" 退出
ends_within_a_second "with no clipboard manager, after 退出"

e2e_start_clipman
previous=
for how in button window-manager; do
    # A new picture on the screen for every round, so a round cannot pass on the shot
    # that an earlier one left with the manager.
    e2e_plasma_background 1280x800 "$((12 + ${#previous}))"
    start "$how"
    capture "shot-$how"
    if [[ $how == button ]]; then
        e2e_click_button "$wid" 退出
    else
        wmctrl -i -c "$wid" || e2e_fail "wmctrl could not ask the window manager to close window $wid"
    fi
    ends_within_a_second "with xfce4-clipman, after the $how closed it"

    e2e_wait_until 5 "the manager to offer the shot as image/png" e2e_clipboard_offers image/png
    e2e_read_clipboard_png "$E2E_TMP/kept-$how.png"
    diff=$(e2e_compare_ae "$E2E_TMP/kept-$how.png" "$E2E_TMP/shot-$how.png")
    ((diff == 0)) || e2e_fail "after the $how ended the program the clipboard picture differs from the shot in $diff pixels"
    if [[ -n $previous ]]; then
        diff=$(e2e_compare_ae "$E2E_TMP/kept-$how.png" "$E2E_TMP/shot-$previous.png")
        ((diff > 0)) || e2e_fail "the clipboard still holds the shot of the round before"
    fi
    previous=$how
done

# A new start right after the last one ended.
start again
e2e_click_button "$wid" 退出
ends_within_a_second "started again, after 退出"

e2e_pass "with xfce4-clipman the shot stays on the clipboard after 退出 and after a close; every end within a second"
