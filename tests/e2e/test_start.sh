#!/usr/bin/env bash
# Start-up: the main window's title, outer size, backdrop, empty preview box, and
# captions drawn with real CJK glyphs.
#
# How "real glyphs, not tofu" is judged: the program is started a second time with the
# system's own fontconfig set-up less every font that covers Chinese, which is what
# tofu looks like on this machine, whatever the program's font choice or caption
# layout. Each button must look different in the normal run than in that run. A missing
# CJK font, captions drawn with a font that lacks the glyphs, or mojibake (wrongly
# decoded text draws Latin glyphs from the same fonts in both runs) leave the two runs
# identical and fail.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

[[ -n $(fc-list :lang=zh family) ]] ||
    e2e_fail "no font with Chinese glyphs is installed (fc-list :lang=zh is empty; install fonts-noto-cjk)"

exe=$(e2e_make_program_folder program)
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_running "$E2E_PID" || e2e_fail "the program exited after showing its window"

outer_size_is_designed() {
    read -r _ _ outer_w outer_h <<<"$(e2e_frame_geometry "$1")"
    [[ $outer_w == "$E2E_OUTER_W" && $outer_h == "$E2E_OUTER_H" ]]
}
# The window manager frames the window asynchronously, so give the size a moment to settle.
e2e_poll 10 outer_size_is_designed "$wid" ||
    e2e_fail "outer window size (frame included) is ${outer_w}x${outer_h}, expected ${E2E_OUTER_W}x${E2E_OUTER_H};" \
        "frame: $(e2e_frame_geometry "$wid"), client: $(e2e_client_geometry "$wid"), $(xprop -id "$wid" _NET_FRAME_EXTENTS)"

screen=$E2E_TMP/start-screen.png
window=$E2E_TMP/start-window.png
e2e_screen_dump "$screen"
read -r cx cy cw ch <<<"$(e2e_client_geometry "$wid")"
e2e_crop "$screen" "$cx" "$cy" "$cw" "$ch" "$window"
echo "screenshot: $screen (client area: $window)"

# Points of bare backdrop: left margin, between the toolbar and the preview, right of the preview.
for point in '2 2' '300 68' '467 200' '2 395'; do
    read -r px py <<<"$point"
    colour=$(e2e_pixel "$window" "$px" "$py")
    [[ $colour == "$E2E_BACKDROP" ]] || e2e_fail "backdrop at client $px,$py is #$colour, expected #$E2E_BACKDROP"
done

read -r pl pt pw ph <<<"$E2E_PREVIEW"
e2e_crop "$window" $((pl + 2)) $((pt + 2)) $((pw - 4)) $((ph - 4)) "$E2E_TMP/start-preview.png"
maxima=$(e2e_image_stat "$E2E_TMP/start-preview.png" '%[fx:maxima]')
[[ $maxima == 0 ]] || e2e_fail "preview box is not black before any capture (brightest channel $maxima)"

# ---- the tofu reference run
fontconf=$E2E_TMP/no-cjk-fonts.conf
cat >"$fontconf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont>
    <pattern><patelt name="lang"><string>zh</string></patelt></pattern>
  </rejectfont></selectfont>
</fontconfig>
EOF
[[ -n $(FONTCONFIG_FILE=$fontconf fc-list) ]] || e2e_fail "the font set without Chinese is empty"
for code in $(printf '%s' "${E2E_CAPTIONS[@]}" | iconv -f UTF-8 -t UCS-4LE | od -An -v -tx4 | tr -s ' ' '\n' | sort -u); do
    covering=$(FONTCONFIG_FILE=$fontconf fc-list ":charset=$code" family | head -n 3)
    [[ -z $covering ]] || e2e_fail "the font set without Chinese still has U+$code in: $covering"
done

kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID" 10
e2e_wait_until 10 "the first window to go away" e2e_not_window "$wid"

exe=$(e2e_make_program_folder program-no-cjk)
e2e_start_program "$exe" program-no-cjk "FONTCONFIG_FILE=$fontconf"
wid=$(e2e_wait_window "$E2E_TITLE")
e2e_poll 10 outer_size_is_designed "$wid" ||
    e2e_fail "without CJK fonts the outer size is ${outer_w}x${outer_h}, expected ${E2E_OUTER_W}x${E2E_OUTER_H}"
tofu=$E2E_TMP/start-window-no-cjk.png
e2e_shoot_window "$wid" "$tofu"
echo "tofu reference: $tofu"

bad=()
for caption in "${E2E_CAPTIONS[@]}"; do
    read -r l t w h <<<"${E2E_BUTTON[$caption]}"
    e2e_crop "$window" "$l" "$t" "$w" "$h" "$E2E_TMP/caption-$caption.png"
    e2e_crop "$tofu" "$l" "$t" "$w" "$h" "$E2E_TMP/caption-$caption-no-cjk.png"
    diff=$(e2e_compare_ae "$E2E_TMP/caption-$caption.png" "$E2E_TMP/caption-$caption-no-cjk.png")
    e2e_log "button $caption: $diff pixels differ from the no-CJK rendering"
    # A pair of CJK glyphs against a pair of empty boxes differs in dozens of pixels;
    # a few stray pixels would not be a caption.
    ((diff >= 10)) || bad+=("$caption ($diff px)")
done
((${#bad[@]} == 0)) ||
    e2e_fail "these buttons look the same with and without CJK fonts, so their captions are not real Chinese glyphs: ${bad[*]}"

e2e_pass "window '$E2E_TITLE' is ${E2E_OUTER_W}x${E2E_OUTER_H}, backdrop #$E2E_BACKDROP, black preview, 11 captions in CJK glyphs"
