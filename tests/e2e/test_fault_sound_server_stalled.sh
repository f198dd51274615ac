#!/usr/bin/env bash
# A sound server that stops answering never holds the program up. With the server
# stopped (SIGSTOP) for longer than the sound library's own time-outs, captures one
# after another still end at once: the clipboard serves each new shot, MainWindow,
# hidden for the shot, is shown again, a region overlay closes at the release. Once the
# server runs again, the next capture's sound plays whole, and none of the sounds asked
# for during the stall comes late.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800
e2e_start_sound_server rate=22050 channels=1 format=u8 norewinds=1

exe=$(e2e_make_program_folder stalled)
printf '[截图时隐藏]\r\n是否隐藏本窗口=真\r\n' >"$(dirname "$exe")/设置.ini"
e2e_start_program "$exe" stalled XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" PULSE_SERVER="$PULSE_SERVER"
wid=$(e2e_wait_window "$E2E_TITLE")

played=$E2E_TMP/played.raw
e2e_record_sound "$played"
whole=0 stray=0 longest=0
plays_reach() {
    read -r whole stray longest <<<"$(e2e_sound_plays "$played")"
    ((whole >= $1))
}
report() { echo "$whole whole sounds, $stray samples of sound outside them, longest run of the sound $longest samples"; }

# Well within what a capture takes on a loaded machine; a program waiting on the
# stopped server stays stuck for the whole stall, far longer.
prompt=5
shown() { [[ -n $(e2e_find_windows "$E2E_TITLE") ]]; }

# full_screen_capture WHAT: a capture through 全屏 that ends promptly: a new copy on the
# clipboard that serves its picture, and MainWindow shown again after hiding for the shot.
full_screen_capture() {
    stamp=$(e2e_clipboard_timestamp)
    e2e_click_button "$wid" 全屏
    e2e_poll "$prompt" e2e_clipboard_taken_since "$stamp" || e2e_fail "$1: no new copy on the clipboard within ${prompt}s"
    e2e_read_clipboard_png "$E2E_TMP/clipboard.png"
    e2e_poll "$prompt" shown || e2e_fail "$1: MainWindow is not shown again within ${prompt}s"
}

# region_capture WHAT: a drag over the overlay; the overlay closes and the clipboard
# serves the dragged area.
overlay_gone() { [[ -z $(e2e_find_windows 捕获指定区域) ]]; }
region_capture() {
    stamp=$(e2e_clipboard_timestamp)
    e2e_click_button "$wid" 区域
    e2e_wait_window 捕获指定区域 10 >/dev/null
    xdotool mousemove --sync 200 200 mousedown 1 mousemove --sync 300 260 mouseup 1
    e2e_poll "$prompt" overlay_gone || e2e_fail "$1: the region overlay is still up ${prompt}s after the release"
    e2e_poll "$prompt" e2e_clipboard_taken_since "$stamp" || e2e_fail "$1: no new copy on the clipboard within ${prompt}s"
    e2e_read_clipboard_png "$E2E_TMP/region.png"
    [[ $(e2e_image_size "$E2E_TMP/region.png") == 100x60 ]] ||
        e2e_fail "$1: the clipboard holds $(e2e_image_size "$E2E_TMP/region.png"), not the 100x60 dragged"
    e2e_poll "$prompt" shown || e2e_fail "$1: MainWindow is not shown again within ${prompt}s"
}

# The program has talked to the server before it stops.
full_screen_capture "before the stall"
e2e_poll 10 plays_reach 1 || e2e_fail "before the stall the server played $(report)"

kill -STOP "$E2E_SOUND_SERVER_PID"
e2e_log "sound server stopped"
# Past the 30 s after which the sound library gives up on a request of its own.
# Captures go on until 3 s before the end: a sound asked for in the last moment before
# the server runs again may still play, as one asked for just before the stall would.
stall_end=$(($(date +%s) + 35))
captures=0
while (($(date +%s) < stall_end - 3)); do
    captures=$((captures + 1))
    if ((captures % 5 == 2)); then
        region_capture "region capture $captures during the stall"
    else
        full_screen_capture "capture $captures during the stall"
    fi
done
while (($(date +%s) < stall_end)); do
    shown || e2e_fail "MainWindow is gone during the stall"
    sleep 0.2
done
kill -CONT "$E2E_SOUND_SERVER_PID"
e2e_log "sound server running again after $captures captures"

# Sounds of the stall that came late would reach the server before the sound of a
# capture made after it; with two of those in, the count is final.
full_screen_capture "the first capture after the stall"
e2e_poll 10 plays_reach 2 || e2e_fail "after the stall the server played $(report)"
full_screen_capture "the second capture after the stall"
e2e_poll 10 plays_reach 3 || e2e_fail "after the stall the server played $(report)"
((whole == 3 && stray == 0)) || e2e_fail "one capture before the stall and two after it played $(report)"

e2e_pass "$captures captures during a 35 s stall of the sound server each ended within ${prompt}s; after it: $(report)"
