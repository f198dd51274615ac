# shellcheck shell=bash disable=SC2034  # the settings below are read by the tests
# Helpers for the end-to-end tests: a private Xvfb + openbox per test, a private
# copy of the program folder, input through xdotool, clipboard through xclip and
# picture checks through ImageMagick.
#
# Usage in a test:   source "$(dirname "$0")/lib.sh"; e2e_init "$1"
# Helpers that return a value print it; call them as a plain assignment
# (`wid=$(e2e_wait_window ...)`, never `local wid=$(...)`) so a failure stops the test.

set -euo pipefail
shopt -s inherit_errexit

E2E_TITLE='览影截图工具V5.0'
E2E_OUTER_W=537
E2E_OUTER_H=432
E2E_BACKDROP='8080FF'

# Client-area rectangles "left top width height" of the main window's controls.
declare -A E2E_BUTTON=(
    [窗口]='9 16 32 48'   [全屏]='53 16 32 48'  [区域]='97 16 32 48'
    [放大]='141 16 32 48' [编辑]='185 16 32 48' [清除]='229 16 32 48'
    [保存]='273 16 32 48' [打印]='322 16 32 48'
    [设置]='471 72 52 48' [关于]='471 252 52 48' [退出]='471 343 52 48'
)
E2E_CAPTIONS=(窗口 全屏 区域 放大 编辑 清除 保存 打印 设置 关于 退出)
E2E_PREVIEW='8 72 456 320'

# Trusted ImageMagick tools: /usr/local/bin/convert may shadow the real one.
IM_CONVERT=/usr/bin/convert
IM_COMPARE=/usr/bin/compare
IM_IDENTIFY=/usr/bin/identify
IM_IMPORT=/usr/bin/import
IM_DISPLAY=/usr/bin/display

E2E_PIDS=()          # everything this test started, killed in reverse order on exit
E2E_MOUNTS=()        # mount points this test made, unmounted after those processes
E2E_REMOVE=()        # paths outside the temp dir that this test made, removed last

e2e_log() { printf '[%s %s] %s\n' "${E2E_NAME:-e2e}" "$(date +%T.%3N)" "$*" >&2; }

e2e_fail() {
    printf 'FAIL [%s]: %s\n' "${E2E_NAME:-e2e}" "$*" >&2
    exit 1
}

e2e_pass() { printf 'PASS [%s]: %s\n' "${E2E_NAME:-e2e}" "$*"; }

# ctest counts a test that exits with this code as skipped (tests/e2e/CMakeLists.txt).
E2E_SKIPPED=77
e2e_skip() {
    printf 'SKIP [%s]: %s\n' "${E2E_NAME:-e2e}" "$*"
    exit "$E2E_SKIPPED"
}

# e2e_init EXECUTABLE: checks tools, makes the test's temp dir, installs the clean-up trap.
e2e_init() {
    E2E_NAME=$(basename "${0%.sh}")
    E2E_EXE=${1:-}
    [[ -n $E2E_EXE ]] || e2e_fail "usage: $0 PATH_TO_lanying"
    [[ -f $E2E_EXE && -x $E2E_EXE ]] || e2e_fail "program '$E2E_EXE' does not exist or is not executable"
    E2E_EXE=$(readlink -f "$E2E_EXE")

    local tool
    for tool in Xvfb openbox xdotool xprop xdpyinfo xwininfo xclip wmctrl fc-list timeout \
        "$IM_CONVERT" "$IM_COMPARE" "$IM_IDENTIFY" "$IM_IMPORT" "$IM_DISPLAY"; do
        command -v "$tool" >/dev/null || e2e_fail "required tool '$tool' is missing (run scripts/setup.sh)"
    done

    # Under ctest, E2E_ARTIFACTS keeps the latest run of each test in the build tree
    # (ctest never runs one test twice at once); run by hand, a fresh temp dir is used.
    if [[ -n ${E2E_ARTIFACTS:-} ]]; then
        E2E_TMP=$E2E_ARTIFACTS/$E2E_NAME
        _e2e_unmount_below "$E2E_TMP" # left by an earlier run that was killed
        rm -rf -- "$E2E_TMP"
        mkdir -p -- "$E2E_TMP" || e2e_fail "cannot create $E2E_TMP"
    else
        E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/lanying-e2e-$E2E_NAME.XXXXXX")
    fi
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # A name of our own for the program copies: the program lets only one process of
    # its executable's name run, and ctest runs e2e tests in parallel. 14 characters
    # stay inside the 15 that /proc/PID/comm keeps.
    local suffix
    suffix=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    E2E_EXE_NAME="lanying-$suffix"

    mkdir -m 700 "$E2E_TMP/runtime"
    mkdir "$E2E_TMP/cwd"
    export XDG_RUNTIME_DIR=$E2E_TMP/runtime
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
    e2e_log "temp dir $E2E_TMP"
}

e2e_cleanup() {
    local rc=$? i pid
    trap - EXIT
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        if e2e_running "$pid"; then
            kill -TERM "$pid" 2>/dev/null || true
            e2e_poll 3 e2e_not_running "$pid" || kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    for ((i = ${#E2E_MOUNTS[@]} - 1; i >= 0; i--)); do
        umount "${E2E_MOUNTS[i]}" 2>/dev/null || umount -l "${E2E_MOUNTS[i]}" 2>/dev/null ||
            e2e_log "could not unmount ${E2E_MOUNTS[i]}"
    done
    for i in "${E2E_REMOVE[@]}"; do
        rm -rf -- "$i"
    done
    # The executable copies are the bulk of the folder; screenshots and logs stay.
    rm -f -- "$E2E_TMP"/*/"$E2E_EXE_NAME"
    if ((rc == 0)); then
        e2e_log "passed; artefacts in $E2E_TMP"
    elif ((rc == E2E_SKIPPED)); then
        e2e_log "skipped"
    else
        e2e_log "failed (exit $rc); artefacts and logs in $E2E_TMP"
        local log
        for log in "$E2E_TMP"/*.log; do
            [[ -s $log ]] || continue
            echo "----- $log (last 20 lines)" >&2
            tail -n 20 "$log" >&2
        done
    fi
    exit "$rc"
}

e2e_track_pid() { E2E_PIDS+=("$1"); }

# True while PID exists and is not a zombie.
e2e_running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != Z ]]
}
e2e_not_running() { ! e2e_running "$1"; }

# e2e_poll SECONDS CMD...: runs CMD until it succeeds; returns 1 if the deadline passes first.
e2e_poll() {
    local secs=$1
    shift
    local deadline=$(($(date +%s%N) + secs * 1000000000))
    while :; do
        if "$@"; then return 0; fi
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.05
    done
}

# e2e_wait_until SECONDS DESCRIPTION CMD...: like e2e_poll, but fails the test on timeout.
e2e_wait_until() {
    local secs=$1 what=$2
    shift 2
    e2e_poll "$secs" "$@" || e2e_fail "timed out after ${secs}s waiting for: $what"
}

# ---------------------------------------------------------------- X server

_e2e_xvfb_ready() { # PID N
    e2e_running "$1" || return 0 # dead: stop waiting, caller checks
    DISPLAY=:$2 xdpyinfo >/dev/null 2>&1
}

# e2e_start_xvfb [WxH] [DEPTH]: starts Xvfb on a free display number and exports DISPLAY.
e2e_start_xvfb() {
    local size=${1:-1280x800} depth=${2:-24} n pid lockpid attempt
    for attempt in $(seq 1 40); do
        n=$((100 + (RANDOM + attempt * 97) % 800))
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 "${size}x$depth" -noreset -nolisten tcp >"$E2E_TMP/xvfb-$n.log" 2>&1 &
        pid=$!
        e2e_poll 15 _e2e_xvfb_ready "$pid" "$n" || {
            kill -KILL "$pid" 2>/dev/null || true
            e2e_fail "Xvfb :$n did not answer xdpyinfo within 15s (log: $E2E_TMP/xvfb-$n.log)"
        }
        # Another test may have raced us to the same number: the lock file names the winner.
        lockpid=$(tr -dc '0-9' <"/tmp/.X$n-lock" 2>/dev/null || true)
        if e2e_running "$pid" && [[ $lockpid == "$pid" ]]; then
            e2e_track_pid "$pid"
            export DISPLAY=:$n
            E2E_XVFB_PID=$pid
            e2e_log "Xvfb $DISPLAY ${size}x$depth pid $pid"
            return 0
        fi
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    e2e_fail "could not start Xvfb on any free display number (last log: $E2E_TMP/xvfb-$n.log)"
}

_e2e_wm_ready() {
    e2e_running "$1" || return 0
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}

# e2e_start_openbox: starts openbox on $DISPLAY and waits until it manages windows.
e2e_start_openbox() {
    mkdir -p "$E2E_TMP/openbox-config" "$E2E_TMP/openbox-cache"
    XDG_CONFIG_HOME=$E2E_TMP/openbox-config XDG_CACHE_HOME=$E2E_TMP/openbox-cache \
        openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    local pid=$!
    e2e_track_pid "$pid"
    e2e_poll 15 _e2e_wm_ready "$pid" || e2e_fail "openbox did not set _NET_SUPPORTING_WM_CHECK within 15s"
    e2e_running "$pid" || e2e_fail "openbox exited during start-up (log: $E2E_TMP/openbox.log)"
    E2E_WM_PID=$pid
    e2e_log "openbox pid $pid"
}

# e2e_stop_xvfb SIGNAL: ends the X server of $DISPLAY with SIGNAL, as a crash (KILL) or a
# shutdown (TERM) would, and removes the lock and socket that a killed server leaves.
e2e_stop_xvfb() {
    kill "-$1" "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "cannot send SIG$1 to Xvfb $DISPLAY"
    e2e_poll 10 e2e_not_running "$E2E_XVFB_PID" || e2e_fail "Xvfb $DISPLAY is still running 10s after SIG$1"
    wait "$E2E_XVFB_PID" 2>/dev/null || true
    local n=${DISPLAY#:} lockpid
    lockpid=$(tr -dc '0-9' 2>/dev/null <"/tmp/.X$n-lock" || true)
    # Only while the lock still names our server: another test may have the number now.
    if [[ $lockpid == "$E2E_XVFB_PID" ]]; then
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    fi
}

# e2e_start_desktop [WxH] [DEPTH]: Xvfb plus openbox.
e2e_start_desktop() {
    e2e_start_xvfb "${1:-1280x800}" "${2:-24}"
    e2e_start_openbox
}

# ---------------------------------------------------------------- the program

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
    python3 "$(dirname "${BASH_SOURCE[0]}")/../support/sound_plays.py" "$1" \
        "$(dirname "${BASH_SOURCE[0]}")/../../windows/capture_sound.wav"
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

# ---------------------------------------------------------------- windows

# e2e_start_test_window TITLE X Y W H: the foreign test client (tests/e2e/test_window.cpp)
# with that title, place and size; sets E2E_TEST_WINDOW_ID once it is shown.
e2e_start_test_window() {
    [[ -n ${E2E_TEST_WINDOW:-} && -x ${E2E_TEST_WINDOW:-} ]] ||
        e2e_fail "E2E_TEST_WINDOW must name the test client (built as e2e_test_window)"
    "$E2E_TEST_WINDOW" "$@" >"$E2E_TMP/test-window-$1.log" 2>&1 &
    e2e_track_pid $!
    E2E_TEST_WINDOW_ID=$(e2e_wait_window "$1")
}

# shellcheck disable=SC2016 # a sed bracket expression, not an expansion
e2e_regex_escape() { printf '%s' "$1" | sed 's/[][\.*^$(){}?+|/]/\\&/g'; }

# e2e_find_windows TITLE: ids (decimal) of visible windows whose title is exactly TITLE.
e2e_find_windows() {
    xdotool search --onlyvisible --name "^$(e2e_regex_escape "$1")\$" 2>/dev/null || true
}

# e2e_wait_window TITLE [SECONDS]: waits for a visible window titled exactly TITLE, prints its id.
e2e_wait_window() {
    local title=$1 secs=${2:-20} ids
    ids=$(timeout "$secs" xdotool search --sync --onlyvisible --name "^$(e2e_regex_escape "$title")\$" 2>/dev/null) ||
        e2e_fail "no visible window titled '$title' appeared within ${secs}s"
    if (($(wc -l <<<"$ids") > 1)); then
        e2e_fail "more than one visible window titled '$title': $(tr '\n' ' ' <<<"$ids")"
    fi
    echo "$ids"
}

_e2e_xwininfo_field() { # OUTPUT FIELD
    sed -n "s/^ *$2: *\(-\{0,1\}[0-9x][0-9a-fx]*\).*/\1/p" <<<"$1" | head -n 1
}

# e2e_client_geometry WID: prints "X Y W H": the client area on the screen.
e2e_client_geometry() {
    local info
    info=$(xwininfo -id "$1" 2>&1) || e2e_fail "xwininfo -id $1 failed: $info"
    echo "$(_e2e_xwininfo_field "$info" 'Absolute upper-left X') $(_e2e_xwininfo_field "$info" 'Absolute upper-left Y')" \
        "$(_e2e_xwininfo_field "$info" Width) $(_e2e_xwininfo_field "$info" Height)"
}

# e2e_frame_window WID: prints the id of the top-level ancestor of WID (the window
# manager's frame, or WID itself when unmanaged).
e2e_frame_window() {
    local w=$1 info root parent
    while :; do
        info=$(xwininfo -children -id "$w" 2>&1) || e2e_fail "xwininfo -children -id $w failed: $info"
        root=$(sed -n 's/^ *Root window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
        parent=$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
        [[ -n $root && -n $parent ]] || e2e_fail "cannot read the parent of window $w"
        if ((parent == root)); then
            echo "$w"
            return 0
        fi
        w=$parent
    done
}

# e2e_frame_geometry WID: prints "X Y W H" of the outer frame (border included).
e2e_frame_geometry() {
    local frame info bw w h
    frame=$(e2e_frame_window "$1")
    info=$(xwininfo -id "$frame" 2>&1) || e2e_fail "xwininfo -id $frame failed: $info"
    bw=$(_e2e_xwininfo_field "$info" 'Border width')
    w=$(_e2e_xwininfo_field "$info" Width)
    h=$(_e2e_xwininfo_field "$info" Height)
    echo "$(_e2e_xwininfo_field "$info" 'Absolute upper-left X') $(_e2e_xwininfo_field "$info" 'Absolute upper-left Y')" \
        "$((w + 2 * bw)) $((h + 2 * bw))"
}

e2e_window_exists() { xwininfo -id "$1" >/dev/null 2>&1; }
e2e_not_window() { ! e2e_window_exists "$1"; }

# e2e_close_window WID WHAT: closes window WID as its close button would, and waits until
# it is gone.
e2e_close_window() {
    wmctrl -i -c "$1" || e2e_fail "wmctrl could not close $2"
    e2e_wait_until 10 "$2 to close" e2e_not_window "$1"
}

# e2e_click WID X Y: left click at client coordinates X,Y of window WID.
e2e_click() {
    local wid=$1 x=$2 y=$3
    xdotool windowraise "$wid" >/dev/null 2>&1 || true
    # A move onto the point where the pointer already is reports no motion, so --sync
    # would wait for ever: step off it first.
    xdotool mousemove --window "$wid" $((x + 1)) $((y + 1)) >/dev/null 2>&1 || true
    timeout 10 xdotool mousemove --window "$wid" --sync "$x" "$y" ||
        e2e_fail "could not move the pointer to $x,$y in window $wid"
    xdotool click 1 || e2e_fail "xdotool click failed at $x,$y in window $wid"
}

# e2e_click_button WID CAPTION: clicks the middle of the main window's button CAPTION.
e2e_click_button() {
    local rect=${E2E_BUTTON[$2]:-}
    [[ -n $rect ]] || e2e_fail "unknown button '$2'"
    local l t w h
    read -r l t w h <<<"$rect"
    e2e_log "click '$2' at client $((l + w / 2)),$((t + h / 2))"
    e2e_click "$1" $((l + w / 2)) $((t + h / 2))
}

# ---------------------------------------------------------------- clipboard

e2e_clipboard_targets() { timeout 5 xclip -selection clipboard -t TARGETS -o 2>/dev/null || true; }

# e2e_clipboard_timestamp: when the clipboard's owner took it (as bytes in hex), empty
# when nobody answers; a new value means a new copy to the clipboard.
e2e_clipboard_timestamp() {
    timeout 2 xclip -selection clipboard -t TIMESTAMP -o 2>/dev/null | od -An -tx1 | tr -d ' \n' || true
}

# e2e_clipboard_taken_since STAMP: true once an owner answers with a timestamp other than STAMP.
e2e_clipboard_taken_since() {
    local now
    now=$(e2e_clipboard_timestamp)
    [[ -n $now && $now != "$1" ]]
}

e2e_clipboard_offers() { e2e_clipboard_targets | grep -qx "$1"; }

# e2e_read_clipboard_png OUT: writes the clipboard's image/png to OUT and checks it is a PNG.
e2e_read_clipboard_png() {
    local out=$1
    timeout 15 xclip -selection clipboard -t image/png -o >"$out" 2>"$E2E_TMP/xclip.log" ||
        e2e_fail "xclip could not read image/png from the clipboard: $(cat "$E2E_TMP/xclip.log")"
    [[ $(head -c 8 "$out" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
        e2e_fail "clipboard image/png data is not a PNG file ($(wc -c <"$out") bytes, see $out)"
}

# e2e_selection_owner SELECTION: the window owning an X11 selection (decimal), 0 for none.
e2e_selection_owner() {
    [[ -x ${E2E_SELECTION_OWNER:-} ]] || e2e_fail "E2E_SELECTION_OWNER does not name the selection_owner helper"
    "$E2E_SELECTION_OWNER" "$1" || e2e_fail "cannot ask for the owner of $1"
}
_e2e_selection_owned() { (($(e2e_selection_owner "$1") != 0)); }

# e2e_manager_env: a home, configuration and session bus of the test's own for a
# clipboard manager, exported, so the user's own history and settings stay untouched.
e2e_manager_env() {
    export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config \
        XDG_DATA_HOME=$E2E_TMP/home/.local/share XDG_CACHE_HOME=$E2E_TMP/home/.cache
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    local bus
    bus=$(dbus-launch --sh-syntax) || e2e_fail "dbus-launch could not start a session bus"
    eval "$bus"
    e2e_track_pid "$DBUS_SESSION_BUS_PID"
}

# e2e_start_clipman: xfce4-clipman on $DISPLAY, once it owns CLIPBOARD_MANAGER.
e2e_start_clipman() {
    e2e_manager_env
    xfce4-clipman >"$E2E_TMP/clipman.log" 2>&1 &
    e2e_track_pid $!
    e2e_wait_until 15 "xfce4-clipman to own CLIPBOARD_MANAGER" _e2e_selection_owned CLIPBOARD_MANAGER
}

# e2e_start_copyq: the CopyQ server on $DISPLAY, once it watches the clipboard.
e2e_start_copyq() {
    e2e_manager_env
    copyq >"$E2E_TMP/copyq.log" 2>&1 &
    e2e_track_pid $!
    _e2e_copyq_monitoring() { [[ $(timeout 5 copyq monitoring 2>/dev/null) == true ]]; }
    e2e_wait_until 20 "CopyQ to watch the clipboard" _e2e_copyq_monitoring
}

# e2e_plasma_background WxH SEED: a photo-like picture of its own on the root window.
e2e_plasma_background() {
    "$IM_CONVERT" -size "$1" -seed "$2" plasma:fractal -depth 8 "PNG24:$E2E_TMP/plasma-$2.png" ||
        e2e_fail "cannot make the screen pattern"
    # display(1) exits 1 once it has set the root background.
    timeout 60 "$IM_DISPLAY" -window root "$E2E_TMP/plasma-$2.png" || true
}

# ---------------------------------------------------------------- pictures

# e2e_show_pattern WxH SEED OUT: a non-repeating plasma picture (so that a shifted, scaled
# or colour-swapped copy cannot match by chance) written to OUT and shown as the desktop.
e2e_show_pattern() {
    "$IM_CONVERT" -size "$1" -seed "$2" plasma:fractal -depth 8 "PNG24:$3" ||
        e2e_fail "cannot make the screen pattern"
    # display(1) exits 1 after setting the root background.
    timeout 20 "$IM_DISPLAY" -window root "$3" || true
}

# e2e_red_frame_around SHOT X Y W H: the screen dump SHOT shows the window pick's 4 px red
# frame just outside the rectangle, on each side, at its outer and inner edge.
e2e_red_frame_around() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 p
    for p in "$((x - 4)) $((y + h / 2))" "$((x - 1)) $((y + h / 3))" "$((x + w)) $((y + h / 2))" \
        "$((x + w + 3)) $((y + h / 3))" "$((x + w / 2)) $((y - 4))" "$((x + w / 3)) $((y - 1))" \
        "$((x + w / 2)) $((y + h))" "$((x + w / 3)) $((y + h + 3))"; do
        # shellcheck disable=SC2086
        [[ $(e2e_pixel "$shot" $p) == FF0000 ]] || return 1
    done
}

# e2e_screen_dump OUT: the whole screen as a PNG.
e2e_screen_dump() {
    "$IM_IMPORT" -window root "$1" 2>"$E2E_TMP/import.log" ||
        e2e_fail "import -window root failed: $(cat "$E2E_TMP/import.log")"
}

e2e_image_size() { # FILE -> WxH
    "$IM_IDENTIFY" -format '%wx%h' "$1" || e2e_fail "identify cannot read $1"
}

# e2e_crop IN X Y W H OUT
e2e_crop() {
    "$IM_CONVERT" "$1" -crop "${4}x${5}+${2}+${3}" +repage "$6" ||
        e2e_fail "cannot crop $1 to ${4}x${5}+${2}+${3}"
}

# e2e_pixel FILE X Y: the colour at X,Y as RRGGBB.
e2e_pixel() {
    local v
    v=$("$IM_CONVERT" "$1" -alpha off -format "%[hex:u.p{$2,$3}]" info:) ||
        e2e_fail "cannot read pixel $2,$3 of $1"
    echo "${v:0:6}"
}

# e2e_compare_ae A B [FUZZ]: prints how many pixels differ (sizes must match).
e2e_compare_ae() {
    local out rc=0 args=(-metric AE)
    [[ -n ${3:-} ]] && args+=(-fuzz "$3")
    out=$("$IM_COMPARE" "${args[@]}" "$1" "$2" null: 2>&1) || rc=$?
    ((rc <= 1)) || e2e_fail "compare $1 $2 failed: $out"
    # The metric is the last line; ImageMagick may warn before it.
    tail -n 1 <<<"$out" | awk '{ printf "%d\n", $1 }'
}

# e2e_image_stat FILE FORMAT: an ImageMagick -format value of FILE, e.g. '%[fx:maxima]' or '%k'.
e2e_image_stat() {
    "$IM_CONVERT" "$1" -format "$2" info: || e2e_fail "cannot read $2 of $1"
}

# e2e_paint_rect IN X Y W H OUT: IN with the rectangle painted black (to leave it out of a comparison).
e2e_paint_rect() {
    "$IM_CONVERT" "$1" -fill black -draw "rectangle $2,$3 $(($2 + $4 - 1)),$(($3 + $5 - 1))" "$6" ||
        e2e_fail "cannot mask $1"
}

# e2e_shoot_window WID OUT: screenshot cropped to the client area of WID.
e2e_shoot_window() {
    local x y w h
    read -r x y w h <<<"$(e2e_client_geometry "$1")"
    e2e_screen_dump "$E2E_TMP/.screen.png"
    e2e_crop "$E2E_TMP/.screen.png" "$x" "$y" "$w" "$h" "$2"
    rm -f "$E2E_TMP/.screen.png"
}

# ---------------------------------------------------------------- faults

# Mount points at or below DIR, deepest first.
_e2e_mounts_below() {
    awk -v d="$1" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}
_e2e_unmount_below() {
    local m
    for m in $(_e2e_mounts_below "$1"); do
        umount -l "$m" 2>/dev/null || true
    done
}

# e2e_make_read_only DIR: DIR becomes read-only for every process, root included (root
# writes through file modes, so a read-only bind mount of DIR onto itself does it).
e2e_make_read_only() {
    local dir=$1
    ((EUID == 0)) || e2e_skip "a read-only bind mount needs root"
    mount --bind "$dir" "$dir" 2>"$E2E_TMP/mount.log" ||
        e2e_skip "cannot bind-mount here: $(cat "$E2E_TMP/mount.log")"
    E2E_MOUNTS+=("$dir")
    mount -o remount,bind,ro "$dir" 2>"$E2E_TMP/mount.log" ||
        e2e_fail "cannot make the bind mount of $dir read-only: $(cat "$E2E_TMP/mount.log")"
    if touch "$dir/.probe" 2>/dev/null; then
        rm -f "$dir/.probe"
        e2e_fail "$dir is still writable after the read-only mount"
    fi
}

# e2e_mount_small_disk DIR SIZE: a tmpfs of SIZE (e.g. 1m) on DIR, which must be empty.
e2e_mount_small_disk() {
    local dir=$1 size=$2
    ((EUID == 0)) || e2e_skip "mounting a tmpfs needs root"
    mkdir -p "$dir"
    mount -t tmpfs -o "size=$size,mode=755" tmpfs "$dir" 2>"$E2E_TMP/mount.log" ||
        e2e_skip "cannot mount a tmpfs here: $(cat "$E2E_TMP/mount.log")"
    E2E_MOUNTS+=("$dir")
}

# e2e_fill_disk DIR: fills the file system of DIR with the file DIR/filler, then checks
# that not even one byte more can be written there.
e2e_fill_disk() {
    local dir=$1
    dd if=/dev/zero of="$dir/filler" bs=4k 2>/dev/null || true
    if printf x 2>/dev/null >"$dir/.probe"; then
        rm -f "$dir/.probe"
        e2e_fail "the file system of $dir still takes writes after filling it"
    fi
    rm -f "$dir/.probe"
}

# e2e_dialogs PID: ids of the visible dialog windows (message boxes, the file and colour
# dialogs) of process PID. The program's own windows are normal windows, but for the
# options window: a transient of the main window, it is a dialog to the window manager.
e2e_dialogs() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == 选项设置 ]] && continue
        if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
            echo "$id"
        fi
    done
    return 0
}
e2e_no_dialog() { [[ -z $(e2e_dialogs "$1") ]]; }
e2e_has_dialog() { [[ -n $(e2e_dialogs "$1") ]]; }

# The save dialog '保存截图' of the program E2E_PID, and a message box left after it.
e2e_save_dialog_open() { [[ -n $(e2e_find_windows 保存截图) ]]; }
e2e_save_dialog_closed() { [[ -z $(e2e_find_windows 保存截图) ]]; }
e2e_message_only() { e2e_save_dialog_closed && e2e_has_dialog "$E2E_PID"; }

# e2e_managed_windows PID: ids of the visible windows of process PID that the window
# manager manages, bottom to top (tooltips, popups and overlays are not among them).
e2e_managed_windows() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//; s/,/ /g'); do
        xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" || continue
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && printf '%d\n' "$id"
    done
    return 0
}

# e2e_folder_state DIR: every file below DIR with its checksum, for comparing before
# and after (a half-written file or a stray temporary file shows as a difference).
e2e_folder_state() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}

# e2e_write_cups_config DIR SERVER_BIN: the configuration of a CUPS scheduler of the
# test's own in DIR (cupsd.conf and cups-files.conf: socket DIR/cups.sock, spool, state
# and logs below DIR, open to every local client), its filters and backends in SERVER_BIN.
e2e_write_cups_config() {
    local cups=$1 bin=$2
    mkdir -p "$cups/root" "$cups/spool/tmp" "$cups/state" "$cups/cache" "$cups/log"
    cat >"$cups/cupsd.conf" <<CONF
Listen $cups/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups/root
RequestRoot $cups/spool
TempDir $cups/spool/tmp
StateDir $cups/state
CacheDir $cups/cache
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
ServerBin $bin
DataDir /usr/share/cups
CONF
}

# e2e_make_cups_folder: the folder $E2E_CUPS of a CUPS scheduler of the test's own, and
# its socket exported as CUPS_SERVER, which the program must be given; e2e_start_cups
# then starts the scheduler. The machine's printers and services are left alone.
e2e_make_cups_folder() {
    [[ -z ${E2E_CUPS:-} ]] || return 0
    local tool
    for tool in cupsd lpadmin lpstat pdfinfo pdftoppm; do
        command -v "$tool" >/dev/null || e2e_fail "required tool '$tool' is missing (run scripts/setup.sh)"
    done
    # Filters and backends run as the user lp, so the folder may not lie in the test's
    # private temp dir.
    E2E_CUPS=$(mktemp -d /tmp/lanying-cups.XXXXXX) || e2e_fail "cannot make the CUPS folder"
    E2E_REMOVE+=("$E2E_CUPS")
    chmod 755 "$E2E_CUPS"
    export CUPS_SERVER=$E2E_CUPS/cups.sock
}

# e2e_start_cups SERVER_BIN: the scheduler of e2e_make_cups_folder, its filters and
# backends in SERVER_BIN, once it answers on $CUPS_SERVER.
e2e_start_cups() {
    e2e_make_cups_folder
    e2e_write_cups_config "$E2E_CUPS" "$1"
    cupsd -f -c "$E2E_CUPS/cupsd.conf" -s "$E2E_CUPS/cups-files.conf" >"$E2E_TMP/cupsd.log" 2>&1 &
    e2e_track_pid $!
    _e2e_scheduler_up() { lpstat -r 2>/dev/null | grep -q 'is running'; }
    e2e_wait_until 15 "the CUPS scheduler on $CUPS_SERVER (log: $E2E_CUPS/log/error_log)" _e2e_scheduler_up
}

# e2e_start_print_server: a CUPS scheduler of the test's own whose default queue keeps
# each job as a file $E2E_PRINT_OUT/job-N.pdf: Qt hands CUPS a PDF, and the raw queue
# passes it on as it is.
e2e_start_print_server() {
    local d
    e2e_make_cups_folder
    local cups=$E2E_CUPS
    mkdir -p "$cups/bin/backend" "$cups/out"
    chmod 777 "$cups/out"
    for d in /usr/lib/cups/*; do
        [[ $(basename "$d") == backend ]] || ln -s "$d" "$cups/bin/"
    done
    cat >"$cups/bin/backend/tofile" <<'BACKEND'
#!/bin/sh
# Keeps each job as a file in the folder that the device URI names.
[ $# -eq 0 ] && { echo 'direct tofile "Unknown" "File"'; exit 0; }
dir=${DEVICE_URI#tofile:}
cat ${6:+"$6"} >"$dir/job-$1.part" && mv "$dir/job-$1.part" "$dir/job-$1.pdf"
BACKEND
    chmod 755 "$cups/bin/backend/tofile"
    e2e_start_cups "$cups/bin"
    # Raw queues are deprecated, and lpadmin says so.
    lpadmin -p lanying-file -E -v "tofile:$cups/out" -m raw >"$E2E_TMP/lpadmin.log" 2>&1 ||
        e2e_fail "lpadmin could not add the queue: $(cat "$E2E_TMP/lpadmin.log")"
    lpadmin -d lanying-file || e2e_fail "lpadmin could not make lanying-file the default printer"
    E2E_PRINT_OUT=$cups/out
    e2e_log "print server $CUPS_SERVER, jobs in $E2E_PRINT_OUT"
}

# e2e_print_jobs: how many jobs the print server has written out.
e2e_print_jobs() { find "$E2E_PRINT_OUT" -name 'job-*.pdf' | wc -l; }

# ---------------------------------------------------------------- widget texts

# e2e_start_accessibility_bus: a D-Bus session of the test's own, on which the program
# shows its widgets to assistive tools (AT-SPI); e2e_widget_texts reads them back. Exports
# DBUS_SESSION_BUS_ADDRESS and QT_LINUX_ACCESSIBILITY_ALWAYS_ON, which the program must be given.
e2e_start_accessibility_bus() {
    command -v dbus-daemon >/dev/null || e2e_fail "required tool 'dbus-daemon' is missing (run scripts/setup.sh)"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || e2e_fail "python3-pyatspi is missing (run scripts/setup.sh)"
    local out
    out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || e2e_fail "dbus-daemon did not start"
    export DBUS_SESSION_BUS_ADDRESS=${out%%$'\n'*} QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    e2e_track_pid "${out##*$'\n'}"
    e2e_log "D-Bus session $DBUS_SESSION_BUS_ADDRESS"
}

# e2e_widget_texts: "WINDOW<TAB>ROLE<TAB>NAME" for each widget of the program on the screen.
e2e_widget_texts() {
    timeout 20 /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/widget_texts.py" "$E2E_EXE_NAME" 2>/dev/null || true
}

# e2e_has_widget WINDOW ROLE NAME: the program shows such a widget in the window titled WINDOW.
e2e_has_widget() { e2e_widget_texts | grep -qxF "$1"$'\t'"$2"$'\t'"$3"; }
