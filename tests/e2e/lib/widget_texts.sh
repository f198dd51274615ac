# shellcheck shell=bash
# End-to-end helpers: widget texts. Sourced by ../lib.sh.

# e2e_start_accessibility_bus: a D-Bus session of the test's own, on which the program
# shows its widgets to assistive tools (AT-SPI); e2e_widget_texts reads them back. Exports
# DBUS_SESSION_BUS_ADDRESS and QT_LINUX_ACCESSIBILITY_ALWAYS_ON, which the program must be given.
e2e_start_accessibility_bus() {
    command -v dbus-daemon >/dev/null || e2e_fail "required tool 'dbus-daemon' is missing (run scripts/setup.sh)"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || e2e_fail "python3-pyatspi is missing (run scripts/setup.sh)"
    local out
    out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || e2e_fail "dbus-daemon did not start"
    export DBUS_SESSION_BUS_ADDRESS=${out%%$'\n'*} QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    e2e_track_pid "${out##*$'\n'}"
    e2e_log "D-Bus session $DBUS_SESSION_BUS_ADDRESS"
}

# e2e_widget_texts: "WINDOW<TAB>ROLE<TAB>NAME" for each widget of the program on the screen.
e2e_widget_texts() {
    timeout 20 /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../widget_texts.py" "$E2E_EXE_NAME" 2>/dev/null || true
}

# e2e_has_widget WINDOW ROLE NAME: the program shows such a widget in the window titled WINDOW.
e2e_has_widget() { e2e_widget_texts | grep -qxF "$1"$'\t'"$2"$'\t'"$3"; }
