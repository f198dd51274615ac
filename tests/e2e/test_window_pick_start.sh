#!/usr/bin/env bash
# "窗口": while the pick frame has nothing to show, nothing of it is seen, not even by
# screenshot tools (import, xwd) that put the screen together window by window.
#
# The frame window is up at its designed place over the main window's first buttons
# until the pointer reaches another window: the screen there must look as before the
# click (the title bar, whose look follows the focus, and the pressed 窗口 button aside).
# Over the bare desktop the frame runs along the screen's borders with its inside
# transparent: inside them the screen must show the desktop picture (the main window
# aside).
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800
pattern=$E2E_TMP/pattern.png
e2e_show_pattern 1280x800 5 "$pattern"

exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$(dirname "$exe")"
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

# The frame window: the program's own 169 x 142 window, shown at 50,50 (designed) or
# at 0,0 over the whole screen (laid along the screen's borders).
frame_shown_at() { # WxH+X+Y
    local id
    id=$(xwininfo -root -children | grep -F -- " $1 " | awk '{ print $1; exit }')
    [[ -n $id ]] && xwininfo -id "$id" | grep -q IsViewable
}
# dumps OUT: the root window as import and as xwd see it.
# The tooltip of 窗口, which may come up while the pointer rests on it, is another window
# of its own: what lies under it is painted out of both dumps.
tooltips() {
    local id
    for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | awk '
            /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /Width:/ { w = $NF } /Height:/ { h = $NF }
            /Map State: IsViewable/ { shown = 1 } /Override Redirect State: yes/ { popup = 1 }
            END { if (shown && popup && !(w == 169 && h == 142)) print x, y, w, h }'
    done
}
dumps() {
    local rects
    rects=$(tooltips)
    e2e_screen_dump "$1-import.png"
    xwd -root -silent >"$1.xwd" || e2e_fail "xwd -root failed"
    "$IM_CONVERT" "xwd:$1.xwd" -alpha off "$1-xwd.png" || e2e_fail "cannot read $1.xwd"
    rects+=$'\n'$(tooltips)
    echo "$rects" >>"$E2E_TMP/tooltips.txt"
}
# paint_tooltips IMAGE: every tooltip seen at any dump painted out.
paint_tooltips() {
    local x y w h
    while read -r x y w h; do
        if [[ -n $h ]]; then
            e2e_paint_rect "$1" "$x" "$y" "$w" "$h" "$1"
        fi
    done <"$E2E_TMP/tooltips.txt"
}
# same_in_box A B: the frame's designed rectangle (50,50 169x142) shows the same in both.
same_in_box() {
    e2e_crop "$1" 50 50 169 142 "$E2E_TMP/box-a.png"
    e2e_crop "$2" 50 50 169 142 "$E2E_TMP/box-b.png"
    (($(e2e_compare_ae "$E2E_TMP/box-a.png" "$E2E_TMP/box-b.png") == 0))
}

# The main window focused, the pointer resting on 窗口 (so its hover look is in both).
e2e_click "$wid" 300 68
read -r l t w h <<<"${E2E_BUTTON[窗口]}"
read -r mx my _ _ <<<"$(e2e_client_geometry "$wid")"
timeout 10 xdotool mousemove --sync $((mx + l + w / 2)) $((my + t + h / 2)) ||
    e2e_fail "cannot move the pointer onto 窗口"
dumps "$E2E_TMP/before"
read -r fx fy fw _ <<<"$(e2e_frame_geometry "$wid")"
title_h=$((my - fy))
for tool in import xwd; do
    e2e_paint_rect "$E2E_TMP/before-$tool.png" "$fx" "$fy" "$fw" "$title_h" "$E2E_TMP/before-$tool.png"
    e2e_paint_rect "$E2E_TMP/before-$tool.png" $((mx + l)) $((my + t)) "$w" "$h" "$E2E_TMP/before-$tool.png"
done

xdotool click 1 || e2e_fail "xdotool click on 窗口 failed"
e2e_wait_until 10 "the frame window at its designed place" frame_shown_at 169x142+50+50
dumps "$E2E_TMP/armed"
frame_shown_at 169x142+50+50 || e2e_fail "the frame window left its designed place during the dumps"
for tool in import xwd; do
    e2e_paint_rect "$E2E_TMP/armed-$tool.png" "$fx" "$fy" "$fw" "$title_h" "$E2E_TMP/armed-$tool.png"
    e2e_paint_rect "$E2E_TMP/armed-$tool.png" $((mx + l)) $((my + t)) "$w" "$h" "$E2E_TMP/armed-$tool.png"
    paint_tooltips "$E2E_TMP/armed-$tool.png"
    paint_tooltips "$E2E_TMP/before-$tool.png"
    same_in_box "$E2E_TMP/armed-$tool.png" "$E2E_TMP/before-$tool.png" ||
        e2e_fail "$tool sees the empty frame window over the main window ($E2E_TMP/armed-$tool.png)"
done
e2e_log "nothing of the empty frame is seen over the main window"

# shows_desktop SHOT X Y W H MASK_X MASK_Y MASK_W MASK_H: the area of the dumps named SHOT
# shows the desktop picture, the masked rectangle left out of the comparison.
shows_desktop() {
    local shot=$1 tool
    shift
    dumps "$shot"
    e2e_crop "$pattern" "$1" "$2" "$3" "$4" "$E2E_TMP/desktop-pattern.png"
    e2e_paint_rect "$E2E_TMP/desktop-pattern.png" $(($5 - $1)) $(($6 - $2)) "$7" "$8" "$E2E_TMP/desktop-pattern.png"
    for tool in import xwd; do
        e2e_crop "$shot-$tool.png" "$1" "$2" "$3" "$4" "$E2E_TMP/desktop-$tool.png"
        e2e_paint_rect "$E2E_TMP/desktop-$tool.png" $(($5 - $1)) $(($6 - $2)) "$7" "$8" "$E2E_TMP/desktop-$tool.png"
        (($(e2e_compare_ae "$E2E_TMP/desktop-$tool.png" "$E2E_TMP/desktop-pattern.png") == 0)) || return 1
    done
}

# The pointer onto the bare desktop: the frame runs along the screen's borders, and
# inside them the screen shows as it is (the main window aside).
timeout 10 xdotool mousemove --sync 900 700 || e2e_fail "cannot move the pointer"
e2e_wait_until 10 "the frame along the screen's borders" frame_shown_at 1280x800+0+0
read -r fx fy fw fh <<<"$(e2e_frame_geometry "$wid")"
e2e_wait_until 10 "the desktop inside the frame along the screen's borders ($E2E_TMP/along-*.png)" \
    shows_desktop "$E2E_TMP/along" 4 4 1272 792 "$fx" "$fy" "$fw" "$fh"
e2e_log "nothing of the frame's inside is seen over the whole screen"

e2e_pass "nothing of the frame window is seen where it has nothing to show"
