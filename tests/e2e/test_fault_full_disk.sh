#!/usr/bin/env bash
# Writes that fail for want of space never leave a file half-written, and the program
# goes on.
#
# The program folder is a small tmpfs filled to the last byte (ENOSPC): a click in the
# options window leaves "设置.ini" as it was, the editor opens on the new shot and leaves
# the earlier "temp.jpg" as it was, and saving over a file there says that it failed and
# leaves that file whole; a save elsewhere then works. Nothing else appears in the folder
# (no temporary file left behind).
#
# Then a copy of the program runs under a file-size limit of 16 KiB (EFBIG; the kernel
# also sends SIGXFSZ, which ends a program that does not ignore it): a capture with its
# sound, and a save of a JPEG larger than the limit, which says that it failed and leaves
# no file.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 640x480

pattern=$E2E_TMP/pattern.png
"$IM_CONVERT" -size 640x480 -seed 17 plasma:fractal -depth 8 "PNG24:$pattern" ||
    e2e_fail "cannot make the screen pattern"
timeout 20 "$IM_DISPLAY" -window root "$pattern" || true

folder=$E2E_TMP/program
e2e_mount_small_disk "$folder" 2m
exe=$(e2e_make_program_folder program)
e2e_no_capture_sound "$folder"
"$IM_CONVERT" -size 20x20 xc:red "BMP3:$folder/temp.jpg" || e2e_fail "cannot make the earlier scratch file"
mkdir "$folder/saved"
"$IM_CONVERT" -size 8x8 xc:blue "$folder/saved/shot.jpg" || e2e_fail "cannot make the earlier saved file"
e2e_fill_disk "$folder"
before=$(e2e_folder_state "$folder")

e2e_start_program "$exe" full-disk
wid=$(e2e_wait_window "$E2E_TITLE")

no_message() {
    e2e_running "$E2E_PID" || e2e_fail "the program ended after $1"
    e2e_no_dialog "$E2E_PID" || e2e_fail "a message box showed after $1"
}
folder_unchanged() {
    local after
    after=$(e2e_folder_state "$folder")
    [[ $after == "$before" ]] || e2e_fail "the full folder changed after $1: before '$before', after '$after'"
}

e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png after 全屏" e2e_clipboard_offers image/png
no_message "全屏"

# ---- the options window: 选择框2 at 32, 40, 144 x 24 shows unticked and writes "真"
e2e_click_button "$wid" 设置
options=$(e2e_wait_window 选项设置)
e2e_click "$options" 60 52
e2e_click "$options" 90 52
no_message "clicks in the options window"
folder_unchanged "clicks in the options window"
wmctrl -i -c "$options" || e2e_fail "wmctrl could not close the options window"
e2e_wait_until 10 "the options window to close" e2e_not_window "$options"

# ---- the editor: laid out around the new 640 x 480 shot (window 612 x 524), not around
# the 20 x 20 picture in the scratch file (window 578 x 112)
e2e_click_button "$wid" 编辑
editor=$(e2e_wait_window 编辑截图)
read -r _ _ ew eh <<<"$(e2e_frame_geometry "$editor")"
[[ "$ew x $eh" == "612 x 524" ]] || e2e_fail "the editor window is $ew x $eh, expected 612 x 524 around the new shot"
no_message "编辑"
folder_unchanged "编辑"
e2e_click "$editor" 544 21 # the finish button 超级按钮3 at 528, 5, 32 x 32
e2e_wait_until 10 "the editor to close after its finish button" e2e_not_window "$editor"
wid=$(e2e_wait_window "$E2E_TITLE")

# ---- saving over the file on the full disk: the dialog asks, the write fails, and a
# message says so
dialog_count() { e2e_find_windows 保存截图 | grep -c . || true; }
dialog_open() { (($(dialog_count) >= 1)); }
confirmation_open() { (($(dialog_count) == 2)); }
dialog_closed() { (($(dialog_count) == 0)); }
message_only() { dialog_closed && e2e_has_dialog "$E2E_PID"; }

save_as() { # PATH_TYPED
    e2e_click_button "$wid" 保存
    e2e_wait_until 15 "the save dialog '保存截图'" dialog_open
    xdotool type --delay 5 "$1" || e2e_fail "xdotool could not type the file name"
    xdotool key Return
}
save_as "$folder/saved/shot"
e2e_wait_until 10 "the question whether to replace shot.jpg" confirmation_open
xdotool key alt+y
e2e_wait_until 15 "a message after the save on the full disk" message_only
folder_unchanged "a failed save"
xdotool key Return # the message box has the focus
e2e_wait_until 10 "the message box to close" e2e_no_dialog "$E2E_PID"

# ---- the program goes on: a save elsewhere works
elsewhere=$E2E_TMP/elsewhere
mkdir -p "$elsewhere"
save_as "$elsewhere/shot"
e2e_wait_until 15 "the file $elsewhere/shot.jpg" test -s "$elsewhere/shot.jpg"
e2e_wait_until 10 "the save dialog to close" dialog_closed
info=$("$IM_IDENTIFY" -format '%m %wx%h' "$elsewhere/shot.jpg" 2>&1) || e2e_fail "identify cannot read the saved file: $info"
[[ $info == "JPEG 576x432" ]] || e2e_fail "the file saved elsewhere is '$info', expected 'JPEG 576x432'"
no_message "a save elsewhere"
folder_unchanged "the whole run"

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
((E2E_RC == 0)) || e2e_fail "the program exited with code $E2E_RC after 退出, expected 0"

# ---- a file-size limit: a capture with its sound, then a save too large for the limit
exe=$(e2e_make_program_folder limited)
(ulimit -f 16 && cd "$E2E_TMP/cwd" && exec "$exe") >"$E2E_TMP/limited.log" 2>&1 &
E2E_PID=$!
e2e_track_pid "$E2E_PID"
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png after 全屏 under the limit" e2e_clipboard_offers image/png
target=$E2E_TMP/limited-saved
mkdir -p "$target"
save_as "$target/shot"
e2e_wait_until 15 "a message after the save over the limit" message_only
[[ -z $(ls -A "$target") ]] || e2e_fail "a save over the limit left '$(ls -A "$target" | tr '\n' ' ')' in $target"
xdotool key Return
e2e_wait_until 10 "the message box to close" e2e_no_dialog "$E2E_PID"
e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program under the limit, after 退出,"
((E2E_RC == 0)) || e2e_fail "the program under the limit exited with code $E2E_RC, expected 0"

e2e_pass "full disk: settings, scratch file and saved file stay whole, a failed save says so;" \
    "under a file-size limit a capture and a failed save leave the program running"
