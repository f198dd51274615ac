#!/usr/bin/env bash
# Runs the capture benchmark on Xvfb at 1920x1080 and 3840x2160 and prints the medians.
# Usage: bash bench/run_capture_bench.sh [build-dir]
set -euo pipefail
build=${1:-build}
bin=$build/bench/capture_bench
[[ -x $bin ]] || { echo "build first: $bin is missing" >&2; exit 1; }
for size in 1920x1080 3840x2160; do
    display=:$((90 + RANDOM % 9))
    Xvfb "$display" -screen 0 "${size}x24" -noreset -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    echo "== $size"
    DISPLAY=$display "$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_filter='Floor|Path' 2>/dev/null | grep -E 'median|Benchmark'
    DISPLAY=$display "$bin" --benchmark_filter=Memory 2>/dev/null | grep -E 'Memory'
    kill $xvfb; wait $xvfb 2>/dev/null || true
    trap - EXIT
done
