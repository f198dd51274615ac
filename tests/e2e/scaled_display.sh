# shellcheck shell=bash
# The captures on a display that Qt scales, for the test_scaled_display_*.sh tests: one
# Xvfb of the given size, on which the program is started once per scale, each scale set
# another way (Xft.dpi, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS).
#
# Windows and controls are laid out in logical pixels (the designed geometry times the
# scale); everything that holds or shows screen content is in device pixels, 1:1. Each
# case checks, pixel for pixel against screen dumps: the full-screen shot; the overlay's
# frozen picture and a drag's shot; the pick frame hugging a window of odd size at an odd
# place; the editor window on the screen with the shot shown 1:1; the finished picture,
# shown at its own size in the zoom window.
#
# Usage: source it after lib.sh and e2e_init, then: scaled_display_run WxH CASE...
# where CASE is SCALE:dpi (Xft.dpi = 96 x SCALE) or SCALE:VARIABLE (set to SCALE).

# The place of the foreign window to pick, clear of the main window and the drags: odd
# numbers, which no scale maps onto whole
# logical pixels but 1.
_scaled_target=(1401 751 375 233)

# _scaled_px LOGICAL: the device pixel that a logical coordinate of a window lands on.
# LOGICAL may be a fraction "A/B".
_scaled_px() {
    awk -v v="$1" -v s="$_scaled_scale" 'BEGIN { n = split(v, p, "/"); if (n == 2) v = p[1] / p[2]; printf "%d\n", int(v * s + 0.5) }'
}

# _scaled_click_client WID LEFT TOP WIDTH HEIGHT: clicks the middle of a control that the
# window description places there, in logical pixels.
_scaled_click_client() {
    e2e_click "$1" "$(_scaled_px "$(($2 * 2 + $4))/2")" "$(_scaled_px "$(($3 * 2 + $5))/2")"
}

_scaled_click_button() {
    local l t w h
    read -r l t w h <<<"${E2E_BUTTON[$2]}"
    _scaled_click_client "$1" "$l" "$t" "$w" "$h"
}

# The clipboard is taken by xclip before each capture, so that the next image/png on it
# is that capture's.
_scaled_take_clipboard() {
    printf 'taken' | xclip -selection clipboard -i 2>/dev/null
    e2e_wait_until 5 "xclip to own the clipboard" _scaled_no_png
}
_scaled_no_png() { ! e2e_clipboard_offers image/png; }

# _scaled_clipboard_is NAME REFERENCE [X Y W H]: the clipboard's picture equals
# REFERENCE, but for the area given, which both leave out.
_scaled_clipboard_is() {
    local clip=$E2E_TMP/$1-clipboard.png
    e2e_wait_until 15 "$1: image/png on the clipboard" e2e_clipboard_offers image/png
    e2e_read_clipboard_png "$clip"
    "$IM_CONVERT" "$clip" -alpha off -depth 8 "$clip.ppm"
    clip=$clip.ppm
    if (($# == 6)); then
        e2e_paint_rect "$clip" "$3" "$4" "$5" "$6" "$clip"
        e2e_paint_rect "$2" "$3" "$4" "$5" "$6" "$2"
    fi
    [[ $(e2e_image_size "$clip") == $(e2e_image_size "$2") ]] ||
        e2e_fail "$1: the shot is $(e2e_image_size "$clip"), expected $(e2e_image_size "$2")"
    diff=$(e2e_compare_ae "$clip" "$2")
    ((diff == 0)) || e2e_fail "$1: the shot differs from the screen in $diff pixels ($clip vs $2)"
}

# _scaled_dump OUT: the screen, 8 bits a channel, uncompressed: a 3840 x 2160 PNG takes
# seconds to write.
_scaled_dump() {
    "$IM_IMPORT" -window root -depth 8 "$1" 2>"$E2E_TMP/import.log" ||
        e2e_fail "import -window root failed: $(cat "$E2E_TMP/import.log")"
}

# _scaled_shows NAME X Y REFERENCE: the screen shows REFERENCE with its corner at X,Y.
_scaled_shows() {
    local dump=$E2E_TMP/$1-screen.ppm part=$E2E_TMP/$1-part.png
    _scaled_dump "$dump"
    e2e_crop "$dump" "$2" "$3" "$(e2e_image_size "$4" | cut -dx -f1)" "$(e2e_image_size "$4" | cut -dx -f2)" "$part"
    (($(e2e_compare_ae "$part" "$4") == 0))
}

_scaled_overlay_gone() { [[ -z $(e2e_find_windows '捕获指定区域') ]]; }

# _scaled_region NAME X1 Y1 X2 Y2: a drag over the frozen screen; the overlay covers the
# screen, shows it pixel for pixel off the main window and the rubber band, and the
# clipboard gets exactly the dragged device pixels. Leaves the shot in $E2E_TMP/NAME.png.
_scaled_region() {
    local name=$1 x1=$2 y1=$3 x2=$4 y2=$5 before=$E2E_TMP/$1-before.ppm ov mx my mw mh
    _scaled_dump "$before"
    read -r mx my mw mh <<<"$(e2e_frame_geometry "$_scaled_wid")"
    _scaled_take_clipboard
    _scaled_click_button "$_scaled_wid" 区域
    ov=$(e2e_wait_window '捕获指定区域' 10)
    [[ $(e2e_client_geometry "$ov") == "0 0 $_scaled_w $_scaled_h" ]] ||
        e2e_fail "$name: the overlay lies at $(e2e_client_geometry "$ov"), the screen is 0 0 $_scaled_w $_scaled_h"
    timeout 10 xdotool mousemove --sync "$x1" "$y1" || e2e_fail "cannot move the pointer to $x1,$y1"
    xdotool mousedown 1
    xdotool mousemove --sync $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
    xdotool mousemove --sync "$x2" "$y2"
    # The band's 2-pixel lines straddle the corners' columns and rows.
    band_shown() {
        _scaled_dump "$E2E_TMP/$name-band.ppm"
        [[ $(e2e_pixel "$E2E_TMP/$name-band.ppm" $((x1 - 1)) $(((y1 + y2) / 2))) == FF0000 &&
            $(e2e_pixel "$E2E_TMP/$name-band.ppm" "$x2" $(((y1 + y2) / 2))) == FF0000 ]]
    }
    e2e_wait_until 10 "$name: the rubber band from $x1,$y1 to $x2,$y2 (see $E2E_TMP/$name-band.ppm)" band_shown
    local masks=(-draw "rectangle $mx,$my $((mx + mw - 1)),$((my + mh - 1))"
        -draw "rectangle $((x1 - 1)),$((y1 - 1)) $x2,$y2")
    "$IM_CONVERT" "$E2E_TMP/$name-band.ppm" -fill black "${masks[@]}" "$E2E_TMP/$name-band-masked.ppm"
    "$IM_CONVERT" "$before" -fill black "${masks[@]}" "$E2E_TMP/$name-before-masked.ppm"
    diff=$(e2e_compare_ae "$E2E_TMP/$name-band-masked.ppm" "$E2E_TMP/$name-before-masked.ppm")
    ((diff == 0)) || e2e_fail "$name: the overlay differs from the screen in $diff pixels off the main" \
        "window and the band (see $E2E_TMP/$name-band.ppm)"
    xdotool mouseup 1
    e2e_wait_until 10 "$name: the overlay to close" _scaled_overlay_gone
    e2e_crop "$before" "$x1" "$y1" $((x2 - x1)) $((y2 - y1)) "$E2E_TMP/$name.png"
    _scaled_clipboard_is "$name" "$E2E_TMP/$name.png"
}

# _scaled_pick NAME: the red frame lies 4 device pixels outside the target's frame, the
# target shown 1:1 inside it, and the click puts exactly the target on the clipboard.
_scaled_pick() {
    local name=$1 fx fy fw fh before=$E2E_TMP/$1-before.ppm
    read -r fx fy fw fh <<<"$(e2e_frame_geometry "$_scaled_target_wid")"
    _scaled_dump "$before"
    e2e_crop "$before" "$fx" "$fy" "$fw" "$fh" "$E2E_TMP/$name.png"
    # One pixel of the screen beyond the red frame is left as it was.
    e2e_crop "$before" $((fx - 5)) $((fy - 5)) $((fw + 10)) $((fh + 10)) "$E2E_TMP/$name-around.png"
    "$IM_CONVERT" "$E2E_TMP/$name-around.png" \( "$E2E_TMP/$name.png" -bordercolor '#FF0000' -border 4 \) \
        -geometry +1+1 -composite "PNG24:$E2E_TMP/$name-framed.png"
    _scaled_take_clipboard
    _scaled_click_button "$_scaled_wid" 窗口
    timeout 10 xdotool mousemove --sync $((fx + fw / 2)) $((fy + fh / 2)) || e2e_fail "cannot move the pointer"
    e2e_poll 10 _scaled_shows "$name-frame" $((fx - 5)) $((fy - 5)) "$E2E_TMP/$name-framed.png" ||
        e2e_fail "$name: no red frame hugging the target at $fx,$fy ${fw}x$fh (screen:" \
            "$E2E_TMP/$name-frame-screen.ppm, expected around it: $E2E_TMP/$name-framed.png)"
    xdotool click 1
    _scaled_clipboard_is "$name" "$E2E_TMP/$name.png"
}

# _scaled_editor NAME SHOT: opens the editor on the displayed shot; its window lies where
# the layout puts it in logical pixels, the canvas shows the shot 1:1 when it was not
# shrunk, and the finish button hands it back.
_scaled_editor() {
    local name=$1 shot=$2 pw ph sw sh cw ch fw fh ww wh left top ed ex ey ew eh what got want pair
    read -r pw ph <<<"$(e2e_image_size "$shot" | tr x ' ')"
    # The layout in logical pixels, as the window description and the editor's rules give it.
    sw=$(awk -v v="$_scaled_w" -v s="$_scaled_scale" 'BEGIN { printf "%d\n", int(v / s + 0.5) }')
    sh=$(awk -v v="$_scaled_h" -v s="$_scaled_scale" 'BEGIN { printf "%d\n", int(v / s + 0.5) }')
    cw=$(awk -v v="$pw" -v s="$_scaled_scale" 'BEGIN { printf "%d\n", int(v / s + 0.5) }')
    ch=$(awk -v v="$ph" -v s="$_scaled_scale" 'BEGIN { printf "%d\n", int(v / s + 0.5) }')
    local shrunk=0
    ((cw >= sw - 40)) && cw=$((cw * 9 / 10)) shrunk=1
    ((ch >= sh - 90)) && ch=$((ch * 9 / 10)) shrunk=1
    fw=$((cw + 8)) fh=$((ch + 8))
    if ((cw < 550)); then fw=550; elif ((ch < 296)); then fh=296; fi
    ww=$((fw + 28)) wh=$((fh + 84))
    left=$(((sw - ww) / 2)) top=$(((sh - 30 - wh) / 2))

    _scaled_click_button "$_scaled_wid" 编辑
    ed=$(e2e_wait_window '编辑截图' 10)
    read -r ex ey ew eh <<<"$(e2e_frame_geometry "$ed")"
    # Qt keeps the window manager's frame in whole logical pixels, while the frame itself
    # is drawn in device pixels: the outer edges may lie up to one logical pixel off.
    local tol
    tol=$(_scaled_px 1)
    local checks=("left $ex $(_scaled_px "$left")" "width $ew $(_scaled_px "$ww")"
        "height $eh $(_scaled_px "$wh")")
    # A window whose top lies above the screen is the window manager's to move.
    ((top >= 0)) && checks+=("top $ey $(_scaled_px "$top")")
    for pair in "${checks[@]}"; do
        read -r what got want <<<"$pair"
        (((got - want) <= tol && (want - got) <= tol)) ||
            e2e_fail "$name: the editor's outer $what is $got device pixels, the layout gives $want (±$tol)"
    done
    ((ex >= 0 && ex + ew <= _scaled_w)) ||
        e2e_fail "$name: the editor window ($ex..$((ex + ew))) does not lie across the screen (0..$_scaled_w)"
    if ((shrunk == 0)); then
        # Frame 外形框1 at 9,44, the canvas centred in it.
        read -r ex ey _ _ <<<"$(e2e_client_geometry "$ed")"
        local x y
        x=$((ex + $(_scaled_px $((9 + (fw - cw) / 2))))) y=$((ey + $(_scaled_px $((44 + (fh - ch) / 2)))))
        e2e_poll 10 _scaled_shows "$name-canvas" "$x" "$y" "$shot" ||
            e2e_fail "$name: the editor's canvas does not show the shot 1:1 at $x,$y ($E2E_TMP/$name-canvas-screen.ppm)"
    fi
    _scaled_click_client "$ed" 528 5 32 32
    e2e_wait_until 10 "$name: the editor to close" e2e_not_window "$ed"
    _scaled_wid=$(e2e_wait_window "$E2E_TITLE" 10)
}

# _scaled_zoom NAME SHOT: the zoom window shows the displayed shot at its own size,
# centred in its picture box (776 x 500 at 0,14).
_scaled_zoom() {
    local name=$1 shot=$2 pw ph zx zy zw bw bh zoom
    read -r pw ph <<<"$(e2e_image_size "$shot" | tr x ' ')"
    _scaled_click_button "$_scaled_wid" 放大
    bw=$(_scaled_px 776) bh=$(_scaled_px 500)
    # The program's one shown window of the zoom window's width.
    zoom_up() {
        local id
        for id in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
            read -r zx zy zw _ <<<"$(e2e_client_geometry "$id")"
            if ((zw == bw)); then
                zoom=$id
                return 0
            fi
        done
        return 1
    }
    e2e_wait_until 10 "$name: the zoom window" zoom_up
    e2e_poll 10 _scaled_shows "$name" $((zx + (bw - pw) / 2)) $((zy + $(_scaled_px 14) + (bh - ph) / 2)) "$shot" ||
        e2e_fail "$name: the zoom window $zoom at $zx,$zy does not show the picture at its own size ($E2E_TMP/$name-screen.ppm)"
    # 关闭 at 740,2 (30 x 20) closes it on the release.
    _scaled_click_client "$zoom" 740 2 30 20
    e2e_wait_until 10 "$name: the zoom window to close" e2e_not_window "$zoom"
}

_scaled_case() {
    local scale=${1%%:*} how=${1#*:} env=() tag
    _scaled_scale=$scale
    tag=${_scaled_w}x${_scaled_h}@$scale
    if [[ $how == dpi ]]; then
        xrdb -load - <<<"Xft.dpi: $(awk -v s="$scale" 'BEGIN { print int(96 * s + 0.5) }')"
    else
        xrdb -load /dev/null
        env=("$how=$scale")
    fi
    e2e_log "---- $tag, set by $how"
    e2e_start_program "$_scaled_exe" "program-$tag" "${env[@]}"
    _scaled_wid=$(e2e_wait_window "$E2E_TITLE")

    # The full-screen shot: the screen's own pixels.
    _scaled_take_clipboard
    _scaled_click_button "$_scaled_wid" 全屏
    e2e_wait_until 15 "$tag full screen: image/png on the clipboard" e2e_clipboard_offers image/png
    _scaled_dump "$E2E_TMP/$tag-full.ppm"
    cp "$E2E_TMP/$tag-full.ppm" "$E2E_TMP/$tag-full-shown.ppm"
    # The main window's preview shows the shot by the time of the dump.
    local main_window
    read -r -a main_window <<<"$(e2e_frame_geometry "$_scaled_wid")"
    _scaled_clipboard_is "$tag-full" "$E2E_TMP/$tag-full.ppm" "${main_window[@]}"
    _scaled_editor "$tag-editor-full" "$E2E_TMP/$tag-full-shown.ppm"

    _scaled_region "$tag-region" 1251 201 1851 601
    _scaled_editor "$tag-editor-region" "$E2E_TMP/$tag-region.png"
    _scaled_zoom "$tag-zoom" "$E2E_TMP/$tag-region.png"

    _scaled_pick "$tag-pick"

    kill -TERM "$E2E_PID"
    e2e_wait_exit "$E2E_PID" 10 "the program at $tag"
}

scaled_display_run() {
    [[ -n ${E2E_TEST_WINDOW:-} && -x ${E2E_TEST_WINDOW:-} ]] ||
        e2e_fail "E2E_TEST_WINDOW must name the test client (built as e2e_test_window)"
    _scaled_w=${1%x*} _scaled_h=${1#*x}
    shift
    e2e_start_desktop "${_scaled_w}x${_scaled_h}"
    # A screen that no shifted, scaled or cropped picture matches by chance.
    # (A plasma at a third of the size, enlarged and with noise added, makes it quicker.)
    "$IM_CONVERT" -size "$((_scaled_w / 3))x$((_scaled_h / 3))" -seed 5 plasma:fractal \
        -resize "${_scaled_w}x${_scaled_h}!" -seed 3 -attenuate 0.3 +noise Uniform -depth 8 "$E2E_TMP/pattern.ppm"
    timeout 30 "$IM_DISPLAY" -window root "$E2E_TMP/pattern.ppm" || true
    "$E2E_TEST_WINDOW" 'Scaled Target' "${_scaled_target[@]}" >"$E2E_TMP/target.log" 2>&1 &
    e2e_track_pid $!
    _scaled_target_wid=$(e2e_wait_window 'Scaled Target')
    _scaled_exe=$(e2e_make_program_folder program)
    e2e_no_capture_sound "$(dirname "$_scaled_exe")"
    local c
    for c in "$@"; do
        _scaled_case "$c"
    done
    e2e_pass "at $* on ${_scaled_w}x${_scaled_h}: shots, overlay, pick frame, editor and zoom in device pixels"
}
