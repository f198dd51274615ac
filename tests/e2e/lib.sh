# shellcheck shell=bash disable=SC2034  # the settings below are read by the tests
# Helpers for the end-to-end tests: a private Xvfb + openbox per test, a private
# copy of the program folder, input through xdotool, clipboard through xclip and
# picture checks through ImageMagick.
#
# Usage in a test:   source "$(dirname "$0")/lib.sh"; e2e_init "$1"
# Helpers that return a value print it; call them as a plain assignment
# (`wid=$(e2e_wait_window ...)`, never `local wid=$(...)`) so a failure stops the test.

set -euo pipefail
shopt -s inherit_errexit

E2E_TITLE='览影截图工具V5.0'
E2E_OUTER_W=537
E2E_OUTER_H=432
E2E_BACKDROP='8080FF'

# Client-area rectangles "left top width height" of the main window's controls.
declare -A E2E_BUTTON=(
    [窗口]='9 16 32 48'   [全屏]='53 16 32 48'  [区域]='97 16 32 48'
    [放大]='141 16 32 48' [编辑]='185 16 32 48' [清除]='229 16 32 48'
    [保存]='273 16 32 48' [打印]='322 16 32 48'
    [设置]='471 72 52 48' [关于]='471 252 52 48' [退出]='471 343 52 48'
)
E2E_CAPTIONS=(窗口 全屏 区域 放大 编辑 清除 保存 打印 设置 关于 退出)
E2E_PREVIEW='8 72 456 320'

# Trusted ImageMagick tools: /usr/local/bin/convert may shadow the real one.
IM_CONVERT=/usr/bin/convert
IM_COMPARE=/usr/bin/compare
IM_IDENTIFY=/usr/bin/identify
IM_IMPORT=/usr/bin/import
IM_DISPLAY=/usr/bin/display

E2E_PIDS=()          # everything this test started, killed in reverse order on exit
E2E_MOUNTS=()        # mount points this test made, unmounted after those processes
E2E_REMOVE=()        # paths outside the temp dir that this test made, removed last

e2e_log() { printf '[%s %s] %s\n' "${E2E_NAME:-e2e}" "$(date +%T.%3N)" "$*" >&2; }

e2e_fail() {
    printf 'FAIL [%s]: %s\n' "${E2E_NAME:-e2e}" "$*" >&2
    exit 1
}

e2e_pass() { printf 'PASS [%s]: %s\n' "${E2E_NAME:-e2e}" "$*"; }

# ctest counts a test that exits with this code as skipped (tests/e2e/CMakeLists.txt).
E2E_SKIPPED=77
e2e_skip() {
    printf 'SKIP [%s]: %s\n' "${E2E_NAME:-e2e}" "$*"
    exit "$E2E_SKIPPED"
}

# e2e_init EXECUTABLE: checks tools, makes the test's temp dir, installs the clean-up trap.
e2e_init() {
    E2E_NAME=$(basename "${0%.sh}")
    E2E_EXE=${1:-}
    [[ -n $E2E_EXE ]] || e2e_fail "usage: $0 PATH_TO_lanying"
    [[ -f $E2E_EXE && -x $E2E_EXE ]] || e2e_fail "program '$E2E_EXE' does not exist or is not executable"
    E2E_EXE=$(readlink -f "$E2E_EXE")

    local tool
    for tool in Xvfb openbox xdotool xprop xdpyinfo xwininfo xclip wmctrl fc-list timeout \
        "$IM_CONVERT" "$IM_COMPARE" "$IM_IDENTIFY" "$IM_IMPORT" "$IM_DISPLAY"; do
        command -v "$tool" >/dev/null || e2e_fail "required tool '$tool' is missing (run scripts/setup.sh)"
    done

    # Under ctest, E2E_ARTIFACTS keeps the latest run of each test in the build tree
    # (ctest never runs one test twice at once); run by hand, a fresh temp dir is used.
    if [[ -n ${E2E_ARTIFACTS:-} ]]; then
        E2E_TMP=$E2E_ARTIFACTS/$E2E_NAME
        _e2e_unmount_below "$E2E_TMP" # left by an earlier run that was killed
        rm -rf -- "$E2E_TMP"
        mkdir -p -- "$E2E_TMP" || e2e_fail "cannot create $E2E_TMP"
    else
        E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/lanying-e2e-$E2E_NAME.XXXXXX")
    fi
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # A name of our own for the program copies: the program lets only one process of
    # its executable's name run, and ctest runs e2e tests in parallel. 14 characters
    # stay inside the 15 that /proc/PID/comm keeps.
    local suffix
    suffix=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    E2E_EXE_NAME="lanying-$suffix"

    mkdir -m 700 "$E2E_TMP/runtime"
    mkdir "$E2E_TMP/cwd"
    export XDG_RUNTIME_DIR=$E2E_TMP/runtime
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
    e2e_log "temp dir $E2E_TMP"
}

e2e_cleanup() {
    local rc=$? i pid
    trap - EXIT
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        if e2e_running "$pid"; then
            kill -TERM "$pid" 2>/dev/null || true
            e2e_poll 3 e2e_not_running "$pid" || kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    for ((i = ${#E2E_MOUNTS[@]} - 1; i >= 0; i--)); do
        umount "${E2E_MOUNTS[i]}" 2>/dev/null || umount -l "${E2E_MOUNTS[i]}" 2>/dev/null ||
            e2e_log "could not unmount ${E2E_MOUNTS[i]}"
    done
    for i in "${E2E_REMOVE[@]}"; do
        rm -rf -- "$i"
    done
    # The executable copies are the bulk of the folder; screenshots and logs stay.
    rm -f -- "$E2E_TMP"/*/"$E2E_EXE_NAME"
    if ((rc == 0)); then
        e2e_log "passed; artefacts in $E2E_TMP"
    elif ((rc == E2E_SKIPPED)); then
        e2e_log "skipped"
    else
        e2e_log "failed (exit $rc); artefacts and logs in $E2E_TMP"
        local log
        for log in "$E2E_TMP"/*.log; do
            [[ -s $log ]] || continue
            echo "----- $log (last 20 lines)" >&2
            tail -n 20 "$log" >&2
        done
    fi
    exit "$rc"
}

e2e_track_pid() { E2E_PIDS+=("$1"); }

# True while PID exists and is not a zombie.
e2e_running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != Z ]]
}
e2e_not_running() { ! e2e_running "$1"; }

# e2e_poll SECONDS CMD...: runs CMD until it succeeds; returns 1 if the deadline passes first.
e2e_poll() {
    local secs=$1
    shift
    local deadline=$(($(date +%s%N) + secs * 1000000000))
    while :; do
        if "$@"; then return 0; fi
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.05
    done
}

# e2e_wait_until SECONDS DESCRIPTION CMD...: like e2e_poll, but fails the test on timeout.
e2e_wait_until() {
    local secs=$1 what=$2
    shift 2
    e2e_poll "$secs" "$@" || e2e_fail "timed out after ${secs}s waiting for: $what"
}

# The helpers, by what they deal with.
_e2e_lib_dir=$(dirname "${BASH_SOURCE[0]}")/lib
# shellcheck source=lib/x_server.sh
source "$_e2e_lib_dir/x_server.sh"
# shellcheck source=lib/program.sh
source "$_e2e_lib_dir/program.sh"
# shellcheck source=lib/windows.sh
source "$_e2e_lib_dir/windows.sh"
# shellcheck source=lib/clipboard.sh
source "$_e2e_lib_dir/clipboard.sh"
# shellcheck source=lib/pictures.sh
source "$_e2e_lib_dir/pictures.sh"
# shellcheck source=lib/faults.sh
source "$_e2e_lib_dir/faults.sh"
# shellcheck source=lib/widget_texts.sh
source "$_e2e_lib_dir/widget_texts.sh"
