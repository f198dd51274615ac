#!/usr/bin/env bash
# Another program takes one of the program's windows off the screen: it unmaps it
# (xdotool windowunmap), destroys its X window (xdotool windowclose) or has the window
# manager close it. For the editor, the save dialog and the editor's colour dialog, each
# way counts as the user closing that window: the program comes back to the window it
# was opened from, which works. The main window is then shown and takes a new shot. A
# window the window manager iconifies stays the program's.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$(dirname "$exe")"
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

main_shown() { xwininfo -id "$wid" | grep -q 'Map State: IsViewable'; }
# until_it_works WHAT ACTION CHECK: does ACTION until CHECK holds (a click on a window that
# a modal window still blocks does nothing, and the program may not have seen yet what
# the other program did).
until_it_works() {
    local what=$1 action=$2 check=$3 try
    for try in 1 2 3 4 5; do
        $action
        e2e_poll 2 "$check" && return 0
    done
    e2e_fail "$what did not work"
}
# The main window works: 全屏 takes the clipboard back from xclip with a new shot (two
# shots of an unchanged screen are alike, so the shot itself would not tell).
main_window_works() {
    printf 'away' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    e2e_track_pid $!
    clipboard_away() { ! e2e_clipboard_offers image/png; }
    e2e_wait_until 10 "xclip to hold the clipboard" clipboard_away
    click_full_screen() { e2e_click_button "$wid" 全屏; }
    new_shot() { e2e_clipboard_offers image/png; }
    until_it_works "全屏 $1" click_full_screen new_shot
}
main_window_works "at the start"

# Iconified by the window manager, a window is not taken away: the program goes on, and
# the main window comes back when the window manager restores it.
xdotool windowminimize --sync "$wid" || e2e_fail "xdotool could not iconify the main window"
iconic() { xprop -id "$wid" WM_STATE | grep -q 'window state: Iconic'; }
e2e_wait_until 10 "the main window to be iconic" iconic
wmctrl -i -a "$wid" || e2e_fail "wmctrl could not restore the main window"
e2e_wait_until 10 "the main window to come back from the icon" main_shown
e2e_running "$E2E_PID" || e2e_fail "the program ended when its main window was iconified"
main_window_works "after the main window came back from the icon"

# take_away HOW ID: another program takes window ID off the screen.
take_away() {
    case $1 in
        unmap) xdotool windowunmap "$2" ;;
        destroy) xdotool windowclose "$2" ;;
        wm-close) wmctrl -i -c "$2" ;;
    esac
}
gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

for how in unmap destroy wm-close; do
    # The editor: the main window comes back.
    e2e_click_button "$wid" 编辑
    editor=$(e2e_wait_window 编辑截图)
    e2e_log "$how: the editor $editor"
    take_away "$how" "$editor"
    e2e_wait_until 10 "the main window to show after the editor was taken away ($how)" main_shown
    main_window_works "after the editor was taken away ($how)"

    # The save dialog: the main window works again.
    e2e_click_button "$wid" 保存
    dialog=$(e2e_wait_window 保存截图)
    e2e_log "$how: the save dialog $dialog"
    take_away "$how" "$dialog"
    e2e_wait_until 10 "the save dialog to go ($how)" gone "$dialog"
    main_window_works "after the save dialog was taken away ($how)"

    # The colour dialog: the editor works again, its colour picker opens a new dialog,
    # and closing the editor brings the main window.
    e2e_click_button "$wid" 编辑
    editor=$(e2e_wait_window 编辑截图)
    e2e_click "$editor" 313 22
    dialog=$(e2e_wait_window '选择颜色')
    e2e_log "$how: the colour dialog $dialog over the editor $editor"
    take_away "$how" "$dialog"
    click_colour_picker() { e2e_click "$editor" 313 22; }
    new_dialog() { [[ -n $(e2e_find_windows '选择颜色') && $(e2e_find_windows '选择颜色') != "$dialog" ]]; }
    until_it_works "the editor's colour picker after the colour dialog was taken away ($how)" \
        click_colour_picker new_dialog
    dialog=$(e2e_find_windows '选择颜色')
    wmctrl -i -c "$dialog" || e2e_fail "wmctrl could not close the colour dialog"
    e2e_wait_until 10 "the second colour dialog to close ($how)" e2e_not_window "$dialog"
    wmctrl -i -c "$editor" || e2e_fail "wmctrl could not close the editor"
    e2e_wait_until 10 "the main window to show after the editor closed ($how)" main_shown
    main_window_works "after the colour dialog was taken away ($how)"
    e2e_running "$E2E_PID" || e2e_fail "the program ended ($how)"
done

e2e_pass "unmapped, destroyed or closed by others, the editor and the dialogs gave way to the window they came from, which worked"
