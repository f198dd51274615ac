# shellcheck shell=bash
# End-to-end helpers: X server. Sourced by ../lib.sh.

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
