#!/usr/bin/env bash
# "保存" writes the shot through the real save dialog as a JPEG file of quality 70: a name
# typed without ".jpg" gets it. Then the zoom window ("放大") shows the shot, its "保存"
# label turns green under the pointer and, pressed, opens the dialog on the last saved
# path; the dialog asks before replacing the file, and the zoom window closes after the
# save.
#
# The saved pixels are compared with ImageMagick's own JPEG (quality 70, 4:2:0) of the
# clipboard copy of the same capture, a lossless PNG: both go through libjpeg, so they
# agree to a level or two wherever the picture is the shot, while a picture shifted by
# one pixel, scaled, flipped or with its colours swapped differs almost everywhere.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

pattern=$E2E_TMP/pattern.png
"$IM_CONVERT" -size 1280x800 -seed 11 plasma:fractal -depth 8 "PNG24:$pattern" ||
    e2e_fail "cannot make the screen pattern"
timeout 20 "$IM_DISPLAY" -window root "$pattern" || true

exe=$(e2e_make_program_folder program)
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png after 全屏" e2e_clipboard_offers image/png
shot=$E2E_TMP/shot.png
e2e_read_clipboard_png "$shot"

folder=$E2E_TMP/saved
mkdir -p "$folder"
saved=$folder/shot.jpg

reference=$E2E_TMP/reference.jpg
"$IM_CONVERT" "$shot" -quality 70 -sampling-factor 2x2 "$reference" || e2e_fail "cannot encode $reference"

# check_saved_jpeg FILE: a JPEG file of quality 70 holding the shot; prints how many
# pixels differ from the reference by more than 3 %.
check_saved_jpeg() {
    local info differ
    info=$("$IM_IDENTIFY" -format '%m %Q %wx%h' "$1" 2>&1) || e2e_fail "identify cannot read $1: $info"
    [[ $info == "JPEG 70 1280x800" ]] ||
        e2e_fail "$1 is '$info' (format, quality, size), expected 'JPEG 70 1280x800'"
    differ=$(e2e_compare_ae "$1" "$reference" 3%)
    # 1000 of the 1 024 000 pixels
    ((differ <= 1000)) ||
        e2e_fail "$1 does not hold the shot: $differ pixels differ from a quality-70 JPEG of the clipboard copy"
    echo "$differ"
}

dialog_count() { e2e_find_windows 保存截图 | grep -c . || true; }
dialog_open() { (($(dialog_count) >= 1)); }
dialog_closed() { (($(dialog_count) == 0)); }
confirmation_open() { (($(dialog_count) == 2)); }

# ---- the main window's button, a name without extension
e2e_click_button "$wid" 保存
e2e_wait_until 15 "the save dialog '保存截图'" dialog_open
xdotool type --delay 5 "$folder/shot" || e2e_fail "xdotool could not type the file name"
xdotool key Return
e2e_wait_until 15 "the file $saved" test -s "$saved"
e2e_wait_until 10 "the save dialog to close" dialog_closed
[[ $(ls -A "$folder") == shot.jpg ]] || e2e_fail "the folder holds '$(ls -A "$folder" | tr '\n' ' ')', expected shot.jpg alone"
differ=$(check_saved_jpeg "$saved")
e2e_log "saved $saved; $differ pixels differ from the reference"

# ---- the zoom window and its "保存" label, replacing the file
printf 'not a picture' >"$saved"

zoom_window() {
    local id w h
    for id in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
        # A window may go away between the search and this look.
        read -r w h < <(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
        if [[ $w == 776 && $h == 529 ]]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
zoom_shown() { zoom_window >/dev/null; }
zoom_gone() { ! zoom_window >/dev/null; }

e2e_click_button "$wid" 放大
e2e_wait_until 15 "the zoom window (776 x 529) after 放大" zoom_shown
zoom=$(zoom_window)
[[ -z $(xprop -id "$zoom" _NET_FRAME_EXTENTS | grep -E '[1-9]') ]] ||
    e2e_fail "the zoom window has a frame: $(xprop -id "$zoom" _NET_FRAME_EXTENTS)"

# How many strongly green pixels the "保存" label (694, 2, 30 x 20) shows.
green_in_label() {
    e2e_shoot_window "$zoom" "$E2E_TMP/zoom.png"
    e2e_crop "$E2E_TMP/zoom.png" 694 2 30 20 "$E2E_TMP/label.png"
    "$IM_CONVERT" "$E2E_TMP/label.png" -fx 'g > 0.6 && r < 0.3 && b < 0.3' -format '%[fx:round(mean*w*h)]' info:
}
label_is_green() { (($(green_in_label) > 0)); }
timeout 10 xdotool mousemove --sync 0 0 || true
(($(green_in_label) == 0)) || e2e_fail "the 保存 label is green before the pointer came near it"
timeout 10 xdotool mousemove --window "$zoom" --sync 709 12 || e2e_fail "cannot move the pointer onto 保存"
e2e_wait_until 5 "the 保存 label to turn green under the pointer" label_is_green

xdotool mousedown 1
e2e_wait_until 15 "the save dialog after pressing 保存 in the zoom window" dialog_open
xdotool mouseup 1
zoom_shown || e2e_fail "the zoom window closed while the save dialog was open"
# The dialog opens on the last saved file: Return takes it, and the dialog asks first.
xdotool key Return
e2e_wait_until 10 "the question whether to replace shot.jpg" confirmation_open
xdotool key alt+y
e2e_wait_until 15 "the zoom window to close after the save" zoom_gone
e2e_wait_until 10 "the save dialog to close" dialog_closed
# The file is written once the dialog has gone, which a busy machine shows a moment later.
jpeg_written() { [[ $(head -c 2 "$saved" | od -An -tx1 | tr -d ' ') == ffd8 ]]; }
e2e_wait_until 10 "shot.jpg to be replaced by a JPEG file" jpeg_written
differ=$(check_saved_jpeg "$saved")
[[ $(ls -A "$folder") == shot.jpg ]] || e2e_fail "the folder holds '$(ls -A "$folder" | tr '\n' ' ')' after replacing, expected shot.jpg alone"

e2e_pass "saved as shot.jpg (JPEG, quality 70, 1280x800, $differ pixels off the reference);" \
    "replaced through the zoom window after the dialog asked"
