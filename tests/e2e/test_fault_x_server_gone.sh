#!/usr/bin/env bash
# The X server goes away while the program runs: the program ends by itself within a few
# seconds with exit code 1 (Qt ends a program whose display is gone that way), not by a
# signal and with no core dump, and the files it wrote before stay whole.
#
# Four cases, each on an X server of its own: a shutdown (SIGTERM) while the program
# idles after a capture and a click in the options window, owning the clipboard; a crash
# (SIGKILL) while the editor is open, its own loop running inside the main window's; a
# crash while the save dialog is open; and a crash while the capture sound plays on a
# sound server of the test's own.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

e2e_start_sound_server

# start CASE [SOUND]: a desktop and a program of its own in folder CASE, with a capture
# taken; the capture sound only when SOUND is given.
start() {
    e2e_start_desktop 640x480
    exe=$(e2e_make_program_folder "$1")
    folder=$(dirname "$exe")
    [[ -n ${2:-} ]] || e2e_no_capture_sound "$folder"
    (ulimit -c unlimited && cd "$E2E_TMP/cwd" && exec "$exe") >"$E2E_TMP/$1.log" 2>&1 &
    E2E_PID=$!
    e2e_track_pid "$E2E_PID"
    wid=$(e2e_wait_window "$E2E_TITLE")
    e2e_click_button "$wid" 全屏
    e2e_wait_until 15 "the clipboard to offer image/png after 全屏" e2e_clipboard_offers image/png
}

# x_server_goes SIGNAL CASE: ends the X server and checks how the program ends.
x_server_goes() {
    local signal=$1 case=$2 cores
    e2e_stop_xvfb "$signal"
    e2e_wait_exit "$E2E_PID" 10 "the program ($case), after its X server got SIG$signal,"
    ((E2E_RC == 1)) || e2e_fail "$case: the program ended with status $E2E_RC once the X server was gone, expected 1"
    cores=$(find "$E2E_TMP/cwd" "$folder" -name 'core*' | tr '\n' ' ')
    [[ -z $cores ]] || e2e_fail "$case: the program left core dumps: $cores"
    grep -q 'X11 connection broke' "$E2E_TMP/$case.log" ||
        e2e_fail "$case: the program ended without telling that its display was gone (log: $E2E_TMP/$case.log)"
    e2e_log "$case: the program ended with status $E2E_RC"
}

# only_files CASE FILE...: the program folder holds the executable and these files alone
# (a temporary file of a write cut off would show).
only_files() {
    local case=$1 expected actual
    shift
    expected=$(printf '%s\n' "$E2E_EXE_NAME" "$@" | sort)
    actual=$(ls -A "$folder" | sort)
    [[ $actual == "$expected" ]] ||
        e2e_fail "$case: the program folder holds '$(tr '\n' ' ' <<<"$actual")', expected '$(tr '\n' ' ' <<<"$expected")'"
}

# ---- idle, after a click in the options window
start idle
e2e_click_button "$wid" 设置
options=$(e2e_wait_window 选项设置)
e2e_click "$options" 60 20 # 选择框1 at 32, 8, 144 x 24: ticked with no item, writes "假"
settings_written() { grep -q '^是否隐藏本窗口=假' "$folder/设置.ini"; }
e2e_wait_until 10 "the options click to write 是否隐藏本窗口=假" settings_written
wmctrl -i -c "$options" || e2e_fail "wmctrl could not close the options window"
e2e_wait_until 10 "the options window to close" e2e_not_window "$options"
settings=$(cat "$folder/设置.ini")
x_server_goes TERM idle
[[ $(cat "$folder/设置.ini") == "$settings" ]] || e2e_fail "idle: the settings file changed as the program ended"
only_files idle 设置.ini

# ---- the editor open
start editor
e2e_click_button "$wid" 编辑
e2e_wait_window 编辑截图 >/dev/null
x_server_goes KILL editor
info=$("$IM_IDENTIFY" -format '%m %wx%h' "$folder/temp.jpg" 2>&1) || e2e_fail "editor: identify cannot read temp.jpg: $info"
[[ $info =~ ^BMP[23]?\ 640x480$ ]] || e2e_fail "editor: temp.jpg is '$info', expected the 640x480 shot as BMP"
only_files editor 设置.ini temp.jpg

# ---- the save dialog open
start save
dialog_open() { [[ -n $(e2e_find_windows 保存截图) ]]; }
e2e_click_button "$wid" 保存
e2e_wait_until 15 "the save dialog '保存截图'" dialog_open
x_server_goes KILL save
only_files save 设置.ini

# ---- the capture sound playing: the X server goes while the sound server has the
# stream of a second capture
start sound with-sound
playing() { [[ -n $(pactl list short sink-inputs 2>/dev/null) ]]; }
silent() { ! playing; }
e2e_wait_until 10 "the first capture's sound to end" silent
e2e_click_button "$wid" 全屏
e2e_wait_until 10 "the second capture's sound to play" playing
x_server_goes KILL sound
only_files sound

e2e_pass "a shutdown and three crashes of the X server: the program ended each time with status 1 at once, its files whole"
