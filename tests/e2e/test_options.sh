#!/usr/bin/env bash
# "设置" opens the options window; with no settings file both boxes are ticked and no
# file appears. Unticking and ticking "截图时隐藏本窗口" writes "假" and then "真" at once,
# and the next full-screen capture hides the main window: the shot shows the screen's
# pattern where the window stood, whereas a capture before the change shows the window.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

pattern=$E2E_TMP/pattern.png
"$IM_CONVERT" -size 1280x800 -seed 5 plasma:fractal -depth 8 "PNG24:$pattern" ||
    e2e_fail "cannot make the screen pattern"
timeout 20 "$IM_DISPLAY" -window root "$pattern" || true

exe=$(e2e_make_program_folder program)
settings=$(dirname "$exe")/设置.ini
e2e_start_program "$exe" program
wid=$(e2e_wait_window "$E2E_TITLE")

# capture_window_area OUT: a full-screen capture; writes the part of the shot where the
# main window's frame stands.
capture_window_area() {
    local before=$E2E_TMP/.clip-before.png after=$E2E_TMP/.clip-after.png
    rm -f "$before"
    e2e_clipboard_offers image/png && e2e_read_clipboard_png "$before"
    read -r fx fy fw fh <<<"$(e2e_frame_geometry "$wid")"
    e2e_click_button "$wid" 全屏
    new_clipboard() {
        e2e_clipboard_offers image/png || return 1
        timeout 15 xclip -selection clipboard -t image/png -o >"$after" 2>/dev/null || return 1
        [[ ! -e $before ]] || ! cmp -s "$before" "$after"
    }
    e2e_wait_until 15 "a new picture on the clipboard after 全屏" new_clipboard
    e2e_crop "$after" "$fx" "$fy" "$fw" "$fh" "$1"
    e2e_crop "$pattern" "$fx" "$fy" "$fw" "$fh" "$E2E_TMP/pattern-area.png"
}

capture_window_area "$E2E_TMP/area-before.png"
diff=$(e2e_compare_ae "$E2E_TMP/area-before.png" "$E2E_TMP/pattern-area.png")
((diff > 0)) || e2e_fail "with no settings the capture does not show the main window"

e2e_click_button "$wid" 设置
options=$(e2e_wait_window 选项设置)
[[ ! -e $settings ]] || e2e_fail "opening the options window created $settings"

file_holds() { [[ -e $settings ]] && grep -q "^是否隐藏本窗口=$1"$'\r'"\?$" "$settings"; }
# 选择框1 lies at 32, 8, 144 x 24 in the client area.
e2e_click "$options" 60 20
e2e_wait_until 10 "$settings to hold 是否隐藏本窗口=假 after the first click" file_holds 假
# Elsewhere on the box: moving the pointer to where it already is never completes.
e2e_click "$options" 90 20
e2e_wait_until 10 "$settings to hold 是否隐藏本窗口=真 after the second click" file_holds 真
grep -q 是否播放 "$settings" && e2e_fail "the sound item was written although its box was not clicked: $(cat "$settings")"

wmctrl -i -c "$options" || e2e_fail "wmctrl could not close the options window"
e2e_wait_until 10 "the options window to close" e2e_not_window "$options"

capture_window_area "$E2E_TMP/area-after.png"
diff=$(e2e_compare_ae "$E2E_TMP/area-after.png" "$E2E_TMP/pattern-area.png")
((diff == 0)) ||
    e2e_fail "after ticking 截图时隐藏本窗口 the capture still shows the main window ($diff pixels differ from the screen's pattern)"
e2e_running "$E2E_PID" || e2e_fail "the program ended"

e2e_pass "options window writes each click at once; the next capture hides the main window"
