#!/usr/bin/env bash
# With the program folder read-only (neither the settings file nor the scratch file
# "temp.jpg" can be written there) everything else still works, without a message: a
# capture reaches the clipboard, a click in the options window, the editor on the new
# shot, a print (a job reaches the print server) and a save into another folder. The
# folder is left exactly as it was, and the program ends normally.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 640x480
e2e_start_print_server

pattern=$E2E_TMP/pattern.png
"$IM_CONVERT" -size 640x480 -seed 13 plasma:fractal -depth 8 "PNG24:$pattern" ||
    e2e_fail "cannot make the screen pattern"
timeout 20 "$IM_DISPLAY" -window root "$pattern" || true

exe=$(e2e_make_program_folder program)
folder=$(dirname "$exe")
# Written before the folder turns read-only.
e2e_no_capture_sound "$folder"
e2e_make_read_only "$folder"
before=$(e2e_folder_state "$folder")

e2e_start_program "$exe" program CUPS_SERVER="$CUPS_SERVER"
wid=$(e2e_wait_window "$E2E_TITLE")

# no_message AFTER: the program runs on and shows no message box.
no_message() {
    e2e_running "$E2E_PID" || e2e_fail "the program ended after $1"
    e2e_no_dialog "$E2E_PID" || e2e_fail "a message box showed after $1"
}

# ---- a capture
e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png after 全屏" e2e_clipboard_offers image/png
no_message "全屏"

# ---- the options window: a click writes nothing and says nothing
e2e_click_button "$wid" 设置
options=$(e2e_wait_window 选项设置)
# 选择框2 ("截图完播放声音") lies at 32, 40, 144 x 24 in the client area.
e2e_click "$options" 60 52
# The click is handled at once; a second click on the same box shows it was taken and
# lets a message box of the first one surface before the window is closed.
e2e_click "$options" 90 52
no_message "clicks in the options window"
wmctrl -i -c "$options" || e2e_fail "wmctrl could not close the options window"
e2e_wait_until 10 "the options window to close" e2e_not_window "$options"

# ---- the editor lays itself out around the new 640 x 480 shot (shrunk once in each
# dimension to 576 x 432, window 612 x 524), whatever the scratch file holds
e2e_click_button "$wid" 编辑
editor=$(e2e_wait_window 编辑截图)
read -r _ _ ew eh <<<"$(e2e_frame_geometry "$editor")"
[[ "$ew x $eh" == "612 x 524" ]] || e2e_fail "the editor window is $ew x $eh, expected 612 x 524 around the 640 x 480 shot"
no_message "编辑"
# The finish button 超级按钮3 lies at 528, 5, 32 x 32.
e2e_click "$editor" 544 21
e2e_wait_until 10 "the editor to close after its finish button" e2e_not_window "$editor"
wid=$(e2e_wait_window "$E2E_TITLE")

# ---- printing: the edited shot, 576 x 432, goes to the printer
e2e_click_button "$wid" 打印
job_or_message() { (($(e2e_print_jobs) >= 1)) || e2e_has_dialog "$E2E_PID"; }
e2e_wait_until 30 "a print job from 打印" job_or_message
no_message "打印"
(($(e2e_print_jobs) == 1)) || e2e_fail "$(e2e_print_jobs) print jobs, expected 1"
job=$(find "$E2E_PRINT_OUT" -name 'job-*.pdf')
pages=$(pdfinfo "$job" 2>/dev/null | sed -n 's/^Pages:[[:space:]]*//p')
[[ $pages == 1 ]] || e2e_fail "the print job $job has '${pages}' pages, expected 1"
# At 96 dpi, one printer unit per pixel, the picture on the page is the shot's size.
pdftoppm -r 96 -png -singlefile "$job" "$E2E_TMP/page" || e2e_fail "pdftoppm cannot render $job"
# (A pixel more or less where the page's rounding cuts an edge.)
read -r pw ph <<<"$("$IM_CONVERT" "$E2E_TMP/page.png" -bordercolor white -border 1 -fuzz 3% -trim -format '%w %h' info:)"
((pw >= 575 && pw <= 577 && ph >= 431 && ph <= 433)) ||
    e2e_fail "the printed picture is ${pw}x${ph} at 96 dpi, expected the edited shot's 576x432"

# ---- saving into another folder
saved_folder=$E2E_TMP/saved
mkdir -p "$saved_folder"
dialog_open() { [[ -n $(e2e_find_windows 保存截图) ]]; }
dialog_closed() { [[ -z $(e2e_find_windows 保存截图) ]]; }
e2e_click_button "$wid" 保存
e2e_wait_until 15 "the save dialog '保存截图'" dialog_open
xdotool type --delay 5 "$saved_folder/shot" || e2e_fail "xdotool could not type the file name"
xdotool key Return
e2e_wait_until 15 "the file $saved_folder/shot.jpg" test -s "$saved_folder/shot.jpg"
e2e_wait_until 10 "the save dialog to close" dialog_closed
info=$("$IM_IDENTIFY" -format '%m %wx%h' "$saved_folder/shot.jpg" 2>&1) ||
    e2e_fail "identify cannot read the saved file: $info"
[[ $info == "JPEG 576x432" ]] || e2e_fail "the saved file is '$info', expected 'JPEG 576x432'"
no_message "保存"

after=$(e2e_folder_state "$folder")
[[ $after == "$before" ]] || e2e_fail "the read-only folder changed: before '$before', after '$after'"

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
((E2E_RC == 0)) || e2e_fail "the program exited with code $E2E_RC after 退出, expected 0"

e2e_pass "read-only program folder: capture, options, editor, print and save elsewhere work, with no message"
