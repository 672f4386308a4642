#!/usr/bin/env bash
# Printing the instrument's screen from MvlScope on the platform's virtual PDF
# printer (the default), with channel 1 on and the video overlay fed by the booted
# board. The hard-copy toggle is first left at DONE, so that the print must ask
# the instrument for a hardcopy-ready display. "&Print..." (Ctrl+P), confirmed in
# the print dialog, leaves one PDF well before the handshake's 15 s would run out
# and the toggle at DONE; pdftoppm's picture of its page holds the screen placed
# at the Print key's half-inch margins at 4:3, and inside the graticule it equals
# an xwd capture taken just before (colour, normal: no remap) at the probes where
# the capture is no trace, shows the trace (the overlay merged where the screen
# showed the key colour) and never the key colour itself. The front panel's
# print key (62) then prints directly (no dialog) and releases "FPprintWait": a
# second press is forwarded and prints again. None of the prints wrote an image
# file; the instrument's own export request (HARDCOPYexportStart), reaching the
# PC's services held up together with the display's answer, then writes one
# PNG to the image folder that PIL reads at 640 x 480 with the pixels of the xwd
# capture. Last, the export library's waveform
# reader on channel 1 saved by the instrument to C:\MvlScope\Waveforms\CH1.WFM
# gives the sizes, increments, units and samples the waveform file's independent
# reader finds, and its tab-separated export reads back through Python's csv.
# Usage: mainapp_print_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL REFMEM_EXPORT
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 refmem=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_print
pcSystemSetup "$registry"
pcVideoSource
unset MVL_COM_TCP MVL_PRINTERS
export MVL_PRINT_DIR=$work/print
mkdir -p "$MVL_PRINT_DIR"
# Half-inch margins (500 thousandths) all round.
printf '\n[SOFTWARE\\Morvantel\\MvlScope]\n\n[SOFTWARE\\Morvantel\\MvlScope\\Print]\n"PrintType" = sz:"Screen\\0"\n"Top Margin" = dword:000001f4\n"Bottom Margin" = dword:000001f4\n"Left Margin" = dword:000001f4\n"Right Margin" = dword:000001f4\n' \
  >>"$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt"
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
toggle="isdbGetParam 0x0171C170, -1, -1, 0"

boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
# Channel 1 on (wfmMgr_state element 0); the toggle at DONE (0xB8004).
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" "done = 0xB8004" "vDone = calloc 1, 4" \
  "memcpy vDone, &done, 4" >&3
sendSet 0x003C8070 0 4 vOn
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
sendSet 0x0171C170 -1 4 vDone
waitFor "$toggle" "index = -1, value = 0xb8004$" "the toggle did not take DONE"

pcScope scope "$scope"
start=$SECONDS
until pcScopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { pcScopeWindows; cat "$work/scope.out"; fail "no main window"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
pcSettle
# The overlay shows the trace before anything is captured.
pause 1
pcCapture "$work/before.ppm"

pdfs() { find "$MVL_PRINT_DIR" -name '*.pdf' | sort; }
waitPdfs() {
  local n=$1 start=$SECONDS
  until [ "$(pdfs | wc -l)" -ge "$n" ]; do
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended while printing"; }
    [ $((SECONDS - start)) -lt 60 ] || { pcScopeWindows; fail "no PDF number $n appeared"; }
    pause 0.2
  done
}

xdotool mousemove 300 300 click 1 >/dev/null 2>&1 || :
printed=$SECONDS
xdotool key ctrl+p || fail "xdotool could not press Ctrl+P"
start=$SECONDS
until pcScopeWindows | grep -q '#32770 "Print"'; do
  [ $((SECONDS - start)) -lt 30 ] || { pcScopeWindows; fail "Ctrl+P showed no print dialog"; }
  pause 0.2
done
# Enter goes to the dialog once it is up and has the keyboard, as a user sees it:
# the program idle (the dialog's set-up done) and its window focused.
pcSettle
# Its mnemonics show as letters, never as "&": each prefixed text's ink is as wide
# as the text without its "&" drawn by PIL in the dialog's face (Liberation Sans at
# 11 pixels), not as the text with it.
pcCapture "$work/print-dialog.ppm"
pcScopeWindows >"$work/print-dialog.windows"
/usr/bin/python3 - "$work/print-dialog.ppm" "$work/print-dialog.windows" <<'PY' || fail "the print dialog draws a mnemonic's \"&\""
import re, sys
from PIL import Image, ImageDraw, ImageFont
cap = Image.open(sys.argv[1]).convert("RGB")
font = ImageFont.truetype("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 11,
                          layout_engine=ImageFont.Layout.BASIC)
def shown(text):
    out, k = "", 0
    while k < len(text):
        if text[k] == "&":
            k += 1
            if k == len(text):
                break
        out += text[k]
        k += 1
    return out
def drawnWidth(text):
    # Drawn in one-bit pixels, as the dialog draws its text.
    img = Image.new("1", (300, 20), 0)
    draw = ImageDraw.Draw(img)
    draw.fontmode = "1"
    draw.text((2, 2), text, font=font, fill=1)
    box = img.getbbox()
    return box[2] - box[0] if box else 0
def inkWidth(l, t, r, b):
    xs = [x for x in range(l, r) for y in range(t, b) if cap.getpixel((x, y)) == (0, 0, 0)]
    return max(xs) - min(xs) + 1 if xs else 0
checked, bad = 0, []
for line in open(sys.argv[2]):
    m = re.match(r'\S+ (Static|Button) "(.*)" (-?\d+) (-?\d+) (-?\d+) (-?\d+) (-?\d+) 1 \d$', line.strip())
    if not m or "&" not in m.group(2) or m.group(3) in ("1075",):
        continue
    kind, text = m.group(1), m.group(2)
    l, t, r, b = (int(v) for v in m.group(4, 5, 6, 7))
    if kind == "Button":
        l, t, r, b = l + 3, t + 3, r - 3, b - 3  # inside the frame
    got = inkWidth(l, t, r, b)
    want, raw = drawnWidth(shown(text)), drawnWidth(text)
    print("%-22s ink %3d, without the & %3d, with it %3d" % (text, got, want, raw))
    checked += 1
    if abs(got - want) > 2 or abs(got - want) >= abs(got - raw):
        bad.append(text)
sys.exit(0 if checked >= 3 and not bad else 1)
PY
pcFocusWindow '^Print$' || fail "no X window for the print dialog"
xdotool key Return
waitPdfs 1
elapsed=$((SECONDS - printed))
[ "$elapsed" -lt 14 ] || fail "the print took $elapsed s: the instrument's hardcopy-ready answer was not taken"
waitFor "$toggle" "index = -1, value = 0xb8004$" "the print did not leave the toggle at DONE"
pdf=$(pdfs | head -n 1)
[ "$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')" = 1 ] || fail "the screen print is not one page"
pdftoppm -r 300 -png "$pdf" "$work/page" || fail "pdftoppm could not read $pdf"

/usr/bin/python3 - "$work/before.ppm" "$(ls "$work"/page*.png | head -n 1)" <<'PY' || fail "the printed page does not show the screen"
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
page = Image.open(sys.argv[2]).convert("RGB")
w, h = page.size
# The picture: the box of everything that is not paper white.
box = page.point(lambda v: 255 if v < 250 else 0).convert("L").getbbox()
left, top, right, bottom = box
pw, ph = right - left, bottom - top
print("page %dx%d picture at %d,%d size %dx%d" % (w, h, left, top, pw, ph))
ok = abs(left - 150) <= 2 and abs(top - 150) <= 2 and abs(pw * 3 - ph * 4) <= 12 and pw > 2000
key = (16, 16, 16)
same = other = traced = keyed = 0
for y in range(44, 438, 4):
    for x in range(26, 520, 4):
        want = screen.getpixel((x, y))
        got = page.getpixel((left + int((x + 0.5) * pw / 640), top + int((y + 0.5) * ph / 480)))
        if got == key:
            keyed += 1
        if not (got[0] == got[1] == got[2]):
            traced += 1
        if want[0] == want[1] == want[2]:
            if got == want:
                same += 1
            else:
                other += 1
print("same %d other %d traced %d keyed %d" % (same, other, traced, keyed))
ok = ok and same > 5000 and other * 20 < same and traced >= 20 and keyed == 0
sys.exit(0 if ok else 1)
PY

# The front panel's print key: a direct print, no dialog, and the key free again.
pcPanelSend K3E
waitPdfs 2
pcScopeWindows | grep -q '#32770 "Print"' && fail "the front panel's print showed the print dialog"
pcPanelSend K3E
waitPdfs 3
waitFor "$toggle" "index = -1, value = 0xb8004$" "the front panel's print did not leave the toggle at DONE"

# The prints' own ready displays asked for no export: the image folder is empty.
images() { find "$MVL_DATA_ROOT/c" -type f -ipath "*/MvlScope/images/*" | sort; }
[ -z "$(images)" ] || fail "a print also exported the screen: $(images)"
# The instrument's export request: exportMgr_format (0x01E78070) HARDCOPYpng, then
# hardcopyMgr_toggle HARDCOPYexportStart (0x1714004). The frame names the file in
# the image folder and writes the screen; the toggle ends at DONE. The PC's
# services are held up meanwhile, as on a busy PC, until the display has answered
# (HARDCOPYready, 0xC2C004): the request and its answer reach them together, and
# the request must still be an export, not a hard copy of the ready display.
printf '%s\n' "png = 0x16D8004" "vPng = calloc 1, 4" "memcpy vPng, &png, 4" \
  "exportStart = 0x1714004" "vExport = calloc 1, 4" "memcpy vExport, &exportStart, 4" >&3
services=$(pcServerPids Ostrivel)
[ -n "$services" ] || fail "no services server runs"
ownKill STOP $services
sendSet 0x01E78070 -1 4 vPng
sendSet 0x0171C170 -1 4 vExport
waitFor "$toggle" "index = -1, value = 0xc2c004$" "the display did not answer the export request"
ownKill CONT $services
start=$SECONDS
until [ -n "$(images)" ]; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended while exporting"; }
  [ $((SECONDS - start)) -lt 30 ] || fail "the instrument's export request wrote no file"
  pause 0.2
done
waitFor "$toggle" "index = -1, value = 0xb8004$" "the export did not leave the toggle at DONE"
shot=$(images)
[ "$(echo "$shot" | wc -l)" = 1 ] || fail "one export request wrote more than one file: $shot"
case "$shot" in *.png) ;; *) fail "the export is no .png: $shot" ;; esac
/usr/bin/python3 - "$work/before.ppm" "$shot" <<'PY' || fail "the exported image does not show the screen"
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
shot = Image.open(sys.argv[2])
print("export %s %s" % (shot.size, shot.format))
ok = shot.size == (640, 480) and shot.format == "PNG"
shot = shot.convert("RGB")
key = (16, 16, 16)
same = other = traced = keyed = 0
for y in range(44, 438, 4):
    for x in range(26, 520, 4):
        want, got = screen.getpixel((x, y)), shot.getpixel((x, y))
        keyed += got == key
        traced += not (got[0] == got[1] == got[2])
        if want[0] == want[1] == want[2]:
            if got == want:
                same += 1
            else:
                other += 1
print("same %d other %d traced %d keyed %d" % (same, other, traced, keyed))
sys.exit(0 if ok and same > 5000 and other * 20 < same and traced >= 20 and keyed == 0 else 1)
PY

# Channel 1 saved to a file: saveRecallWfm_saveDestination (0x00FF0070) WFMfile,
# saveRecallWfm_filename (0x00E64068: the character count, then the characters),
# saveRecallWfm_mode (0x00E68070) WFMsave; the mode returns to OFF once it is written.
cat >&3 <<'INPUT'
toFile = 0x91C004
vFile = calloc 1, 8
memcpy vFile, &toFile, 4
name = calloc 1, 132
sprintf name, "%c%c%c%c%s", 29, 0, 0, 0, "C:\\MvlScope\\Waveforms\\CH1.WFM"
save = 0x924004
vSave = calloc 1, 8
memcpy vSave, &save, 4
INPUT
sendSet 0x00FF0070 -1 4 vFile
sendSet 0x00E64068 -1 132 name
sendSet 0x00E68070 -1 4 vSave
waitFor "srWfmUpMapSaves" "value = 1 " "the executor did not save channel 1"
waitFor "isdbGetParam 0x00E68070, -1, -1, 0" "value = 0x264004$" "the save did not return the mode to OFF"
saved=$(find "$work/data" -type f -ipath "*MvlScope/Waveforms/CH1.WFM")
[ -n "$saved" ] || fail "no CH1.WFM in the instrument's reference waveforms folder"
"$refmem" "$saved" "$work/ch1.txt" >"$work/refmem.txt" || fail "the reader refused the saved file: $(cat "$work/refmem.txt")"
/usr/bin/python3 - "$saved" "$work/refmem.txt" "$work/ch1.txt" "$(dirname "$0")/../firmware/waveform/tests" <<'PY' ||
import csv, struct, sys
sys.path.insert(0, sys.argv[4])
import wfm_file_reader as r
data = open(sys.argv[1], "rb").read()
info = r.read_fields(data, r.INFO, ">")
hdr = r.read_fields(data, r.HEADER, ">")
code = r.SAMPLE[hdr["exp1.format"]]
width = struct.calcsize(">" + code)
start = info["curveOffset"] + hdr["dataStart"]
n = (hdr["postChargeStart"] - hdr["dataStart"]) // width
raw = struct.unpack_from(">%d%s" % (n, code), data, start)
want = {"horzSize": n, "vertSize": 1, "frames": info["extraFrames"] + 1, "format": hdr["exp1.format"],
        "horzIncrement": hdr["imp1.scale"], "horzOffset": hdr["imp1.offset"],
        "vertIncrement": hdr["exp1.scale"], "vertOffset": hdr["exp1.offset"],
        "horzUnits": r.text(hdr["imp1.units"]), "vertUnits": r.text(hdr["exp1.units"])}
got = {}
for line in open(sys.argv[2]):
    k, _, v = line.rstrip("\n").partition(" ")
    got[k] = v
bad = []
for k, v in want.items():
    g = got.get(k, "").strip()
    if isinstance(v, float):
        if abs(float(g) - v) > 1e-12 * max(1.0, abs(v)):
            bad.append("%s %s, not %r" % (k, g, v))
    elif g != str(v):
        bad.append("%s %r, not %r" % (k, g, v))
rows = list(csv.reader(open(sys.argv[3]), delimiter="\t"))
if len(rows) != n:
    bad.append("%d rows for %d samples" % (len(rows), n))
for i, row in enumerate(rows[:n]):
    t, v = float(row[0]), float(row[1])
    wt, wv = hdr["imp1.offset"] + i * hdr["imp1.scale"], raw[i] * hdr["exp1.scale"] + hdr["exp1.offset"]
    if abs(t - wt) > 1e-8 * max(abs(wt), abs(hdr["imp1.scale"])) or abs(v - wv) > 1e-8 * max(1.0, abs(wv)):
        bad.append("row %d: %s, not %r %r" % (i, row, wt, wv))
        break
print("samples %d units %s/%s" % (n, want["horzUnits"], want["vertUnits"]), *bad[:5])
sys.exit(1 if bad or n < 100 else 0)
PY
  fail "the waveform reader or its export does not match the saved file"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "print system test passed"
