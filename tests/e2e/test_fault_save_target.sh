#!/usr/bin/env bash
# A save whose target cannot take the file says so and leaves nothing behind, and the
# program goes on: the folder chosen in the dialog is removed before the dialog closes,
# and the name chosen ("pic.bmp", which becomes "pic.bmp.jpg") is a folder. A save to a
# good name then works.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 640x480

e2e_start_with_shot program
wid=$E2E_WID
dialog_open() { e2e_save_dialog_open; }
dialog_closed() { e2e_save_dialog_closed; }
message_only() { e2e_message_only; }

# type_name PATH: opens the save dialog and types PATH, leaving the dialog open.
type_name() {
    e2e_click_button "$wid" 保存
    e2e_wait_until 15 "the save dialog '保存截图'" dialog_open
    xdotool type --delay 5 "$1" || e2e_fail "xdotool could not type the file name"
}
# expect_message WHAT: a message box says the save failed; Return closes it.
expect_message() {
    e2e_wait_until 15 "a message after $1" message_only
    e2e_running "$E2E_PID" || e2e_fail "the program ended after $1"
    xdotool key Return # the message box has the focus
    e2e_wait_until 10 "the message box to close" e2e_no_dialog "$E2E_PID"
}

# ---- the folder goes away while the dialog is open
gone=$E2E_TMP/gone
mkdir -p "$gone"
type_name "$gone/shot"
rmdir "$gone"
xdotool key Return
expect_message "a save into a folder that was removed"
[[ ! -e $gone ]] || e2e_fail "the save made $gone again: $(ls -A "$gone" | tr '\n' ' ')"

# ---- the name is a folder's
target=$E2E_TMP/target
mkdir -p "$target/pic.bmp.jpg"
type_name "$target/pic.bmp"
xdotool key Return
expect_message "a save onto a folder"
[[ -d $target/pic.bmp.jpg && -z $(ls -A "$target/pic.bmp.jpg") ]] ||
    e2e_fail "the folder $target/pic.bmp.jpg was changed"
[[ $(ls -A "$target") == pic.bmp.jpg ]] ||
    e2e_fail "$target holds '$(ls -A "$target" | tr '\n' ' ')', expected the folder pic.bmp.jpg alone"

# ---- the program goes on: a good name works
type_name "$target/shot"
xdotool key Return
e2e_wait_until 15 "the file $target/shot.jpg" test -s "$target/shot.jpg"
e2e_wait_until 10 "the save dialog to close" dialog_closed
info=$("$IM_IDENTIFY" -format '%m %wx%h' "$target/shot.jpg" 2>&1) || e2e_fail "identify cannot read the saved file: $info"
[[ $info == "JPEG 640x480" ]] || e2e_fail "the saved file is '$info', expected 'JPEG 640x480'"
e2e_no_dialog "$E2E_PID" || e2e_fail "a message box showed after a good save"

e2e_click_button "$wid" 退出
e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
((E2E_RC == 0)) || e2e_fail "the program exited with code $E2E_RC after 退出, expected 0"

e2e_pass "a removed folder and a folder as the target: a message each, nothing left behind; the next save works"
