#!/usr/bin/env bash
# Runs the region capture benchmark on a private Xvfb at 1920 x 1080 and at 3840 x 2160,
# with Qt's scale at each of $SCALES (default "1 2").
# Usage: [SCALES="1 2"] bench/region_capture_bench.sh [BENCH_BINARY] [Google Benchmark options...]
set -euo pipefail
bench=${1:-build/bench/region_capture_bench}
shift $(($# > 0 ? 1 : 0))
[[ -x $bench ]] || { echo "no benchmark binary at $bench (build first)" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

for size in 1920x1080 3840x2160; do
    # Xvfb picks a free display number and writes it to the file.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $tmp/display ]] && break
        sleep 0.05
    done
    [[ -s $tmp/display ]] || { echo "Xvfb did not start: $(cat "$tmp/xvfb.log")" >&2; exit 1; }
    # Qt's scale: the overlay works in device pixels, so a scaled display costs no more.
    for scale in ${SCALES:-1 2}; do
        echo "== screen $size, Qt scale $scale"
        DISPLAY=:$(cat "$tmp/display") QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale XDG_RUNTIME_DIR=$tmp \
            "$bench" "$@"
    done
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    : >"$tmp/display"
done
