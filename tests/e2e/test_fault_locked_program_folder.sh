#!/usr/bin/env bash
# The program run by a user who may write its files but make no new file in its folder
# (the folder is root's, the files are the user's): a click in the options window writes
# "设置.ini" in place, keeping its owner and every other line; and with "temp.jpg" a link
# to a file of the user's elsewhere, opening the editor leaves that file alone and still
# shows the new shot. No message shows, and the program ends normally.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
((EUID == 0)) || e2e_skip "running the program as another user needs root"
user=nobody
chmod 755 "$E2E_TMP" # a temp dir made by hand is root's alone
e2e_start_desktop 640x480

exe=$(e2e_make_program_folder program)
folder=$(dirname "$exe")
settings=$folder/设置.ini
printf '; kept\r\n[截图时声音]\r\n是否播放=假\r\n' >"$settings"
chown "$user:" "$settings"
elsewhere=$E2E_TMP/elsewhere
mkdir -p "$elsewhere"
printf 'precious' >"$elsewhere/precious"
chown -R "$user:" "$elsewhere"
ln -s "$elsewhere/precious" "$folder/temp.jpg"
inode=$(stat -c %i "$settings")

e2e_start_program_as "$user" "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")
uids=$(awk '/^Uid:/ { print $2, $3 }' "/proc/$E2E_PID/status")
[[ $uids == "$(id -u "$user") $(id -u "$user")" ]] || e2e_fail "the program runs as uids '$uids', not as $user"
no_message() {
    e2e_running "$E2E_PID" || e2e_fail "the program ended after $1"
    e2e_no_dialog "$E2E_PID" || e2e_fail "a message box showed after $1"
}

e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png after 全屏" e2e_clipboard_offers image/png

# ---- the options window: 选择框1 ("截图时隐藏本窗口") lies at 32, 8, 144 x 24
e2e_click_button "$wid" 设置
options=$(e2e_wait_window 选项设置)
e2e_click "$options" 60 20
expected=$'; kept\r\n[截图时声音]\r\n是否播放=假\r\n\r\n[截图时隐藏]\r\n是否隐藏本窗口=假\r\n'
settings_written() { cmp -s "$settings" <(printf '%s' "$expected"); }
e2e_wait_until 10 "$settings to hold 是否隐藏本窗口=假 after the click (it holds: $(cat -A "$settings" | tr '\n' ' '))" settings_written
[[ $(stat -c '%i %U %a' "$settings") == "$inode $user 644" ]] ||
    e2e_fail "$settings was not written in place with its owner and mode: $(stat -c '%i %U %a' "$settings"), was inode $inode"
no_message "a click in the options window"
e2e_close_window "$options" "the options window"

# ---- the editor, laid out around the 640 x 480 shot (window 612 x 524)
e2e_click_button "$wid" 编辑
editor=$(e2e_wait_window 编辑截图)
read -r _ _ ew eh <<<"$(e2e_frame_geometry "$editor")"
[[ "$ew x $eh" == "612 x 524" ]] || e2e_fail "the editor window is $ew x $eh, expected 612 x 524 around the shot"
[[ $(cat "$elsewhere/precious") == precious ]] ||
    e2e_fail "opening the editor wrote through the link temp.jpg into $elsewhere/precious"
[[ -L $folder/temp.jpg ]] || e2e_fail "temp.jpg is no longer the link"
no_message "编辑"
e2e_click "$editor" 544 21 # the finish button 超级按钮3 at 528, 5, 32 x 32
e2e_wait_until 10 "the editor to close after its finish button" e2e_not_window "$editor"
wid=$(e2e_wait_window "$E2E_TITLE")

[[ $(ls -A "$folder" | sort | tr '\n' ' ') == "$(printf '%s\n' "$E2E_EXE_NAME" temp.jpg 设置.ini | sort | tr '\n' ' ')" ]] ||
    e2e_fail "the program folder holds '$(ls -A "$folder" | tr '\n' ' ')'"

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
((E2E_RC == 0)) || e2e_fail "the program exited with code $E2E_RC after 退出, expected 0"

e2e_pass "as $user in a folder that takes no new file: the settings written in place, the scratch file's link left alone"
