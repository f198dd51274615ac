#!/usr/bin/env bash
# Side by side, on a private Xvfb with openbox at 1920 x 1080 and at 3840 x 2160, the screen
# showing a photo-like picture (ImageMagick plasma, fixed seed, as the root background),
# and a sound server of our own (null output), so that our capture plays its sound:
#   - a full-screen capture saved as a JPEG file of quality 70: our click-to-file path and
#     the floor of this machine (bench/capture_to_jpeg_bench), against scrot, maim and
#     ImageMagick's import, each less a 1 x 1 scrot run (process start-up), by hyperfine;
#   - start-up until the main window is mapped (bench/startup_bench);
#   - one editor preview frame (bench/editor_preview_bench) and one rubber-band frame of
#     the region overlay (bench/region_capture_bench).
# Prints one markdown table of medians and ratios at the end.
#
# Usage: bench/peers.sh [BUILD_DIR]      (PEER_RUNS=30 runs of each peer)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../build}")
runs=${PEER_RUNS:-30}
for tool in Xvfb openbox xprop hyperfine scrot maim /usr/bin/import /usr/bin/convert \
    /usr/bin/display python3 pulseaudio pactl; do
    command -v "$tool" >/dev/null || { echo "missing $tool (run scripts/setup.sh)" >&2; exit 1; }
done
for b in capture_to_jpeg_bench startup_bench editor_preview_bench region_capture_bench; do
    [[ -x $build/bench/$b ]] || { echo "build first: $build/bench/$b is missing" >&2; exit 1; }
done

tmp=$(mktemp -d)
# shellcheck source=bench/desktop.sh
source "$here/desktop.sh"
sound_server=
cleanup() {
    stop_desktop
    if [[ -n $sound_server ]]; then
        kill "$sound_server" 2>/dev/null || true
        wait "$sound_server" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -m 700 "$tmp/runtime"
# The benchmarks run the program's start-up, which ends a second copy of an executable
# name at once: copies under names of their own keep others' runs from ending ours.
mkdir "$tmp/bin"
for b in capture_to_jpeg_bench startup_bench editor_preview_bench region_capture_bench; do
    cp "$build/bench/$b" "$tmp/bin/$b-$$"
done
bench() { echo "$tmp/bin/$1-$$"; }
export XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

# A sound server of our own, as a desktop has one: our capture plays its sound.
export PULSE_SERVER=unix:$tmp/pulse
HOME=$tmp pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=out" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$tmp/pulse" \
    --log-target=file:"$tmp/pulse.log" >/dev/null 2>&1 &
sound_server=$!

# json FILE EXPRESSION: a Python expression over the JSON document d of FILE.
json() { python3 -c "import json, sys; d = json.load(open(sys.argv[1])); print($2)" "$1"; }

sound_server_up() { pactl info >/dev/null 2>&1; }
wait_for 10 sound_server_up

declare -A fig
sizes=(1920x1080 3840x2160)
for size in "${sizes[@]}"; do
    echo "== $size" >&2
    start_desktop "$size"

    echo "   capture to JPEG: ours and the floor" >&2
    JPEG_BENCH_DIR=$tmp "$(bench capture_to_jpeg_bench)" --benchmark_format=json \
        >"$tmp/ours.json" 2>"$tmp/ours.log"
    fig[ours,$size]=$(json "$tmp/ours.json" 'd["benchmarks"][0]["ours_median_ms"]')
    fig[floor,$size]=$(json "$tmp/ours.json" 'd["benchmarks"][0]["floor_median_ms"]')

    echo "   capture to JPEG: scrot, maim, import ($runs runs each)" >&2
    hyperfine -N --warmup 3 --runs "$runs" --export-json "$tmp/peers.json" \
        "scrot -o -q 70 $tmp/scrot.jpg" \
        "maim -f jpg -m 7 $tmp/maim.jpg" \
        "/usr/bin/import -window root -quality 70 $tmp/import.jpg" \
        "scrot -o -a 0,0,1,1 $tmp/tiny.jpg" >"$tmp/hyperfine.log" 2>&1
    i=0
    for peer in scrot maim import tiny; do
        fig[$peer,$size]=$(json "$tmp/peers.json" "d['results'][$i]['median'] * 1000")
        i=$((i + 1))
    done

    echo "   start-up" >&2
    STARTUP_BENCH_PROGRAM=$build/app/lanying "$(bench startup_bench)" --benchmark_format=json \
        >"$tmp/startup.json" 2>"$tmp/startup.log"
    fig[startup,$size]=$(json "$tmp/startup.json" \
        '[b["real_time"] for b in d["benchmarks"] if b.get("aggregate_name") == "median"][0]')

    echo "   region overlay rubber-band frame" >&2
    "$(bench region_capture_bench)" --benchmark_filter=RubberBand --benchmark_format=json \
        >"$tmp/region.json" 2>"$tmp/region.log"
    fig[band,$size]=$(json "$tmp/region.json" \
        '[b["real_time"] for b in d["benchmarks"] if b.get("aggregate_name") == "median"][0]')
    stop_desktop
done

echo "== editor preview frames (offscreen)" >&2
QT_QPA_PLATFORM=offscreen "$(bench editor_preview_bench)" --benchmark_format=json \
    >"$tmp/editor.json" 2>"$tmp/editor.log"
for size in "${sizes[@]}"; do
    args=${size/x//}
    fig[arrow,$size]=$(json "$tmp/editor.json" \
        "[b['median_ms'] for b in d['benchmarks'] if b['name'].startswith('BM_ArrowPreviewFrame/$args/')][0]")
    fig[long_arrow,$size]=$(json "$tmp/editor.json" \
        "[b['median_ms'] for b in d['benchmarks'] if b['name'].startswith('BM_LongArrowPreviewFrame/$args/')][0]")
done

# ---------------------------------------------------------------- the table

ms() { printf '%.1f' "$1"; }
ms2() { printf '%.2f' "$1"; }
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }
net() { python3 -c "import sys; print(max(float(sys.argv[1]) - float(sys.argv[2]), 0.001))" "$1" "$2"; }
check() { # VALUE LIMIT: "yes" when VALUE <= LIMIT
    python3 -c "import sys; print('yes' if float(sys.argv[1]) <= float(sys.argv[2]) else 'NO')" "$1" "$2"
}

failed=0
row() { printf '| %s | %s | %s | %s |\n' "$@"; }
echo
echo "## Side by side, medians in ms (Xvfb with openbox, photo-like screen)"
echo
row figure 1920x1080 3840x2160 goal
row --- ---: ---: ---
for size in "${sizes[@]}"; do
    for peer in scrot maim import; do
        fig[net_$peer,$size]=$(net "${fig[$peer,$size]}" "${fig[tiny,$size]}")
    done
done
a=1920x1080 b=3840x2160
row "ours: click on 全屏 + save as JPEG q70, to the file closed" "$(ms "${fig[ours,$a]}")" "$(ms "${fig[ours,$b]}")" ""
row "floor: shm grab + TurboJPEG q70 + write" "$(ms "${fig[floor,$a]}")" "$(ms "${fig[floor,$b]}")" ""
row "scrot -o -q 70, run" "$(ms "${fig[scrot,$a]}")" "$(ms "${fig[scrot,$b]}")" ""
row "maim -f jpg -m 7, run" "$(ms "${fig[maim,$a]}")" "$(ms "${fig[maim,$b]}")" ""
row "import -window root -quality 70, run" "$(ms "${fig[import,$a]}")" "$(ms "${fig[import,$b]}")" ""
row "scrot 1 x 1 (process start-up)" "$(ms "${fig[tiny,$a]}")" "$(ms "${fig[tiny,$b]}")" ""
row "scrot less start-up" "$(ms "${fig[net_scrot,$a]}")" "$(ms "${fig[net_scrot,$b]}")" ""
row "maim less start-up" "$(ms "${fig[net_maim,$a]}")" "$(ms "${fig[net_maim,$b]}")" ""
row "import less start-up" "$(ms "${fig[net_import,$a]}")" "$(ms "${fig[net_import,$b]}")" ""
for size in "$a" "$b"; do
    fig[r_floor,$size]=$(ratio "${fig[ours,$size]}" "${fig[floor,$size]}")
    for peer in scrot maim import; do
        fig[r_$peer,$size]=$(ratio "${fig[ours,$size]}" "${fig[net_$peer,$size]}")
    done
    for goal in "r_floor 1.3" "r_scrot 0.5" "startup 150"; do
        read -r key limit <<<"$goal"
        fig[ok_$key,$size]=$(check "${fig[$key,$size]}" "$limit")
        [[ ${fig[ok_$key,$size]} == yes ]] || failed=1
    done
done
row "ours / floor" "${fig[r_floor,$a]} (${fig[ok_r_floor,$a]})" "${fig[r_floor,$b]} (${fig[ok_r_floor,$b]})" "<= 1.3"
row "ours / scrot" "${fig[r_scrot,$a]} (${fig[ok_r_scrot,$a]})" "${fig[r_scrot,$b]} (${fig[ok_r_scrot,$b]})" "<= 0.5"
row "ours / maim" "${fig[r_maim,$a]}" "${fig[r_maim,$b]}" ""
row "ours / import" "${fig[r_import,$a]}" "${fig[r_import,$b]}" ""
row "start-up to main window mapped" "$(ms "${fig[startup,$a]}") (${fig[ok_startup,$a]})" \
    "$(ms "${fig[startup,$b]}") (${fig[ok_startup,$b]})" "< 150"
row "editor preview frame, arrow (offscreen)" "$(ms2 "${fig[arrow,$a]}")" "$(ms2 "${fig[arrow,$b]}")" ""
row "editor preview frame, long arrow (offscreen)" "$(ms2 "${fig[long_arrow,$a]}")" "$(ms2 "${fig[long_arrow,$b]}")" ""
row "region overlay rubber-band frame, painted" "$(ms2 "${fig[band,$a]}")" "$(ms2 "${fig[band,$b]}")" ""
echo
echo "Reproduce: cmake --build build && bench/peers.sh build"
if ((failed)); then
    echo "A goal was missed."
    exit 1
fi
