#!/usr/bin/env bash
# The capture sound really plays: a capture with the sound on sends the bursts to the
# sound server, one with the sound switched off ("假") sends nothing. The test runs a sound
# server of its own whose output is a pipe, and reads what is played from it.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

pulse=$E2E_TMP/pulse
mkdir -p "$pulse/run"
chmod 700 "$pulse/run"
export XDG_RUNTIME_DIR=$pulse/run PULSE_SERVER=unix:$pulse/native
HOME=$pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-pipe-sink file=$pulse/played.fifo format=u8 rate=22050 channels=1 sink_name=out" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
    --log-target=file:"$pulse/server.log" >/dev/null 2>&1 &
e2e_track_pid $!
e2e_wait_until 10 "the sound server to answer" pactl info
e2e_wait_until 5 "the sound server's output pipe" test -p "$pulse/played.fifo"

# Reads what the server plays around the steps; prints how many 8-bit samples stand more
# than 3 steps away from silence (128). A pipe output is not paced by a sound card, so what
# is played shows up in it a little later than it is sent: the reading goes on a while.
loud_samples_during() {
    local played=$E2E_TMP/played-$1.raw
    shift
    cat "$pulse/played.fifo" >"$played" &
    local reader=$!
    e2e_track_pid "$reader"
    sleep 1
    "$@"
    sleep 3
    kill "$reader"
    wait "$reader" 2>/dev/null || true
    # Bytes 125 to 131 (octal 175 to 203) are silence; what is left is sound.
    tr -d '\175-\203' <"$played" | wc -c
    rm -f "$played"
}

exe=$(e2e_make_program_folder sound)
folder=$(dirname "$exe")
e2e_start_program "$exe" sound XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" PULSE_SERVER="$PULSE_SERVER"
wid=$(e2e_wait_window "$E2E_TITLE")

loud=$(loud_samples_during on e2e_click_button "$wid" 全屏)
((loud > 100)) || e2e_fail "a capture with the sound on played $loud loud samples, expected the bursts"

printf '[截图时声音]\r\n是否播放=假\r\n' >"$folder/设置.ini"
quiet=$(loud_samples_during off e2e_click_button "$wid" 全屏)
((quiet == 0)) || e2e_fail "a capture with the sound off (假) played $quiet loud samples"

e2e_pass "the capture sound reaches the sound server ($loud loud samples); with 假 nothing plays"
