#!/usr/bin/env bash
# Chinese typed through an input method (fcitx5 with pinyin): while "nihao" is being
# composed, the editor's text box widens to show it; when the composition is cancelled it
# narrows to its empty width of 20; composed again and committed as 你好, Enter writes
# those glyphs onto the canvas.
#
# The screen is a flat pale green, so the white box, its frame and the dark glyphs stand
# out; the canvas (720 x 540) lies at (13, 48) in the editor's client area.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
for tool in fcitx5 fcitx5-remote dbus-daemon; do
    command -v "$tool" >/dev/null || e2e_fail "required tool '$tool' is missing (run scripts/setup.sh)"
done
e2e_start_desktop 800x600
green='#a0e0a0'
"$IM_CONVERT" -size 800x600 "xc:$green" "PNG24:$E2E_TMP/background.png" ||
    e2e_fail "cannot make the screen background"
timeout 20 "$IM_DISPLAY" -window root "$E2E_TMP/background.png" || true
e2e_start_input_method

exe=$(e2e_make_program_folder program)
printf '[截图时隐藏]\r\n是否隐藏本窗口=真\r\n[截图时声音]\r\n是否播放=假\r\n' >"$(dirname "$exe")/设置.ini"
e2e_start_program "$exe" program QT_IM_MODULE=fcitx
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the capture to reach the clipboard" e2e_clipboard_offers image/png
e2e_click_button "$wid" 编辑
ewid=$(e2e_wait_window 编辑截图)

# The text box is placed at canvas point (80, 250): 24 rows from y = 250.
canvas_shot() { # OUT
    local x y
    read -r x y _ <<<"$(e2e_client_geometry "$ewid")"
    e2e_screen_dump "$E2E_TMP/.screen.png"
    e2e_crop "$E2E_TMP/.screen.png" $((x + 13)) $((y + 48)) 720 540 "$1"
}
# "W H X Y" of the pixels that pass an -fx test in a part of a picture, that part's
# coordinates; "1 1 -1 -1" when none does.
extent_of() { # PICTURE FX X Y W H
    "$IM_CONVERT" "$1" -crop "${5}x${6}+${3}+${4}" +repage -alpha off -fx "($2) ? 0 : 1" \
        -bordercolor white -border 1 -trim -format '%w %h %X %Y' info: 2>/dev/null
}
# The box: what differs from the green in its 24 rows, from x = 70 on.
box_extent() { extent_of "$1" "abs(r - 0xa0/255) + abs(g - 0xe0/255) > 0.1" 70 250 400 24; }
# Dark glyphs in the box's rows.
ink_extent() { extent_of "$1" "intensity < 0.35" 70 250 400 24; }
# The text being composed, which the box shows marked as selected (light glyphs on blue),
# inside the box's frame.
marked_extent() { # PICTURE BOX_X BOX_W
    extent_of "$1" "b > r + 0.3 && g < 0.7" $((70 + $2 + 1)) 252 $(($3 - 4)) 20
}
box_width() {
    canvas_shot "$E2E_TMP/canvas.png"
    local w
    read -r w _ <<<"$(box_extent "$E2E_TMP/canvas.png")"
    echo "$w"
}

e2e_click "$ewid" 24 21 # 字
e2e_click "$ewid" $((80 + 13)) $((250 + 48))
box_is() { [[ $(box_width) == "$1" ]]; }
e2e_wait_until 10 "the empty text box, 10 wide, at the clicked point" box_is 10

fcitx5-remote -o
pinyin_active() { [[ $(fcitx5-remote) == 2 ]]; }
e2e_wait_until 10 "fcitx5 to switch the text box to pinyin" pinyin_active

xdotool type --delay 100 nihao
# The box grows while composing: the marked text being composed lies inside it with
# some white to its right, unclipped.
composing_shown() {
    canvas_shot "$E2E_TMP/canvas-composing.png"
    local bw bx mw mx
    read -r bw _ bx _ <<<"$(box_extent "$E2E_TMP/canvas-composing.png")"
    read -r mw _ mx _ <<<"$(marked_extent "$E2E_TMP/canvas-composing.png" $((bx - 1)) "$bw")"
    ((bw >= 50 && mw >= 35 && mx + mw + 5 <= bw - 4))
}
e2e_poll 10 composing_shown || e2e_fail "while composing the box is" \
    "'$(box_extent "$E2E_TMP/canvas-composing.png")' (width, height, and x + 1, y + 1 in its rows)" \
    "(see $E2E_TMP/canvas-composing.png)"
read -r composing_width _ <<<"$(box_extent "$E2E_TMP/canvas-composing.png")"

xdotool key Escape # cancels the composition
e2e_wait_until 10 "the box to narrow to 20 when the composition is cancelled (now $(box_width))" box_is 20

xdotool type --delay 100 nihao
e2e_poll 10 composing_shown || e2e_fail "the second composition is not shown (see $E2E_TMP/canvas-composing.png)"
xdotool key space # commits the first candidate, 你好
committed() {
    canvas_shot "$E2E_TMP/canvas-committed.png"
    local bw iw
    read -r bw _ <<<"$(box_extent "$E2E_TMP/canvas-committed.png")"
    read -r iw _ <<<"$(ink_extent "$E2E_TMP/canvas-committed.png")"
    ((bw != composing_width && iw >= 30))
}
e2e_wait_until 10 "the committed text in the box" committed
box_glyphs=$(ink_extent "$E2E_TMP/canvas-committed.png")

xdotool key Return
written() {
    canvas_shot "$E2E_TMP/canvas-written.png"
    # no white box left, and glyphs of the committed text's size
    local white
    white=$("$IM_CONVERT" "$E2E_TMP/canvas-written.png" -crop 400x24+70+250 +repage -alpha off \
        -fx 'intensity > 0.95' -format '%[fx:round(mean*w*h)]' info:)
    ((white == 0)) && [[ $(ink_extent "$E2E_TMP/canvas-written.png") != "1 1 "* ]]
}
e2e_wait_until 10 "the text written onto the canvas after Enter" written
# The glyphs written are those the box showed: the same size (their places differ by the
# box's frame and margin). The box's blinking text cursor, when shot lit, adds a bar 2 px
# right of the glyphs and 2 px taller than them; "ni hao" would be 20 px wider.
read -r bw bh _ <<<"$box_glyphs"
read -r cw ch _ <<<"$(ink_extent "$E2E_TMP/canvas-written.png")"
((bw - cw >= 0 && bw - cw <= 2 && bh - ch >= 0 && bh - ch <= 2)) || e2e_fail "the box showed glyphs of ${bw}x${bh}, the canvas has ${cw}x${ch}" \
    "(see $E2E_TMP/canvas-committed.png and $E2E_TMP/canvas-written.png)"

e2e_pass "box ${composing_width} px wide while composing nihao, 20 after cancelling; 你好 (${cw}x${ch}) written"
