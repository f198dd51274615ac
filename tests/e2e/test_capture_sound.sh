#!/usr/bin/env bash
# The capture sound plays whole: each capture with the sound on sends the sound server
# every sample of it, the click and the longer burst at their distance, and nothing
# else; a capture with the sound switched off ("假") sends nothing. The test runs a sound
# server of its own with a silent output that plays the sound's format unchanged, and
# compares what it played with the sound, sample for sample.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

e2e_start_sound_server rate=22050 channels=1 format=u8 norewinds=1

exe=$(e2e_make_program_folder sound)
folder=$(dirname "$exe")
e2e_start_program "$exe" sound XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" PULSE_SERVER="$PULSE_SERVER"
wid=$(e2e_wait_window "$E2E_TITLE")

played=$E2E_TMP/played.raw
e2e_record_sound "$played"
whole=0 stray=0 longest=0
read_plays() { read -r whole stray longest <<<"$(e2e_sound_plays "$played")"; }
plays_reach() {
    read_plays
    ((whole >= $1))
}
report() { echo "$whole whole sounds, $stray samples of sound outside them, longest run of the sound $longest samples"; }

# One capture at a time, so no two sounds overlap in the mix.
for n in 1 2 3; do
    e2e_click_button "$wid" 全屏
    e2e_poll 10 plays_reach "$n" || e2e_fail "after $n captures the server played $(report)"
done

# A capture with 假 plays nothing. Whatever it sent would reach the server before the
# sound of the next capture with the sound on, so once that one is in, the count is final.
printf '[截图时声音]\r\n是否播放=假\r\n' >"$folder/设置.ini"
stamp=$(e2e_clipboard_timestamp)
e2e_click_button "$wid" 全屏
e2e_wait_until 10 "the capture with the sound off to reach the clipboard" e2e_clipboard_taken_since "$stamp"
rm "$folder/设置.ini"
e2e_click_button "$wid" 全屏
e2e_poll 10 plays_reach 4 || e2e_fail "after the capture following the one with 假 the server played $(report)"
((whole == 4 && stray == 0)) ||
    e2e_fail "four captures with the sound on and one with 假 played $(report)"

e2e_pass "each capture with the sound on played the whole sound ($(report)); with 假 nothing plays"
