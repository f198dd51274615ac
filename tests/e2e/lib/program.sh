# shellcheck shell=bash
# End-to-end helpers: the program. Sourced by ../lib.sh.

# e2e_make_program_folder NAME: prints the path of a fresh copy of the executable in
# its own folder $E2E_TMP/NAME, with the test's executable file name.
e2e_make_program_folder() {
    local dir=$E2E_TMP/$1
    mkdir -p "$dir" || e2e_fail "cannot create program folder $dir"
    cp "$E2E_EXE" "$dir/$E2E_EXE_NAME" || e2e_fail "cannot copy $E2E_EXE to $dir"
    echo "$dir/$E2E_EXE_NAME"
}

# e2e_start_sound_server [SINK_OPTION...]: a PulseAudio server of the test's own whose
# only output is a silent sink named "out" (its monitor "out.monitor" records what is
# played); exports XDG_RUNTIME_DIR and PULSE_SERVER, which the program must be given.
e2e_start_sound_server() {
    local pulse=$E2E_TMP/pulse
    mkdir -p "$pulse/run"
    chmod 700 "$pulse/run"
    export XDG_RUNTIME_DIR=$pulse/run PULSE_SERVER=unix:$pulse/native
    HOME=$pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        -L "module-null-sink sink_name=out $*" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
        --log-target=file:"$pulse/server.log" >/dev/null 2>&1 &
    E2E_SOUND_SERVER_PID=$!
    e2e_track_pid $!
    _e2e_sound_server_up() { pactl info >/dev/null 2>&1; }
    e2e_wait_until 10 "the sound server to answer" _e2e_sound_server_up
}

# e2e_record_sound OUT: records everything the sound server plays, as raw 8-bit mono
# 22050 Hz samples (the capture sound's own format) appended to OUT. Start the server
# with `rate=22050 channels=1 format=u8 norewinds=1`: the sink then plays the sound
# unchanged, and without rewinds its monitor hands over every sample it played (with
# them, the start of a sound that joins a running sink can be missing from the monitor).
e2e_record_sound() {
    : >"$1"
    parec -d out.monitor --format=u8 --rate=22050 --channels=1 --raw \
        --latency-msec=10 --process-time-msec=10 >>"$1" &
    e2e_track_pid $!
}

# e2e_sound_plays RECORDING: "WHOLE STRAY LONGEST" for the capture sound in RECORDING
# (see tests/support/sound_plays.py).
e2e_sound_plays() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/../../support/sound_plays.py" "$1" \
        "$(dirname "${BASH_SOURCE[0]}")/../../../windows/capture_sound.wav"
}

# e2e_start_input_method: a session bus and an fcitx5 of the test's own, with pinyin as
# the input method that activation switches to; exports DBUS_SESSION_BUS_ADDRESS, which a
# program started with QT_IM_MODULE=fcitx then talks to.
e2e_start_input_method() {
    local home=$E2E_TMP/fcitx5
    mkdir -p "$home/config/fcitx5" "$home/data"
    printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' 'DefaultIM=pinyin' '' \
        '[Groups/0/Items/0]' 'Name=keyboard-us' 'Layout=' '' \
        '[Groups/0/Items/1]' 'Name=pinyin' 'Layout=' '' \
        '[GroupOrder]' '0=Default' >"$home/config/fcitx5/profile"
    # A bus that starts no service on demand: an fcitx5-remote asking too early must not
    # start a second fcitx5 with the user's own settings.
    printf '%s\n' '<busconfig><type>session</type>' \
        "<listen>unix:path=$E2E_TMP/session-bus</listen>" \
        '<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/>' \
        '<allow own="*"/></policy>' \
        '</busconfig>' >"$home/bus.conf"
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$E2E_TMP/session-bus
    dbus-daemon --config-file="$home/bus.conf" --nofork >"$E2E_TMP/dbus.log" 2>&1 &
    e2e_track_pid $!
    _e2e_bus_up() { [[ -S $E2E_TMP/session-bus ]]; }
    e2e_wait_until 10 "the session bus to listen" _e2e_bus_up
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        fcitx5 --disable=all --enable=dbus,dbusfrontend,xcb,keyboard,punctuation,pinyin \
        >"$E2E_TMP/fcitx5.log" 2>&1 &
    e2e_track_pid $!
    # fcitx5-remote prints the state once the controller answers on the bus.
    _e2e_fcitx_up() { [[ -n $(fcitx5-remote 2>/dev/null) ]]; }
    e2e_wait_until 20 "fcitx5 to answer on the session bus" _e2e_fcitx_up
}

# e2e_no_capture_sound FOLDER: a settings file in the program folder that turns the
# capture sound off, for tests about something else (the machine may have no sound server).
e2e_no_capture_sound() { printf '[截图时声音]\r\n是否播放=假\r\n' >"$1/设置.ini"; }

# e2e_start_program EXE [LOGNAME] [ENV=VALUE...]: starts EXE in the background from an
# unrelated working directory (the program must find its folder by itself); sets E2E_PID.
e2e_start_program() {
    local exe=$1 log=${2:-program}
    shift $(($# >= 2 ? 2 : 1))
    (cd "$E2E_TMP/cwd" && exec env "$@" "$exe") >"$E2E_TMP/$log.log" 2>&1 &
    E2E_PID=$!
    e2e_track_pid "$E2E_PID"
    e2e_log "started $exe as pid $E2E_PID (output: $E2E_TMP/$log.log)"
}

# e2e_start_program_as USER EXE [LOGNAME]: e2e_start_program with the program run as USER
# and USER's group (root writes through file modes, so permissions need another user).
e2e_start_program_as() {
    local user=$1 exe=$2 log=${3:-program} group
    group=$(id -g "$user") || e2e_fail "no user $user"
    (cd "$E2E_TMP/cwd" && exec setpriv --reuid="$user" --regid="$group" --clear-groups "$exe") \
        >"$E2E_TMP/$log.log" 2>&1 &
    E2E_PID=$!
    e2e_track_pid "$E2E_PID"
    e2e_log "started $exe as $user, pid $E2E_PID (output: $E2E_TMP/$log.log)"
}

# e2e_start_with_shot NAME [ENV=VALUE...]: the program started from a fresh folder
# $E2E_TMP/NAME (capture sound off) and a full-screen shot taken; sets E2E_PID and E2E_WID.
e2e_start_with_shot() {
    local exe
    exe=$(e2e_make_program_folder "$1")
    e2e_no_capture_sound "$(dirname "$exe")"
    e2e_start_program "$exe" "$@"
    E2E_WID=$(e2e_wait_window "$E2E_TITLE")
    e2e_click_button "$E2E_WID" 全屏
    e2e_wait_until 15 "the clipboard to offer image/png after 全屏" e2e_clipboard_offers image/png
}

# e2e_wait_exit PID SECONDS [WHAT]: waits for PID (a child of this shell) to end; sets E2E_RC.
e2e_wait_exit() {
    local pid=$1 secs=$2 what=${3:-process $1}
    e2e_poll "$secs" e2e_not_running "$pid" || e2e_fail "$what is still running after ${secs}s"
    E2E_RC=0
    wait "$pid" || E2E_RC=$?
}
