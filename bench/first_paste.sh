#!/usr/bin/env bash
# How soon a shot can be pasted: on a private Xvfb with openbox at 1920 x 1080 and at
# 3840 x 2160, the screen showing a photo-like picture (ImageMagick plasma, fixed seed),
# the real program captures the full screen and xclip pastes its image/png, timed from the
# start of xclip to its last byte written:
#   - at once: as soon as the clipboard offers image/png after the click on 全屏;
#   - after 0.5 s: half a second after the click, a person's quickest paste;
#   - repeat: the same bytes pasted again right after each of those.
# Prints medians over ROUNDS captures (default 7) and checks the goals: a paste at 0.5 s
# within 1.5 x a repeat paste, a paste at once under 150 ms at 3840 x 2160.
#
# Usage: bench/first_paste.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../build}")
rounds=${ROUNDS:-7}
for tool in Xvfb openbox xprop xdotool xclip /usr/bin/convert /usr/bin/display python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (run scripts/setup.sh)" >&2; exit 1; }
done
[[ -x $build/app/lanying ]] || { echo "build first: $build/app/lanying is missing" >&2; exit 1; }

tmp=$(mktemp -d)
# shellcheck source=bench/desktop.sh
source "$here/desktop.sh"
trap 'stop_desktop; rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime" "$tmp/program"
export XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
# A name of its own: the program ends a second copy of its executable name at once.
program=$tmp/program/lanying-paste-$$
cp "$build/app/lanying" "$program"
printf '[截图时声音]\r\n是否播放=假\r\n' >"$tmp/program/设置.ini"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
offers_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
# paste: prints the milliseconds from xclip's start to its end, the PNG kept in $tmp/paste.png.
paste() {
    local start end
    start=$(date +%s%N)
    xclip -selection clipboard -t image/png -o >"$tmp/paste.png"
    end=$(date +%s%N)
    python3 -c "print(f'{($end - $start) / 1e6:.1f}')"
}
median() { python3 -c "import statistics, sys; print(f'{statistics.median(map(float, sys.argv[1:])):.1f}')" "$@"; }

declare -A fig
for size in 1920x1080 3840x2160; do
    echo "== $size" >&2
    start_desktop "$size"

    "$program" >"$tmp/program.log" 2>&1 &
    pids+=($!)
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^览影截图工具V5.0$' | head -n 1)
    click_full_screen() {
        xdotool mousemove --window "$wid" 70 41
        xdotool mousemove --window "$wid" --sync 69 40
        # The clipboard of the capture before is taken from us first, so that "offers
        # image/png" below means this capture's offer.
        printf x | xclip -selection clipboard -i
        xdotool click 1
    }
    at_once=() at_half=() repeat=()
    for ((r = 0; r < rounds; r++)); do
        click_full_screen
        wait_for 10 offers_png
        at_once+=("$(paste)")
        repeat+=("$(paste)")
        click_full_screen
        clicked=$(now_ms)
        wait_for 10 offers_png
        sleep "$(python3 -c "print(max(0, 0.5 - ($(now_ms) - $clicked) / 1000))")"
        at_half+=("$(paste)")
        repeat+=("$(paste)")
    done
    fig[once,$size]=$(median "${at_once[@]}")
    fig[half,$size]=$(median "${at_half[@]}")
    fig[repeat,$size]=$(median "${repeat[@]}")
    fig[bytes,$size]=$(wc -c <"$tmp/paste.png")
    stop_desktop
done

ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }
check() { python3 -c "import sys; print('yes' if float(sys.argv[1]) <= float(sys.argv[2]) else 'NO')" "$1" "$2"; }
a=1920x1080 b=3840x2160
failed=0
for size in "$a" "$b"; do
    fig[ratio,$size]=$(ratio "${fig[half,$size]}" "${fig[repeat,$size]}")
    fig[ok_ratio,$size]=$(check "${fig[ratio,$size]}" 1.5)
    [[ ${fig[ok_ratio,$size]} == yes ]] || failed=1
done
fig[ok_once]=$(check "${fig[once,$b]}" 150)
[[ ${fig[ok_once]} == yes ]] || failed=1
row() { printf '| %s | %s | %s | %s |\n' "$@"; }
echo
echo "## First paste of a capture, medians of $rounds, ms (Xvfb, photo-like screen, xclip)"
echo
row figure 1920x1080 3840x2160 goal
row --- ---: ---: ---
row "paste at once after the capture" "${fig[once,$a]}" "${fig[once,$b]} (${fig[ok_once]})" "< 150 at 4K"
row "paste 0.5 s after the capture" "${fig[half,$a]}" "${fig[half,$b]}" ""
row "repeat paste of the same bytes" "${fig[repeat,$a]}" "${fig[repeat,$b]}" ""
row "0.5 s paste / repeat paste" "${fig[ratio,$a]} (${fig[ok_ratio,$a]})" "${fig[ratio,$b]} (${fig[ok_ratio,$b]})" "<= 1.5"
row "PNG bytes" "${fig[bytes,$a]}" "${fig[bytes,$b]}" ""
echo
echo "Reproduce: cmake --build build && bash bench/first_paste.sh build"
exit "$failed"
