# shellcheck shell=bash
# A private desktop for the benchmark scripts: Xvfb on a free display with openbox and a
# photo-like root background. The caller sets $tmp (a scratch folder) and stops what
# was started with stop_desktop.

pids=()

stop_desktop() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    pids=()
}

# wait_for SECONDS CMD...
wait_for() {
    local deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        (($(date +%s) < deadline)) || { echo "timed out waiting for: $*" >&2; exit 1; }
        sleep 0.01
    done
}

# start_desktop WxH: Xvfb on a free display, openbox, the photo-like root background.
start_desktop() {
    : >"$tmp/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    pids+=($!)
    wait_for 10 test -s "$tmp/display"
    DISPLAY=:$(cat "$tmp/display")
    export DISPLAY
    openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
    pids+=($!)
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'; }
    wait_for 10 wm_ready
    /usr/bin/convert -size "$1" -seed 5 plasma:fractal -depth 8 "PNG24:$tmp/photo.png"
    # display(1) exits 1 once it has set the root background.
    timeout 60 /usr/bin/display -window root "$tmp/photo.png" || true
}
