#!/usr/bin/env bash
# A second copy started while one runs exits 0 at once without showing a window; the
# first copy goes on running.
#
# "Without showing a window" is watched, not sampled: xprop -spy logs every change of
# the window manager's client list while the second copy runs, so even a window that
# flashes up for a moment is seen. A sentinel window (xlogo) mapped after the second
# copy has ended proves the log is complete up to that point.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 1280x800

first=$(e2e_make_program_folder first)
second=$(e2e_make_program_folder second)
[[ $(basename "$first") == "$(basename "$second")" && $first != "$second" ]] ||
    e2e_fail "the two program copies must share a file name in different folders"

e2e_start_program "$first" first
first_pid=$E2E_PID
first_wid=$(e2e_wait_window "$E2E_TITLE")

clients_log=$E2E_TMP/client-list.log
xprop -root -spy _NET_CLIENT_LIST >"$clients_log" 2>&1 &
e2e_track_pid $!
e2e_wait_until 10 "xprop to report the client list" test -s "$clients_log"

start_ns=$(date +%s%N)
e2e_start_program "$second" second
second_pid=$E2E_PID
e2e_wait_exit "$second_pid" 10 "the second copy (pid $second_pid)"
elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))
((E2E_RC == 0)) || e2e_fail "the second copy exited with code $E2E_RC, expected 0"
e2e_log "second copy exited 0 after ${elapsed_ms} ms"

xlogo -geometry 100x100+1100+600 >"$E2E_TMP/xlogo.log" 2>&1 &
e2e_track_pid $!
sentinel=$(timeout 10 xdotool search --sync --onlyvisible --class xlogo | head -n 1) ||
    e2e_fail "the sentinel xlogo window did not appear"
sentinel_hex=$(printf '0x%x' "$sentinel")
e2e_wait_until 10 "the client list to include the sentinel window" grep -q "$sentinel_hex" "$clients_log"

# Every client list seen before the sentinel must hold the first copy's window alone.
first_hex=$(printf '0x%x' "$first_wid")
while IFS= read -r line; do
    [[ $line == *"$sentinel_hex"* ]] && break
    ids=$(grep -o '0x[0-9a-f]*' <<<"$line" | tr '\n' ' ' || true)
    [[ $ids == "$first_hex " ]] ||
        e2e_fail "while the second copy ran, the window manager's client list was: ${ids% } (expected only $first_hex)"
done <"$clients_log"

e2e_running "$first_pid" || e2e_fail "the first copy is no longer running"
e2e_window_exists "$first_wid" || e2e_fail "the first copy's window is gone"
windows=$(e2e_find_windows "$E2E_TITLE" | wc -l)
((windows == 1)) || e2e_fail "$windows windows titled '$E2E_TITLE' are visible, expected 1"

e2e_pass "second copy exited 0 in ${elapsed_ms} ms without a window; the first copy still runs"
