#!/usr/bin/env bash
# The editor on a real capture, used with the mouse and the keyboard: on an 800 x 600
# screen a full-screen shot opens a 756 x 632 editor at (22, -31) with a 720 x 540
# canvas; the colour dialog sets red; a rectangle and an arrow are dragged, a second
# rectangle's drag ends outside the window (the release must still end it); Chinese
# text is typed into the text box and written with Enter; "finish" puts the drawing into
# the main window's preview.
#
# The screen shows a pale gradient with no red in it, so every red pixel is drawing.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 800x600

"$IM_CONVERT" -size 800x600 gradient:'#d0e0ff-#ffe0d0' "PNG24:$E2E_TMP/background.png" ||
    e2e_fail "cannot make the screen background"
timeout 20 "$IM_DISPLAY" -window root "$E2E_TMP/background.png" || true

exe=$(e2e_make_program_folder program)
# The main window hides while capturing, so the shot is the gradient alone.
printf '[截图时隐藏]\r\n是否隐藏本窗口=真\r\n[截图时声音]\r\n是否播放=假\r\n' >"$(dirname "$exe")/设置.ini"
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the capture to reach the clipboard" e2e_clipboard_offers image/png

# Red pixels (strong red, weak green and blue) in a rectangle of a picture.
count_red() { # FILE X Y W H
    "$IM_CONVERT" "$1" -crop "${4}x${5}+${2}+${3}" +repage -alpha off \
        -fx 'r > 0.6 && g < 0.35 && b < 0.35' -format '%[fx:round(mean*w*h)]' info:
}

# The editor's canvas on the screen, from its client area: the frame lies at (9, 44)
# and the canvas 4 pixels inside it.
editor_canvas_shot() { # OUT
    local x y
    read -r x y _ <<<"$(e2e_client_geometry "$ewid")"
    e2e_screen_dump "$E2E_TMP/.screen.png"
    e2e_crop "$E2E_TMP/.screen.png" $((x + 13)) $((y + 48)) 720 540 "$1"
}
# Moves the pointer to a canvas point.
move_to() { xdotool mousemove --window "$ewid" --sync $(($1 + 13)) $(($2 + 48)); }

e2e_click_button "$wid" 编辑
ewid=$(e2e_wait_window 编辑截图)
layout_is_designed() { [[ $(e2e_frame_geometry "$ewid") == "22 -31 756 632" ]]; }
e2e_poll 10 layout_is_designed ||
    e2e_fail "the editor's frame is '$(e2e_frame_geometry "$ewid")', expected '22 -31 756 632'"
[[ -z $(e2e_find_windows "$E2E_TITLE") ]] || e2e_fail "the main window is still shown while editing"
editor_canvas_shot "$E2E_TMP/canvas-opened.png"
((  $(count_red "$E2E_TMP/canvas-opened.png" 0 0 720 540) == 0 )) ||
    e2e_fail "the canvas shows red before anything is drawn"

# The colour picker opens the colour dialog; its HTML field takes the colour.
e2e_click "$ewid" 313 22
dialog=$(e2e_wait_window 选择颜色)
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
xdotool key alt+h ctrl+a
xdotool type '#ff0000'
xdotool key Return
e2e_wait_until 10 "the colour dialog to close" e2e_not_window "$dialog"

drag() { # X1 Y1 X2 Y2 (canvas points), in steps
    local i
    move_to "$1" "$2"
    xdotool mousedown 1
    for i in 1 2 3 4; do
        move_to $(($1 + ($3 - $1) * i / 4)) $(($2 + ($4 - $2) * i / 4))
    done
    xdotool mouseup 1
}

e2e_click "$ewid" 104 21 # □
drag 60 60 260 160
e2e_click "$ewid" 144 21 # →
drag 300 300 500 380

# A drag that ends beyond the window's right edge, then a move over the canvas with the
# button up: the release outside must have ended the drag, so that move draws nothing.
e2e_click "$ewid" 104 21
move_to 600 420
xdotool mousedown 1
move_to 650 450
xdotool mousemove --sync 797 595
xdotool mouseup 1
move_to 660 470
move_to 650 460

# Text: the box opens white at the clicked point; Chinese typed through the keyboard.
e2e_click "$ewid" 24 21 # 字
e2e_click "$ewid" $((80 + 13)) $((250 + 48))
box_shown() {
    editor_canvas_shot "$E2E_TMP/canvas-box.png"
    local p
    p=$(e2e_pixel "$E2E_TMP/canvas-box.png" 85 262)
    [[ ${p,,} == ffffff ]]
}
e2e_wait_until 10 "the text box at the clicked point" box_shown
xdotool type --delay 150 '截图abc'
xdotool key Return
text_written() {
    editor_canvas_shot "$E2E_TMP/canvas-edited.png"
    local p
    p=$(e2e_pixel "$E2E_TMP/canvas-edited.png" 85 262)
    [[ ${p,,} != ffffff ]] &&
        (($(count_red "$E2E_TMP/canvas-edited.png" 80 250 120 30) > 40))
}
e2e_wait_until 10 "red text on the canvas after Enter (see $E2E_TMP/canvas-edited.png)" text_written
edited=$E2E_TMP/canvas-edited.png
echo "edited canvas: $edited"

red_at() { # "X Y"
    local x y
    read -r x y <<<"$1"
    (($(count_red "$edited" $((x - 2)) $((y - 2)) 5 5) > 0))
}
for point in '60 110' '160 60' '260 110' '160 160' '400 340' '495 378' '719 420' '600 500'; do
    red_at "$point" || e2e_fail "no red at canvas point $point (see $edited)"
done
for point in '160 110' '400 360' '650 440' '660 460' '640 350'; do
    red_at "$point" && e2e_fail "red at canvas point $point, where nothing was drawn (see $edited)"
done
# "截图abc" is about twice as wide as "abc" alone would be.
"$IM_CONVERT" "$edited" -crop 200x30+78+248 +repage -alpha off \
    -fx 'r > 0.6 && g < 0.35 && b < 0.35' -trim "$E2E_TMP/text.png" 2>/dev/null
text_width=$("$IM_IDENTIFY" -format '%w' "$E2E_TMP/text.png")
((text_width >= 60)) || e2e_fail "the written text is only $text_width pixels wide (see $edited)"

# Finish: the preview shows the edited picture (720 x 540 fitted into 456 x 320:
# 426 x 320 from x = 15), so the drawing's red shows where it was drawn.
e2e_click "$ewid" 544 21
e2e_wait_until 10 "the editor to close" e2e_not_window "$ewid"
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_shoot_window "$wid" "$E2E_TMP/main-after.png"
read -r pl pt _ <<<"$E2E_PREVIEW"
preview_red() { # "X Y" of the canvas
    local x y
    read -r x y <<<"$1"
    x=$((pl + 15 + x * 426 / 720))
    y=$((pt + y * 320 / 540))
    (($(count_red "$E2E_TMP/main-after.png" $((x - 2)) $((y - 2)) 5 5) > 0))
}
for point in '60 110' '160 60' '400 340' '700 420'; do
    preview_red "$point" || e2e_fail "the preview has no red at canvas point $point (see $E2E_TMP/main-after.png)"
done
preview_red "160 110" && e2e_fail "the preview has red inside the rectangle (see $E2E_TMP/main-after.png)"

e2e_pass "editor laid out at 22,-31 756x632; rectangle, arrow and ${text_width}-pixel text drawn; the preview holds them"
