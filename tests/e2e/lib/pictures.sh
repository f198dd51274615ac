# shellcheck shell=bash
# End-to-end helpers: pictures. Sourced by ../lib.sh.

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
