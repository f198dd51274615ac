#!/usr/bin/env bash
# With CopyQ watching the clipboard: CopyQ's history gets the shot pixel for pixel (CopyQ
# stores a PNG of its own making), 退出 ends the program within a second (CopyQ owns no
# CLIPBOARD_MANAGER, so there is nothing to hand over), and a new start right after shows
# its window.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800
command -v copyq >/dev/null || e2e_fail "copyq is missing (run scripts/setup.sh)"
e2e_plasma_background 1280x800 21
e2e_start_copyq

start() { # NAME
    exe=$(e2e_make_program_folder "$1")
    e2e_no_capture_sound "$(dirname "$exe")"
    e2e_start_program "$exe" "$1"
    wid=$(e2e_wait_window "$E2E_TITLE" 10)
}

start first
e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png" e2e_clipboard_offers image/png
e2e_read_clipboard_png "$E2E_TMP/shot.png"
_history_has_shot() {
    timeout 5 copyq read image/png 0 >"$E2E_TMP/history.png" 2>/dev/null &&
        "$IM_IDENTIFY" "$E2E_TMP/history.png" >/dev/null 2>&1 &&
        (($(e2e_compare_ae "$E2E_TMP/history.png" "$E2E_TMP/shot.png") == 0))
}
e2e_wait_until 10 "CopyQ's newest history item to be the shot" _history_has_shot

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 1 "the program, with CopyQ running, after 退出,"
((E2E_RC == 0)) || e2e_fail "after 退出 the program exited with code $E2E_RC, expected 0"

start again
e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 1 "the program started again, after 退出,"
timeout 5 copyq exit >/dev/null 2>&1 || true
e2e_pass "CopyQ kept the shot in its history; each end within a second"
