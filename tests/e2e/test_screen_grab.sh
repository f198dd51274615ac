#!/usr/bin/env bash
# The desktop's grab of the screen is the screen as it is then, whatever other programs
# drew in between, and a shot still held is never grabbed over.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
check=${E2E_SCREEN_GRAB:-}
[[ -x $check ]] || e2e_fail "the check program is missing (E2E_SCREEN_GRAB='$check')"
e2e_start_xvfb 1280x800
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$E2E_TMP "$check" >"$E2E_TMP/check.log" 2>&1 || {
    cat "$E2E_TMP/check.log" >&2
    e2e_fail "a grab is not the screen as it is then (log above)"
}
e2e_pass "each grab is the screen as it is then: $(grep -c '\[       OK \]' "$E2E_TMP/check.log") checks"
