#!/usr/bin/env bash
# The program ends with exit code 0 both through its "退出" button and when the window
# manager closes its window.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

exe=$(e2e_make_program_folder by-button)
e2e_start_program "$exe" by-button
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after a click on 退出,"
((E2E_RC == 0)) || e2e_fail "after a click on 退出 the program exited with code $E2E_RC, expected 0"
e2e_wait_until 5 "the main window to go away after 退出" e2e_not_window "$wid"

exe=$(e2e_make_program_folder by-window-manager)
e2e_start_program "$exe" by-window-manager
wid=$(e2e_wait_window "$E2E_TITLE")
# wmctrl -c asks the window manager (_NET_CLOSE_WINDOW), which sends WM_DELETE_WINDOW,
# as the close button of the frame does.
wmctrl -i -c "$wid" || e2e_fail "wmctrl could not ask the window manager to close window $wid"
e2e_wait_exit "$E2E_PID" 10 "the program, after the window manager closed its window,"
((E2E_RC == 0)) || e2e_fail "after the window manager closed the window the program exited with code $E2E_RC, expected 0"

# Ending while the program owns the clipboard still ends with 0.
exe=$(e2e_make_program_folder after-capture)
e2e_start_program "$exe" after-capture
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_click_button "$wid" 全屏
e2e_wait_until 10 "the clipboard to offer image/png" \
    bash -c 'xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png'
e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after a capture and 退出,"
((E2E_RC == 0)) || e2e_fail "after a capture and 退出 the program exited with code $E2E_RC, expected 0"

e2e_pass "退出 and a window-manager close both end the program with exit code 0"
