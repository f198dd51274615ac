#!/usr/bin/env bash
# Runs window_pick_bench on a private 1920 x 1080 Xvfb display with openbox.
# Usage: bench/run_window_pick_bench.sh BUILD_DIR [DISPLAY_NUMBER]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [DISPLAY_NUMBER]}
n=${2:-99}
Xvfb ":$n" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=:$n openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
    DISPLAY=:$n xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
DISPLAY=:$n "$build/bench/window_pick_bench" --benchmark_time_unit=ms
