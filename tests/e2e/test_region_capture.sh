#!/usr/bin/env bash
# "区域": a real drag over the frozen screen puts exactly the dragged area on the
# clipboard as image/png, and MainWindow ends up shown and always on top.
#
# The screen shows a non-repeating plasma picture and a dock along its bottom edge, so a
# shifted, scaled or cropped picture cannot match by chance. What the overlay shows
# during the drag and what lands on the clipboard are compared with a screen dump taken
# before the program started, pixel for pixel (AE must be 0). A second capture, with
# MainWindow hidden by the settings, crosses the places where the first capture's rubber
# band and MainWindow were: its frozen screen must equal that first dump everywhere off
# its own band, so neither the earlier overlay nor MainWindow is in it.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
screen_w=1280
screen_h=800
e2e_start_desktop "${screen_w}x${screen_h}"
overlay_title='捕获指定区域'

pattern=$E2E_TMP/pattern.png
"$IM_CONVERT" -size "${screen_w}x${screen_h}" -seed 11 plasma:fractal -depth 8 "PNG24:$pattern" ||
    e2e_fail "cannot make the screen pattern"
# display(1) exits 1 after setting the root background; the dump below is the real check.
timeout 20 "$IM_DISPLAY" -window root "$pattern" || true

# A panel: the window manager keeps docks above ordinary windows.
xlogo -geometry "${screen_w}x40+0+$((screen_h - 40))" >"$E2E_TMP/dock.log" 2>&1 &
e2e_track_pid $!
dock=$(timeout 10 xdotool search --sync --onlyvisible --class xlogo | head -n 1) ||
    e2e_fail "the dock window did not appear"
xdotool windowunmap --sync "$dock"
xprop -id "$dock" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
xdotool windowmap --sync "$dock"

before=$E2E_TMP/screen-before.png
e2e_screen_dump "$before"
e2e_crop "$before" 0 0 "$screen_w" $((screen_h - 40)) "$E2E_TMP/before-above-dock.png"
e2e_crop "$pattern" 0 0 "$screen_w" $((screen_h - 40)) "$E2E_TMP/pattern-above-dock.png"
diff=$(e2e_compare_ae "$E2E_TMP/before-above-dock.png" "$E2E_TMP/pattern-above-dock.png")
((diff == 0)) || e2e_fail "the screen above the dock does not show the test pattern ($diff pixels differ)"

exe=$(e2e_make_program_folder program)
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

# The topmost window on the screen that is mapped, in X's own stacking order.
topmost_viewable() {
    local id
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            printf '%d\n' "$id"
            return 0
        fi
    done
}

# wait_overlay: prints the overlay's id once it is up, and checks that it is out of the
# window manager's hands, over the whole screen and above everything, the dock included.
wait_overlay() {
    local ov info
    ov=$(e2e_wait_window "$overlay_title" 10)
    info=$(xwininfo -id "$ov")
    grep -q 'Override Redirect State: yes' <<<"$info" ||
        e2e_fail "the overlay is managed by the window manager (override-redirect is off)"
    [[ $(e2e_frame_window "$ov") == "$ov" ]] || e2e_fail "the window manager framed the overlay"
    [[ $(e2e_client_geometry "$ov") == "0 0 $screen_w $screen_h" ]] ||
        e2e_fail "the overlay lies at $(e2e_client_geometry "$ov"), not over the whole screen"
    [[ $(topmost_viewable) == "$ov" ]] ||
        e2e_fail "the overlay is not the topmost window (topmost: $(topmost_viewable))"
    echo "$ov"
}

overlay_gone() { [[ -z $(e2e_find_windows "$overlay_title") ]]; }

# drag X1 Y1 X2 Y2: press at one corner and release at the other. Before the release,
# once the rubber band for the last pointer position shows (red on either side of both
# corners' columns), the screen must equal the screen before the program started
# everywhere but on the band's 2-pixel lines and inside $keep_out ("X Y W H" or empty):
# the overlay shows the frozen screen pixel for pixel, with one rectangle and no fill.
drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4 mid_y=$((($2 + $4) / 2)) l t r b
    l=$((x1 < x2 ? x1 : x2))
    r=$((x1 < x2 ? x2 : x1))
    t=$((y1 < y2 ? y1 : y2))
    b=$((y1 < y2 ? y2 : y1))
    timeout 10 xdotool mousemove --sync "$x1" "$y1" || e2e_fail "cannot move the pointer to $x1,$y1"
    xdotool mousedown 1
    xdotool mousemove --sync $(((x1 + x2) / 2)) $(((y1 + y2) / 2 + 17))
    xdotool mousemove --sync "$x2" "$y2"
    band_shown() {
        local x
        e2e_screen_dump "$E2E_TMP/band.png"
        for x in $((l - 1)) "$l" $((r - 1)) "$r"; do
            [[ $(e2e_pixel "$E2E_TMP/band.png" "$x" "$mid_y") == FF0000 ]] || return 1
        done
    }
    e2e_poll 10 band_shown ||
        e2e_fail "no red rubber band at x $((l - 1))-$l and $((r - 1))-$r (see $E2E_TMP/band.png)"
    local shown=$E2E_TMP/band-masked.png expected=$E2E_TMP/before-band-masked.png rect draws=()
    for rect in "$((l - 1)) $((t - 1)) $((r - l + 2)) 2" "$((l - 1)) $((b - 1)) $((r - l + 2)) 2" \
        "$((l - 1)) $((t - 1)) 2 $((b - t + 2))" "$((r - 1)) $((t - 1)) 2 $((b - t + 2))" ${keep_out:+"$keep_out"}; do
        read -r rx ry rw rh <<<"$rect"
        draws+=(-draw "rectangle $rx,$ry $((rx + rw - 1)),$((ry + rh - 1))")
    done
    "$IM_CONVERT" "$E2E_TMP/band.png" -fill black "${draws[@]}" "$shown" || e2e_fail "cannot mask $E2E_TMP/band.png"
    "$IM_CONVERT" "$before" -fill black "${draws[@]}" "$expected" || e2e_fail "cannot mask $before"
    diff=$(e2e_compare_ae "$shown" "$expected")
    ((diff == 0)) || e2e_fail "during the drag the screen differs from the frozen screen in $diff pixels" \
        "off the band's lines (see $E2E_TMP/band.png)"
    xdotool mouseup 1
    e2e_wait_until 10 "the overlay to close after the release" overlay_gone
}

# clipboard_is AREA_X AREA_Y AREA_W AREA_H NAME: the clipboard holds that area of the
# screen as it was before the program started.
clipboard_is() {
    local clip=$E2E_TMP/$5-clipboard.png expected=$E2E_TMP/$5-expected.png size
    e2e_read_clipboard_png "$clip"
    size=$(e2e_image_size "$clip")
    [[ $size == "${3}x${4}" ]] || e2e_fail "$5: the clipboard picture is $size, the dragged area ${3}x${4}"
    e2e_crop "$before" "$1" "$2" "$3" "$4" "$expected"
    "$IM_CONVERT" "$clip" -alpha off "$clip.opaque.png"
    diff=$(e2e_compare_ae "$clip.opaque.png" "$expected")
    ((diff == 0)) || e2e_fail "$5: the clipboard differs from the dragged area in $diff pixels (see $clip, $expected)"
}

# Qt makes MainWindow a new X window when it is shown again after its always-on-top
# state changed, so it is looked up afresh.
main_window_on_top() {
    e2e_running "$E2E_PID" || e2e_fail "the program ended"
    wid=$(e2e_wait_window "$E2E_TITLE" 5)
    xwininfo -id "$wid" | grep -q 'Map State: IsViewable' || e2e_fail "MainWindow is not shown"
    xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
        e2e_fail "MainWindow is not always on top ($(xprop -id "$wid" _NET_WM_STATE))"
}

# ---- first capture: MainWindow stays shown, a drag from the lower right to the upper left
keep_out=$(e2e_frame_geometry "$wid")
e2e_click_button "$wid" 区域
overlay=$(wait_overlay)

# Nothing but the release ends the capture: not the keys that close or switch windows,
# not a close request, not the panel raised.
xdotool key Escape alt+Tab alt+F4 ctrl+w
xdotool windowraise "$dock"
wmctrl -i -c "$overlay"
e2e_running "$E2E_PID" || e2e_fail "the program ended on a key or a close request during the capture"
[[ $(topmost_viewable) == "$overlay" ]] ||
    e2e_fail "after keys, a close request and a raised panel, the overlay is not on top (topmost: $(topmost_viewable))"

# Nor does another program that unmaps or destroys the overlay's X window: it is back at
# once (the drag below checks what it shows).
xdotool windowunmap "$overlay"
overlay=$(wait_overlay)
xdotool windowclose "$overlay"
replaced() { [[ -n $(e2e_find_windows "$overlay_title") && $(e2e_find_windows "$overlay_title") != "$1" ]]; }
e2e_wait_until 10 "a new overlay in place of the destroyed one" replaced "$overlay"
overlay=$(wait_overlay)

drag 1100 650 700 300
clipboard_is 700 300 400 350 first
main_window_on_top

# ---- second capture: MainWindow hidden, a drag across the first band and MainWindow's place
printf '[截图时隐藏]\n是否隐藏本窗口=真\n[截图时声音]\n是否播放=假\n' >"$(dirname "$exe")/设置.ini"
keep_out=
e2e_click_button "$wid" 区域
overlay=$(wait_overlay)
drag 300 100 1150 700
clipboard_is 300 100 850 600 second
main_window_on_top

e2e_pass "two region captures: the clipboard holds exactly the dragged areas; overlay gone, MainWindow shown and on top"
