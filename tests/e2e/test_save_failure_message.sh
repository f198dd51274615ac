#!/usr/bin/env bash
# A save that fails says why in Chinese and shows the whole path, however long, in a
# message box that fits on the screen: a path of more than 450 characters on a full disk (磁盘空间
# 不足), then a folder on a read-only file system (磁盘是只读的).
#
# The message is read from the program's accessibility tree (AT-SPI, on a D-Bus session of
# the test's own): the label's own text, not a picture of it. The box may break the path
# into lines; with the line breaks taken out, the text is the whole message.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 800x600
e2e_start_accessibility_bus

e2e_start_with_shot program
wid=$E2E_WID

# expect_message PATH REASON: saving under PATH shows "无法保存文件 PATH.jpg" and REASON,
# all of it inside the screen.
expect_message() {
    local path=$1 reason=$2 shown box x y w h
    e2e_click_button "$wid" 保存
    e2e_wait_until 15 "the save dialog '保存截图'" e2e_save_dialog_open
    xdotool type --delay 2 "$path" || e2e_fail "xdotool could not type the file name"
    xdotool key Return
    e2e_wait_until 20 "a message after saving to $path" e2e_message_only
    _message_shown() {
        shown=$(e2e_widget_texts | awk -F'\t' '$1 == " " && $2 == "label" { print $3 }')
        [[ -n $shown ]]
    }
    e2e_wait_until 20 "the message's text on the accessibility bus" _message_shown
    [[ ${shown//\\n/} == "无法保存文件 $path.jpg$reason" ]] ||
        e2e_fail "the message reads '$shown', expected '无法保存文件 $path.jpg' and '$reason'"
    box=$(e2e_dialogs "$E2E_PID")
    read -r x y w h <<<"$(e2e_frame_geometry "$box")"
    ((x >= 0 && y >= 0 && x + w <= 800 && y + h <= 600)) ||
        e2e_fail "the message box ($w x $h at $x,$y) does not fit on the 800 x 600 screen"
    e2e_log "message box $w x $h at $x,$y: $shown"
    xdotool key Return # the message box has the focus
    e2e_wait_until 10 "the message box to close" e2e_no_dialog "$E2E_PID"
}

# ---- a long path on a full disk
disk=$E2E_TMP/disk
e2e_mount_small_disk "$disk" 1m
# Latin letters only: xdotool types other characters by remapping keys, and under load
# it was seen to mix them up.
long=$disk/$(printf 'averyverylongfoldername%.0s' {1..10})/deeper/$(printf 'x%.0s' {1..120})
mkdir -p "$long"
e2e_fill_disk "$disk"
expect_message "$long/shot" 磁盘空间不足

# ---- a read-only folder
locked=$E2E_TMP/locked
mkdir -p "$locked"
e2e_make_read_only "$locked"
expect_message "$locked/shot" 磁盘是只读的

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
((E2E_RC == 0)) || e2e_fail "the program exited with code $E2E_RC after 退出, expected 0"

e2e_pass "a failed save names the whole path and the reason in Chinese, in a box that fits on the screen"
