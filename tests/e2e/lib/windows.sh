# shellcheck shell=bash
# End-to-end helpers: windows. Sourced by ../lib.sh.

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
