#!/usr/bin/env bash
# A second click on one of the main window's buttons within the region capture's pause
# (区域, then at once 编辑, 关于, 放大, 保存, 打印 or 设置) opens no window under the overlay:
# the overlay comes up and still ends the capture at the release of a drag, the clipboard
# then holds the dragged area, and the main window is the program's only window.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800
overlay_title='捕获指定区域'

exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$(dirname "$exe")"
# No print server: 打印 would answer with a message box.
e2e_start_program "$exe" program CUPS_SERVER=/nonexistent/cups.sock
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_click_button "$wid" 全屏 # a shot, for the buttons that need one
e2e_wait_until 15 "the clipboard to offer image/png after 全屏" e2e_clipboard_offers image/png

# The screen point of a main window button's centre.
button_point() {
    local x y l t w h
    read -r x y _ _ <<<"$(e2e_client_geometry "$wid")"
    read -r l t w h <<<"${E2E_BUTTON[$1]}"
    echo "$((x + l + w / 2)) $((y + t + h / 2))"
}
overlay_gone() { [[ -z $(e2e_find_windows "$overlay_title") ]]; }
# The program's windows on the screen other than the main window.
other_windows() {
    local id
    for id in $(e2e_managed_windows "$E2E_PID"); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$E2E_TITLE" ]] || echo "$id"
    done
    return 0
}
clipboard_is_drag() {
    timeout 5 xclip -selection clipboard -t image/png -o >"$E2E_TMP/clip.png" 2>/dev/null || return 1
    [[ $(e2e_image_size "$E2E_TMP/clip.png") == 200x150 ]]
}

for second in 编辑 关于 放大 保存 打印 设置; do
    wid=$(e2e_wait_window "$E2E_TITLE")
    read -r rx ry <<<"$(button_point 区域)"
    read -r sx sy <<<"$(button_point "$second")"
    e2e_log "click 区域, then at once $second"
    # One xdotool run: the second click follows the first within a few milliseconds.
    xdotool mousemove "$rx" "$ry" click 1 mousemove "$sx" "$sy" click 1
    overlay=$(e2e_wait_window "$overlay_title" 10)
    e2e_log "overlay $overlay up"
    timeout 10 xdotool mousemove --sync 100 100 || e2e_fail "cannot move the pointer onto the overlay"
    xdotool mousedown 1
    timeout 10 xdotool mousemove --sync 200 180 || e2e_fail "cannot drag on the overlay"
    timeout 10 xdotool mousemove --sync 300 250 || e2e_fail "cannot drag on the overlay"
    xdotool mouseup 1
    e2e_poll 10 overlay_gone ||
        e2e_fail "after 区域 and $second, the overlay did not close at the release" \
            "(windows of the program besides the main window: $(other_windows | tr '\n' ' '))"
    e2e_wait_until 10 "the dragged 200x150 area on the clipboard after 区域 and $second" clipboard_is_drag
    [[ -z $(other_windows) ]] ||
        e2e_fail "after 区域 and $second, the program shows windows besides the main window: $(other_windows | tr '\n' ' ')"
    e2e_running "$E2E_PID" || e2e_fail "the program ended after 区域 and $second"
done

e2e_pass "a click in the pause opened no window; every capture ended at the release"
