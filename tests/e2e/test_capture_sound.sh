#!/usr/bin/env bash
# The capture sound really plays: a capture with the sound on sends the bursts to the
# sound server, one with the sound switched off ("假") sends nothing. The test runs a sound
# server of its own with a silent output and records what is played on it.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

e2e_start_sound_server rate=22050 channels=1 format=u8

exe=$(e2e_make_program_folder sound)
folder=$(dirname "$exe")
e2e_start_program "$exe" sound XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" PULSE_SERVER="$PULSE_SERVER"
wid=$(e2e_wait_window "$E2E_TITLE")

# Everything the server plays is recorded as it comes (short latency and processing time,
# so nothing waits in the recorder's buffers); only the samples that stand more than 3
# steps away from silence (128) are kept: bytes 125 to 131 (octal 175 to 203) are
# silence, so the size of the file is the count of loud samples played so far.
loud=$E2E_TMP/loud-samples.raw
bash -c 'parec -d out.monitor --format=u8 --rate=22050 --channels=1 --raw \
    --latency-msec=10 --process-time-msec=10 | stdbuf -o0 tr -d "\175-\203" >"$1"' recorder "$loud" &
e2e_track_pid $!
e2e_wait_until 5 "the recorder to start" test -e "$loud"
loud_count() { stat -c %s "$loud"; }
more_than() { (($(loud_count) > $1)); }
sleep 1 # the recorder's stream settles

(($(loud_count) == 0)) || e2e_fail "$(loud_count) loud samples were played before any capture"
e2e_click_button "$wid" 全屏
e2e_poll 10 more_than 100 ||
    e2e_fail "a capture with the sound on played $(loud_count) loud samples, expected the bursts"
sleep 1 # the rest of the sound
played=$(loud_count)

printf '[截图时声音]\r\n是否播放=假\r\n' >"$folder/设置.ini"
e2e_click_button "$wid" 全屏
sleep 3
((played == $(loud_count))) ||
    e2e_fail "a capture with the sound off (假) played $(($(loud_count) - played)) loud samples"

e2e_pass "the capture sound reaches the sound server ($played loud samples); with 假 nothing plays"
