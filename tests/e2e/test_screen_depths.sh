#!/usr/bin/env bash
# "全屏" on X screens of every common depth: 24 (8 bits a colour), 30 (10 bits), 16 (5, 6
# and 5 bits) and 8 (a colour map). The clipboard picture must show the screen as the
# server's own dump does, outside the main window (which repaints its preview right
# after the capture).
#
# The dump is ImageMagick's reading of the server's pixels, kept at 16 bits a colour.
# Where the server has other than 8 bits a colour, the shot rounds each to the nearest of
# its 8-bit steps: half a step (0.2%) is the tolerance there. At depths 24 and 8 (whose
# colour map holds 8 bits a colour here) the pictures must be equal.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
screen_w=640
screen_h=480

pattern=$E2E_TMP/pattern.png

# capture_at DEPTH FUZZ: one desktop of that depth, one capture, the comparison.
capture_at() {
    local depth=$1 fuzz=$2 dir=$E2E_TMP/depth-$1
    mkdir -p "$dir"
    e2e_start_desktop "${screen_w}x${screen_h}" "$depth"
    local server=$E2E_XVFB_PID
    e2e_show_pattern "${screen_w}x${screen_h}" 11 "$pattern"

    local exe
    exe=$(e2e_make_program_folder "program-$depth")
    e2e_no_capture_sound "$(dirname "$exe")"
    e2e_start_program "$exe" "program-$depth"
    local wid
    wid=$(e2e_wait_window "$E2E_TITLE")
    local frame_before
    frame_before=$(e2e_frame_geometry "$wid")
    e2e_click_button "$wid" 全屏
    e2e_poll 15 e2e_clipboard_offers image/png ||
        e2e_fail "depth $depth: 15s after clicking 全屏 the clipboard offers no image/png"
    e2e_screen_dump "$dir/screen.png"
    e2e_read_clipboard_png "$dir/clipboard.png"
    local frame_after
    frame_after=$(e2e_frame_geometry "$wid")

    local size
    size=$(e2e_image_size "$dir/clipboard.png")
    [[ $size == "${screen_w}x${screen_h}" ]] ||
        e2e_fail "depth $depth: the clipboard picture is $size, the screen is ${screen_w}x${screen_h}"
    "$IM_CONVERT" "$dir/clipboard.png" -alpha off "$dir/clipboard-masked.png"
    "$IM_CONVERT" "$dir/screen.png" -alpha off "$dir/screen-masked.png"
    local frame fx fy fw fh
    for frame in "$frame_before" "$frame_after"; do
        read -r fx fy fw fh <<<"$frame"
        e2e_paint_rect "$dir/clipboard-masked.png" "$fx" "$fy" "$fw" "$fh" "$dir/clipboard-masked.png"
        e2e_paint_rect "$dir/screen-masked.png" "$fx" "$fy" "$fw" "$fh" "$dir/screen-masked.png"
    done
    # The pattern must be on the screen, or the comparison below proves little.
    local colours
    colours=$(e2e_image_stat "$dir/screen-masked.png" '%k')
    ((colours > 50)) || e2e_fail "depth $depth: the screen shows only $colours colours, not the pattern"
    local diff
    diff=$(e2e_compare_ae "$dir/clipboard-masked.png" "$dir/screen-masked.png" "$fuzz")
    ((diff == 0)) || {
        "$IM_COMPARE" "$dir/clipboard-masked.png" "$dir/screen-masked.png" "$dir/difference.png" 2>/dev/null || true
        e2e_fail "depth $depth: $diff pixels of the clipboard picture differ from the screen by more than $fuzz" \
            "(difference: $dir/difference.png)"
    }
    e2e_log "depth $depth: the clipboard picture is the screen ($colours colours, within $fuzz)"

    # One program at a time may run, and one server is enough.
    kill -TERM "$E2E_PID"
    e2e_wait_exit "$E2E_PID" 10 "the program on depth $depth"
    E2E_XVFB_PID=$server
    e2e_stop_xvfb TERM
}

# ImageMagick's fuzz is the root mean square over the three colours: 0.2% lets each of
# them be half a step of 255 apart (0.196%), and none a whole step.
half_step=0.2%
capture_at 24 0
capture_at 30 "$half_step"
capture_at 16 "$half_step"
capture_at 8 0

e2e_pass "the shot is the screen at depths 24, 30, 16 and 8"
