#!/usr/bin/env bash
# run_fuzz.sh FUZZER SEEDS WORK SECONDS [libFuzzer options...]
# Runs one fuzz target for SECONDS from the seeds and what earlier runs found in WORK/found.
# On success prints one summary line (also kept in WORK/summary); on a fault prints the
# report and where the input that caused it was saved, and fails.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
shift 4
name=$(basename "$fuzzer")
mkdir -p "$work/found"
rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*
log=$work/fuzz.log
# The targets write a file for every input: in memory where there is room, not on disk.
scratch=$(mktemp -d "$( [[ -w /dev/shm ]] && echo /dev/shm || echo "$work")/$name.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$@" "$work/found" "$seeds" >"$log" 2>&1 || status=$?
if ((status != 0)); then
    tail -n 80 "$log"
    echo "$name: FAILED (exit $status); input kept in:" $(ls "$work"/crash-* "$work"/leak-* \
        "$work"/timeout-* "$work"/oom-* 2>/dev/null)
    exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
cov=$(grep -oE 'cov: [0-9]+' <<<"$done_line" || true)
corpus=$(grep -oE 'corp: [0-9]+/[0-9a-zA-Z]+' <<<"$done_line" || true)
echo "$name: $runs inputs in ${seconds}s, no faults (${cov:-cov: ?}, ${corpus:-corp: ?})" |
    tee "$work/summary"
