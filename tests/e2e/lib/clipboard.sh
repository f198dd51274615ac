# shellcheck shell=bash
# End-to-end helpers: clipboard. Sourced by ../lib.sh.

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
