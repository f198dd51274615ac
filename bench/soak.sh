#!/usr/bin/env bash
# Soak: many captures of mixed kinds through the real program on a private Xvfb with
# openbox and a sound server of its own (each capture plays its sound), driven by
# xdotool as a person would (real X clicks and drags on the real widgets), with the
# editor opened, drawn on and finished every 50 captures. After each round of 50 it
# prints the program's resident memory, open file descriptors and X resources (every
# connection of the process, through the X-Resource extension), and at the end it
# fails when
#   - resident memory grew by more than 3 frames of the screen (width x height x 4 bytes)
#     from the first round's end to the last's,
#   - more file descriptors are open at the end than ever in the first half,
#   - more X resources of any type (or X connections) are held at the end than ever in the
#     first half (the shot buffers' pool may take its size after the first round), or the
#     pixmaps' bytes are more than a frame above their most in the first half (they move
#     by a few dozen KiB from round to round).
# Every capture must land: its clipboard ownership (TIMESTAMP) changes; at each round's
# end the clipboard picture must have the size of the last capture.
#
# Usage: bench/soak.sh [BUILD_DIR]
#   SOAK_CAPTURES=1000, SOAK_SIZE=1920x1080, SOAK_KINDS="full_screen region window" (in turn)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../build}")
captures=${SOAK_CAPTURES:-1000}
size=${SOAK_SIZE:-1920x1080}
round=50
counter=$build/bench/x_client_resources
for tool in "$counter" "$build/tests/e2e/e2e_test_window"; do
    [[ -x $tool ]] || { echo "build first: $tool is missing" >&2; exit 1; }
done
((captures % round == 0)) || { echo "SOAK_CAPTURES must be a multiple of $round" >&2; exit 1; }

source "$here/../tests/e2e/lib.sh"
e2e_init "$build/app/lanying"
screen_w=${size%x*}
screen_h=${size#*x}
e2e_start_desktop "$size"
started=$(date +%s%N)

# A photo-like screen, so that every capture and encode has real work to do.
"$IM_CONVERT" -size "$size" -seed 7 plasma:fractal -depth 8 "PNG24:$E2E_TMP/screen.png" ||
    e2e_fail "cannot make the screen picture"
timeout 30 "$IM_DISPLAY" -window root "$E2E_TMP/screen.png" || true

# A foreign window for the window pick, away from the main window; the pick takes it
# with its window manager's frame.
"$build/tests/e2e/e2e_test_window" "Soak Target" $((screen_w - 500)) 200 400 300 \
    >"$E2E_TMP/target.log" 2>&1 &
e2e_track_pid $!
target=$(e2e_wait_window "Soak Target")
read -r tx ty target_w target_h <<<"$(e2e_frame_geometry "$target")"

# A sound server of the soak's own, so that every capture really plays its sound.
e2e_start_sound_server

exe=$(e2e_make_program_folder program)
e2e_start_program "$exe" program XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" PULSE_SERVER="$PULSE_SERVER"
pid=$E2E_PID
e2e_wait_window "$E2E_TITLE" >/dev/null

# ---------------------------------------------------------------- driving

# poll CMD...: runs CMD every 10 ms until it succeeds; fails the soak after 15 s.
poll() {
    local deadline=$(($(date +%s%N) + 15000000000))
    until "$@"; do
        e2e_running "$pid" || e2e_fail "the program ended (log: $E2E_TMP/program.log)"
        if (($(date +%s%N) >= deadline)); then
            "$IM_IMPORT" -window root "$E2E_TMP/timeout.png" 2>/dev/null || true
            e2e_fail "timed out waiting for: $* (screen: $E2E_TMP/timeout.png)"
        fi
        sleep 0.01
    done
}

# window_info TITLE: xwininfo of the window titled TITLE (xdotool takes 50 ms to start,
# xwininfo 8).
window_info() { xwininfo -name "$1" 2>/dev/null || true; }
shown() { grep -q 'Map State: IsViewable' <<<"$(window_info "$1")"; }
gone() { ! shown "$1"; }

# origin TITLE: the client area's top-left corner on the screen, once the window shows;
# looked up afresh each time, as the window manager may give the window a new frame.
origin() {
    poll shown "$1"
    window_info "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        END { print x, y }'
}

# press_button CAPTION: a real click on the main window's button.
press_button() {
    local l t w h x y
    read -r l t w h <<<"${E2E_BUTTON[$1]}"
    read -r x y <<<"$(origin "$E2E_TITLE")"
    xdotool mousemove $((x + l + w / 2)) $((y + t + h / 2)) mousedown 1 mouseup 1
}

clipboard_stamp() { xclip -selection clipboard -t TIMESTAMP -o 2>/dev/null || true; }
stamp_changed() { [[ $(clipboard_stamp) != "$1" ]]; }

# The picture size that the last capture must have put on the clipboard.
expected_size=

capture_full_screen() {
    press_button 全屏
    expected_size=${screen_w}x$screen_h
}

# capture_region I: a drag whose size, place and direction vary with I.
capture_region() {
    local i=$1 w h x1 y1 x2 y2
    w=$((200 + (i * 53) % 700))
    h=$((150 + (i * 31) % 400))
    x1=$((20 + (i * 37) % (screen_w - w - 40)))
    y1=$((20 + (i * 23) % (screen_h - h - 40)))
    x2=$((x1 + w))
    y2=$((y1 + h))
    if ((i % 2)); then read -r x1 x2 <<<"$x2 $x1"; fi
    if ((i / 2 % 2)); then read -r y1 y2 <<<"$y2 $y1"; fi
    press_button 区域
    poll shown 捕获指定区域
    xdotool mousemove "$x1" "$y1" mousedown 1 mousemove $(((x1 + x2) / 2)) $(((y1 + y2) / 2)) \
        mousemove "$x2" "$y2" mouseup 1
    poll gone 捕获指定区域
    expected_size=${w}x$h
}

# The pick's frame window: untitled, so named after the program, and not framed by the
# window manager. Once it shows, the pick is armed.
pick_frame_shown() {
    local id
    id=$(xwininfo -root -children | awk -v class="(\"$E2E_EXE_NAME\"" 'index($0, class) { print $1; exit }')
    [[ -n $id ]] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# capture_window I: the pick armed, the pointer over the foreign window, a click.
capture_window() {
    local i=$1
    press_button 窗口
    poll pick_frame_shown
    xdotool mousemove $((tx + 40 + i % 50)) $((ty + 60 + i % 40))
    xdotool mousemove $((tx + 60 + i % 50)) $((ty + 80 + i % 40)) mousedown 1 mouseup 1
    expected_size=${target_w}x$target_h
}

# grab_area X Y W H OUT: that part of the screen as a PNG.
grab_area() {
    "$IM_IMPORT" -window root -crop "${3}x${4}+${1}+${2}" +repage "$5" ||
        e2e_fail "cannot grab ${3}x${4}+${1}+${2} of the screen"
}

# The editor on the displayed shot: the rectangle tool, a drag over the canvas, which must
# show the rectangle, then finish.
edit_and_finish() {
    local x y w h cx cy changed
    press_button 编辑
    poll shown 编辑截图
    read -r x y w h <<<"$(e2e_client_geometry "$(window_info 编辑截图 | awk '/Window id:/ { print $4 }')")"
    # The canvas is centred in its frame, which starts 44 px down the client area.
    cx=$((x + w / 2))
    cy=$((y + 44 + (h - 44 - 40) / 2))
    grab_area $((cx - 30)) $((cy - 25)) 60 50 "$E2E_TMP/canvas-before.png"
    # The tool's click and the drag as two steps, as a hand makes them: sent within a
    # millisecond of each other, the canvas gets the drag's press and release but none of
    # the motion between them from Qt, and nothing is drawn.
    xdotool mousemove $((x + 104)) $((y + 21)) mousedown 1 mouseup 1
    xdotool mousemove $((cx - 25)) $((cy - 20)) mousedown 1 mousemove "$cx" "$cy" \
        mousemove $((cx + 25)) $((cy + 20)) mouseup 1
    drawn() {
        grab_area $((cx - 30)) $((cy - 25)) 60 50 "$E2E_TMP/canvas-after.png"
        # A 50 x 40 frame 3 px wide covers about 500 pixels.
        changed=$(e2e_compare_ae "$E2E_TMP/canvas-before.png" "$E2E_TMP/canvas-after.png")
        ((changed > 300))
    }
    poll drawn
    xdotool mousemove $((x + 544)) $((y + 21)) mousedown 1 mouseup 1
    poll gone 编辑截图
    poll shown "$E2E_TITLE"
}

# ---------------------------------------------------------------- measuring

resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
open_fds() { find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l; }
x_resources() { "$counter" "$pid"; }

# ---------------------------------------------------------------- the soak

read -r -a kinds <<<"${SOAK_KINDS:-full_screen region window}"
printf '%-8s %10s %6s %12s %8s %8s %10s %8s\n' captures rss_KiB fds x_resources windows pixmaps \
    pixmap_KiB seconds
last=$(clipboard_stamp)
first_rss='' first_fds='' first_x=''
# The most of each X resource type and of descriptors seen in the first half: a pool that
# grows to its size early is no leak; a count still growing in the second half is.
half_x='' half_fds=0
half=$((captures / 2 > round ? captures / 2 : round))
for ((i = 1; i <= captures; i++)); do
    # Every round runs the same sequence, so the rounds end in the same state.
    kind=${kinds[(i - 1) % round % ${#kinds[@]}]}
    "capture_$kind" "$i"
    poll stamp_changed "$last"
    last=$(clipboard_stamp)
    ((i % round == 0)) || continue

    # The round's last capture is what the clipboard holds, whole.
    e2e_read_clipboard_png "$E2E_TMP/clipboard.png"
    got=$(e2e_image_size "$E2E_TMP/clipboard.png")
    [[ $got == "$expected_size" ]] ||
        e2e_fail "capture $i ($kind): the clipboard holds $got, expected $expected_size"
    edit_and_finish
    rss=$(resident_kib)
    fds=$(open_fds)
    xres=$(x_resources)
    printf '%-8s %10s %6s %12s %8s %8s %10s %8s\n' "$i" "$rss" "$fds" \
        "$(awk '$1 != "pixmap_bytes" && $1 != "clients" { n += $2 } END { print n }' <<<"$xres")" \
        "$(awk '$1 == "WINDOW" { print $2 }' <<<"$xres")" \
        "$(awk '$1 == "PIXMAP" { print $2 }' <<<"$xres")" \
        "$(awk '$1 == "pixmap_bytes" { print int($2 / 1024) }' <<<"$xres")" \
        $((($(date +%s%N) - started) / 1000000000))
    if [[ -z $first_rss ]]; then
        first_rss=$rss first_fds=$fds first_x=$xres
    fi
    if ((i <= half)); then
        half_fds=$((fds > half_fds ? fds : half_fds))
        half_x=$(printf '%s\n%s\n' "$half_x" "$xres" |
            awk 'NF == 2 { if (!($1 in most) || $2 > most[$1]) most[$1] = $2 }
                 END { for (n in most) print n, most[n] }')
    fi
done

# ---------------------------------------------------------------- limits

frame_kib=$((screen_w * screen_h * 4 / 1024))
growth=$((rss - first_rss))
broken=0
echo
echo "soak: $captures captures (${kinds[*]} in turn), editor every $round, screen $size," \
    "$((($(date +%s%N) - started) / 1000000000)) s"
echo "resident memory: $first_rss KiB after $round, $rss KiB after $captures:" \
    "growth $growth KiB, limit 3 frames = $((3 * frame_kib)) KiB"
((growth <= 3 * frame_kib)) || { echo "LIMIT BROKEN: resident memory grew too much"; broken=1; }
echo "file descriptors: $first_fds after $round, at most $half_fds up to $half, $fds after $captures"
((fds <= half_fds)) || { echo "LIMIT BROKEN: file descriptors leaked"; broken=1; }
echo "X resources (type: after $round, most up to $half -> after $captures):"
while read -r name count; do
    before=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$first_x")
    most=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$half_x")
    most=${most:-0}
    printf '  %-24s %10s %10s -> %s\n' "$name" "${before:-0}" "$most" "$count"
    case $name in
    pixmap_bytes)
        if ((count - most > frame_kib * 1024)); then
            echo "LIMIT BROKEN: the pixmaps grew by more than a frame"
            broken=1
        fi
        ;;
    *)
        if ((count > most)); then
            echo "LIMIT BROKEN: X resource $name leaked"
            broken=1
        fi
        ;;
    esac
done <<<"$xres"
if ((broken)); then
    echo "soak: FAILED"
    exit 1
fi
echo "soak: passed"
