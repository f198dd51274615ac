#!/usr/bin/env bash
# "打印" with no printer at all tells the user so in a message box. With a CUPS queue of
# the cups-pdf driver as the default printer, one click makes one job whose PDF page holds
# the shot at the printable area's corner (the PPD's, within one pixel: no margin of
# Qt's own), at one printer unit (1/96 inch) per pixel: rendered at 96 dpi the picture is
# exactly the shot's size.
#
# The test runs a CUPS scheduler of its own (its own configuration, spool and socket, told
# to the program through CUPS_SERVER), so it needs no running service and leaves the
# machine's printers alone. cups-pdf writes into the folder its configuration names for
# the user (root: /root/PDF as Debian ships it); the test removes the PDF it made there.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[[ -f $ppd && -x /usr/lib/cups/backend/cups-pdf ]] || e2e_fail "cups-pdf is not installed (run scripts/setup.sh)"
# The scheduler starts only after the case with no printer, on the socket the program is
# given from the start.
e2e_make_cups_folder

e2e_start_desktop 640x480
pattern=$E2E_TMP/pattern.png
"$IM_CONVERT" -size 640x480 -seed 3 plasma:fractal -depth 8 "PNG24:$pattern" ||
    e2e_fail "cannot make the screen pattern"
timeout 20 "$IM_DISPLAY" -window root "$pattern" || true

exe=$(e2e_make_program_folder program)
e2e_start_program "$exe" program CUPS_SERVER="$CUPS_SERVER"
wid=$(e2e_wait_window "$E2E_TITLE")

e2e_click_button "$wid" 全屏
e2e_wait_until 15 "the clipboard to offer image/png after 全屏" e2e_clipboard_offers image/png
shot=$E2E_TMP/shot.png
e2e_read_clipboard_png "$shot"

# ---- no printer: a message box
e2e_click_button "$wid" 打印
e2e_wait_until 15 "a message box after 打印 with no printer" e2e_has_dialog "$E2E_PID"
xdotool key Return # the message box has the focus
e2e_wait_until 10 "the message box to close" e2e_no_dialog "$E2E_PID"
"$IM_IDENTIFY" -format '%m %wx%h' "$(dirname "$exe")/temp.jpg" | grep -Eqx 'BMP[23]? 640x480' ||
    e2e_fail "the scratch file temp.jpg does not hold the 640x480 shot as BMP"

# ---- a cups-pdf queue as the default printer
e2e_start_cups /usr/lib/cups
lpadmin -p lanying-pdf -E -v cups-pdf:/ -P "$ppd" 2>"$E2E_TMP/lpadmin.log" ||
    e2e_fail "lpadmin could not add the cups-pdf queue: $(cat "$E2E_TMP/lpadmin.log")"
lpadmin -d lanying-pdf || e2e_fail "lpadmin could not make lanying-pdf the default printer"

# Where cups-pdf puts the PDF of a job of this user.
out=$(sed -n 's/^Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf | tail -n 1)
[[ -n $out ]] || out='/var/spool/cups-pdf/${USER}' # cups-pdf's own default
user=$(id -un)
home=$(getent passwd "$user" | cut -d: -f6)
out=$(sed "s|\${HOME}|$home|g; s|\${USER}|$user|g" <<<"$out")
mkdir -p "$out"
before=$(ls -1 "$out")
pdf=
new_pdf() {
    local f
    if [[ -z $pdf ]]; then
        f=$(comm -13 <(echo "$before") <(ls -1 "$out") | grep '\.pdf$' | head -n 1)
        [[ -n $f ]] || return 1
        pdf=$out/$f
        E2E_REMOVE+=("$pdf")
    fi
    # Complete once cups-pdf has let go of it and no job is left.
    [[ -z $(lpstat -o 2>/dev/null) ]] && pdfinfo "$pdf" >/dev/null 2>&1
}

xdotool mousemove 0 0 # the pointer rests on 打印: move it off, so the click moves it back
e2e_click_button "$wid" 打印
e2e_wait_until 60 "a new PDF from cups-pdf in $out (scheduler log: $E2E_CUPS/log/error_log)" new_pdf
e2e_no_dialog "$E2E_PID" || e2e_fail "a message box showed although the printer is there"
jobs=$(lpstat -W completed -o | grep -c lanying-pdf || true)
((jobs == 1)) || e2e_fail "$jobs jobs reached the queue, expected 1"
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages:[[:space:]]*//p')
((pages == 1)) || e2e_fail "the PDF has $pages pages, expected 1"

page=$E2E_TMP/page
pdftoppm -r 96 -png -singlefile "$pdf" "$page" || e2e_fail "pdftoppm cannot render $pdf"
cp "$pdf" "$E2E_TMP/printed.pdf"
# What is on the page besides white paper.
read -r pw ph px py <<<"$("$IM_CONVERT" "$page.png" -bordercolor white -border 1 -fuzz 3% -trim \
    -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info:)"
echo "picture on the page: ${pw}x${ph} at $px,$py (page: $E2E_TMP/page.png)"
((pw >= 639 && pw <= 641 && ph >= 479 && ph <= 481)) ||
    e2e_fail "the printed picture is ${pw}x${ph} at 96 dpi, expected the shot's 640x480"
# The page origin is the corner of the printable area that the queue's PPD gives for its
# default paper: the picture starts there, within one pixel (rendering rounds).
paper=$(sed -n 's/^\*DefaultPageSize:[[:space:]]*//p' "$ppd" | tr -d '\r')
read -r llx _ _ ury <<<"$(sed -n "s|^\*ImageableArea $paper[/:][^\"]*\"\([^\"]*\)\".*|\1|p" "$ppd")"
read -r _ paper_h <<<"$(sed -n "s|^\*PaperDimension $paper[/:][^\"]*\"\([^\"]*\)\".*|\1|p" "$ppd")"
[[ -n $llx && -n $ury && -n $paper_h ]] || e2e_fail "cannot read the printable area of $paper from $ppd"
read -r ox oy <<<"$(awk -v l="$llx" -v u="$ury" -v h="$paper_h" 'BEGIN { printf "%d %d\n", l * 96 / 72 + 0.5, (h - u) * 96 / 72 + 0.5 }')"
((px >= ox - 1 && px <= ox + 1 && py >= oy - 1 && py <= oy + 1)) ||
    e2e_fail "the printed picture starts at $px,$py (1/96 inch), not at the printable area's corner $ox,$oy"
e2e_crop "$page.png" "$px" "$py" 640 480 "$E2E_TMP/printed.png"
psnr=$("$IM_COMPARE" -metric PSNR "$E2E_TMP/printed.png" "$shot" null: 2>&1) || true
awk -v p="$psnr" 'BEGIN { exit !(p + 0 >= 25) }' ||
    e2e_fail "the printed picture is not the shot: PSNR '$psnr' dB against the clipboard copy (see $E2E_TMP/printed.png)"

e2e_pass "no printer: a message box; cups-pdf: one job, one page, the 640x480 shot at $px,$py, PSNR $psnr dB"
