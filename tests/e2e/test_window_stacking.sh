#!/usr/bin/env bash
# Every window the program opens over another comes up on top of it, whatever the main
# window's always-on-top state: after each kind of capture (全屏, which leaves the main
# window as it was, then 窗口 and 区域, which keep it on top) the options window, the
# about box, the save dialog, the no-printer message, the editor with its colour dialog
# and the zoom window with its save dialog each become the topmost window in the window
# manager's stacking order, the options window as a transient of the main window. Each
# is then closed through the window manager or its own control.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

# A foreign window right of the main window (50, 50, 537 x 432), for the pick.
e2e_start_test_window "Pick Target" 700 150 400 300
read -r tx ty tw th <<<"$(e2e_frame_geometry "$E2E_TEST_WINDOW_ID")"

exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$(dirname "$exe")"
# No print server: 打印 answers with a message box.
e2e_start_program "$exe" program CUPS_SERVER=/nonexistent/cups.sock
wid=$(e2e_wait_window "$E2E_TITLE")

top_window() {
    local ids
    ids=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//; s/,/ /g')
    printf '%d\n' "${ids##* }"
}
describe_stacking() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//; s/,/ /g'); do
        printf '%d "%s" transient-for %s; ' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" \
            "$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | sed 's/.*# //')"
    done
}
is_top() { [[ $(top_window) == "$1" ]]; }

# open_window DESCRIPTION CMD...: runs CMD and waits for one new window of the program,
# which must become the topmost window; prints its id.
open_window() {
    local what=$1 before id
    shift
    before=$(e2e_managed_windows "$E2E_PID" | sort)
    "$@" >&2
    new_window() {
        id=$(comm -13 <(echo "$before") <(e2e_managed_windows "$E2E_PID" | sort) | head -n 1)
        [[ -n $id ]]
    }
    e2e_wait_until 15 "$what to open" new_window
    e2e_poll 5 is_top "$id" ||
        e2e_fail "$what ($id) is not on top; stacking, bottom to top: $(describe_stacking)"
    e2e_log "$what ($id) is on top"
    echo "$id"
}

# close_window ID CMD...: runs CMD, which closes window ID, and waits for it to go.
close_window() {
    local id=$1
    shift
    "$@"
    gone() { ! e2e_managed_windows "$E2E_PID" | grep -qx "$id"; }
    e2e_wait_until 10 "window $id to close" gone
}
wm_close() { wmctrl -i -c "$1" || e2e_fail "wmctrl could not close window $1"; }

main_above() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
main_shown() { xwininfo -id "$wid" | grep -q 'Map State: IsViewable'; }

capture_full_screen() { e2e_click_button "$wid" 全屏; }
capture_window() {
    edge_red() {
        e2e_screen_dump "$E2E_TMP/screen.png"
        [[ $(e2e_pixel "$E2E_TMP/screen.png" $((tx - 2)) $((ty + th / 2))) == FF0000 ]]
    }
    e2e_click_button "$wid" 窗口
    timeout 10 xdotool mousemove --sync $((tx + tw / 2)) $((ty + th / 2)) ||
        e2e_fail "cannot move the pointer onto the target"
    e2e_wait_until 10 "the red frame around the target" edge_red
    xdotool click 1
    e2e_wait_until 10 "the main window to be kept on top after the pick" main_above
}
capture_region() {
    local overlay_title='捕获指定区域'
    overlay_gone() { [[ -z $(e2e_find_windows "$overlay_title") ]]; }
    e2e_click_button "$wid" 区域
    e2e_wait_window "$overlay_title" 10 >/dev/null
    timeout 10 xdotool mousemove --sync 700 500 || e2e_fail "cannot move the pointer onto the overlay"
    xdotool mousedown 1
    timeout 10 xdotool mousemove --sync 900 650 || e2e_fail "cannot drag on the overlay"
    xdotool mouseup 1
    e2e_wait_until 10 "the overlay to close" overlay_gone
    e2e_wait_until 10 "the main window to be kept on top after the region capture" main_above
}

for kind in full_screen window region; do
    clip_before=$(e2e_clipboard_offers image/png && timeout 5 xclip -selection clipboard -t image/png -o | md5sum || true)
    "capture_$kind"
    new_shot() { [[ $(timeout 5 xclip -selection clipboard -t image/png -o 2>/dev/null | md5sum) != "$clip_before" ]]; }
    e2e_wait_until 15 "a new shot on the clipboard after the $kind capture" new_shot
    e2e_wait_until 10 "the main window to show after the $kind capture" main_shown
    e2e_log "after the $kind capture; main window above: $(main_above && echo yes || echo no)"

    options=$(open_window "the options window after the $kind capture" e2e_click_button "$wid" 设置)
    transient=$(xprop -id "$options" WM_TRANSIENT_FOR | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    [[ -n $transient ]] && ((transient == wid)) ||
        e2e_fail "the options window is not a transient of the main window ($(xprop -id "$options" WM_TRANSIENT_FOR))"
    close_window "$options" wm_close "$options"

    for button in 关于 保存 打印; do
        dialog=$(open_window "the window of $button after the $kind capture" e2e_click_button "$wid" "$button")
        close_window "$dialog" wm_close "$dialog"
    done

    editor=$(open_window "the editor after the $kind capture" e2e_click_button "$wid" 编辑)
    # The colour picker lies at 301, 10 in the editor's client area.
    colour=$(open_window "the colour dialog over the editor" e2e_click "$editor" 313 22)
    close_window "$colour" wm_close "$colour"
    close_window "$editor" wm_close "$editor"
    e2e_wait_until 10 "the main window to show after the editor" main_shown

    zoom=$(open_window "the zoom window after the $kind capture" e2e_click_button "$wid" 放大)
    # 保存 lies at 694, 2 (30 x 20) in the zoom window; the window closes after the dialog.
    save=$(open_window "the save dialog over the zoom window" e2e_click "$zoom" 709 12)
    close_window "$save" wm_close "$save"
    zoom_gone() { ! e2e_managed_windows "$E2E_PID" | grep -qx "$zoom"; }
    e2e_wait_until 10 "the zoom window to close after its save dialog" zoom_gone
    e2e_running "$E2E_PID" || e2e_fail "the program ended"
done

e2e_pass "after every kind of capture each window came up on top of the one it was opened from"
