# shellcheck shell=bash
# End-to-end helpers: faults. Sourced by ../lib.sh.

# Mount points at or below DIR, deepest first.
_e2e_mounts_below() {
    awk -v d="$1" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}
_e2e_unmount_below() {
    local m
    for m in $(_e2e_mounts_below "$1"); do
        umount -l "$m" 2>/dev/null || true
    done
}

# e2e_make_read_only DIR: DIR becomes read-only for every process, root included (root
# writes through file modes, so a read-only bind mount of DIR onto itself does it).
e2e_make_read_only() {
    local dir=$1
    ((EUID == 0)) || e2e_skip "a read-only bind mount needs root"
    mount --bind "$dir" "$dir" 2>"$E2E_TMP/mount.log" ||
        e2e_skip "cannot bind-mount here: $(cat "$E2E_TMP/mount.log")"
    E2E_MOUNTS+=("$dir")
    mount -o remount,bind,ro "$dir" 2>"$E2E_TMP/mount.log" ||
        e2e_fail "cannot make the bind mount of $dir read-only: $(cat "$E2E_TMP/mount.log")"
    if touch "$dir/.probe" 2>/dev/null; then
        rm -f "$dir/.probe"
        e2e_fail "$dir is still writable after the read-only mount"
    fi
}

# e2e_mount_small_disk DIR SIZE: a tmpfs of SIZE (e.g. 1m) on DIR, which must be empty.
e2e_mount_small_disk() {
    local dir=$1 size=$2
    ((EUID == 0)) || e2e_skip "mounting a tmpfs needs root"
    mkdir -p "$dir"
    mount -t tmpfs -o "size=$size,mode=755" tmpfs "$dir" 2>"$E2E_TMP/mount.log" ||
        e2e_skip "cannot mount a tmpfs here: $(cat "$E2E_TMP/mount.log")"
    E2E_MOUNTS+=("$dir")
}

# e2e_fill_disk DIR: fills the file system of DIR with the file DIR/filler, then checks
# that not even one byte more can be written there.
e2e_fill_disk() {
    local dir=$1
    dd if=/dev/zero of="$dir/filler" bs=4k 2>/dev/null || true
    if printf x 2>/dev/null >"$dir/.probe"; then
        rm -f "$dir/.probe"
        e2e_fail "the file system of $dir still takes writes after filling it"
    fi
    rm -f "$dir/.probe"
}

# e2e_dialogs PID: ids of the visible dialog windows (message boxes, the file and colour
# dialogs) of process PID. The program's own windows are normal windows, but for the
# options window: a transient of the main window, it is a dialog to the window manager.
e2e_dialogs() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == 选项设置 ]] && continue
        if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
            echo "$id"
        fi
    done
    return 0
}
e2e_no_dialog() { [[ -z $(e2e_dialogs "$1") ]]; }
e2e_has_dialog() { [[ -n $(e2e_dialogs "$1") ]]; }

# The save dialog '保存截图' of the program E2E_PID, and a message box left after it.
e2e_save_dialog_open() { [[ -n $(e2e_find_windows 保存截图) ]]; }
e2e_save_dialog_closed() { [[ -z $(e2e_find_windows 保存截图) ]]; }
e2e_message_only() { e2e_save_dialog_closed && e2e_has_dialog "$E2E_PID"; }

# e2e_managed_windows PID: ids of the visible windows of process PID that the window
# manager manages, bottom to top (tooltips, popups and overlays are not among them).
e2e_managed_windows() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//; s/,/ /g'); do
        xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" || continue
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && printf '%d\n' "$id"
    done
    return 0
}

# e2e_folder_state DIR: every file below DIR with its checksum, for comparing before
# and after (a half-written file or a stray temporary file shows as a difference).
e2e_folder_state() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}

# e2e_write_cups_config DIR SERVER_BIN: the configuration of a CUPS scheduler of the
# test's own in DIR (cupsd.conf and cups-files.conf: socket DIR/cups.sock, spool, state
# and logs below DIR, open to every local client), its filters and backends in SERVER_BIN.
e2e_write_cups_config() {
    local cups=$1 bin=$2
    mkdir -p "$cups/root" "$cups/spool/tmp" "$cups/state" "$cups/cache" "$cups/log"
    cat >"$cups/cupsd.conf" <<CONF
Listen $cups/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups/root
RequestRoot $cups/spool
TempDir $cups/spool/tmp
StateDir $cups/state
CacheDir $cups/cache
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
ServerBin $bin
DataDir /usr/share/cups
CONF
}

# e2e_make_cups_folder: the folder $E2E_CUPS of a CUPS scheduler of the test's own, and
# its socket exported as CUPS_SERVER, which the program must be given; e2e_start_cups
# then starts the scheduler. The machine's printers and services are left alone.
e2e_make_cups_folder() {
    [[ -z ${E2E_CUPS:-} ]] || return 0
    local tool
    for tool in cupsd lpadmin lpstat pdfinfo pdftoppm; do
        command -v "$tool" >/dev/null || e2e_fail "required tool '$tool' is missing (run scripts/setup.sh)"
    done
    # Filters and backends run as the user lp, so the folder may not lie in the test's
    # private temp dir.
    E2E_CUPS=$(mktemp -d /tmp/lanying-cups.XXXXXX) || e2e_fail "cannot make the CUPS folder"
    E2E_REMOVE+=("$E2E_CUPS")
    chmod 755 "$E2E_CUPS"
    export CUPS_SERVER=$E2E_CUPS/cups.sock
}

# e2e_start_cups SERVER_BIN: the scheduler of e2e_make_cups_folder, its filters and
# backends in SERVER_BIN, once it answers on $CUPS_SERVER.
e2e_start_cups() {
    e2e_make_cups_folder
    e2e_write_cups_config "$E2E_CUPS" "$1"
    cupsd -f -c "$E2E_CUPS/cupsd.conf" -s "$E2E_CUPS/cups-files.conf" >"$E2E_TMP/cupsd.log" 2>&1 &
    e2e_track_pid $!
    _e2e_scheduler_up() { lpstat -r 2>/dev/null | grep -q 'is running'; }
    e2e_wait_until 15 "the CUPS scheduler on $CUPS_SERVER (log: $E2E_CUPS/log/error_log)" _e2e_scheduler_up
}

# e2e_start_print_server: a CUPS scheduler of the test's own whose default queue keeps
# each job as a file $E2E_PRINT_OUT/job-N.pdf: Qt hands CUPS a PDF, and the raw queue
# passes it on as it is.
e2e_start_print_server() {
    local d
    e2e_make_cups_folder
    local cups=$E2E_CUPS
    mkdir -p "$cups/bin/backend" "$cups/out"
    chmod 777 "$cups/out"
    for d in /usr/lib/cups/*; do
        [[ $(basename "$d") == backend ]] || ln -s "$d" "$cups/bin/"
    done
    cat >"$cups/bin/backend/tofile" <<'BACKEND'
#!/bin/sh
# Keeps each job as a file in the folder that the device URI names.
[ $# -eq 0 ] && { echo 'direct tofile "Unknown" "File"'; exit 0; }
dir=${DEVICE_URI#tofile:}
cat ${6:+"$6"} >"$dir/job-$1.part" && mv "$dir/job-$1.part" "$dir/job-$1.pdf"
BACKEND
    chmod 755 "$cups/bin/backend/tofile"
    e2e_start_cups "$cups/bin"
    # Raw queues are deprecated, and lpadmin says so.
    lpadmin -p lanying-file -E -v "tofile:$cups/out" -m raw >"$E2E_TMP/lpadmin.log" 2>&1 ||
        e2e_fail "lpadmin could not add the queue: $(cat "$E2E_TMP/lpadmin.log")"
    lpadmin -d lanying-file || e2e_fail "lpadmin could not make lanying-file the default printer"
    E2E_PRINT_OUT=$cups/out
    e2e_log "print server $CUPS_SERVER, jobs in $E2E_PRINT_OUT"
}

# e2e_print_jobs: how many jobs the print server has written out.
e2e_print_jobs() { find "$E2E_PRINT_OUT" -name 'job-*.pdf' | wc -l; }
