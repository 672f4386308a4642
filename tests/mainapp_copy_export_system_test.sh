#!/usr/bin/env bash
# Copying and exporting the instrument's screen from MvlScope, with channel 1 on
# and the video overlay fed by the booted board. "&Copy" (Ctrl+C) with the copy
# settings CopySource "Image" and ImageView "Grat" leaves a bitmap on the clipboard
# that another process reads as CF_DIB 525 x 452 (480 - 26 - 2): inside the
# graticule it equals an xwd capture taken just before, from (0, 26), where the
# capture is no trace, and shows the trace (the overlay merged where the screen
# showed the key colour) but never the key colour. "&Export..." with the save
# dialog scripted to "shot.png" (in its folder C:\MvlScope\data) writes a PNG that python3-pil
# opens at 640 x 480 with the same pixels; the hard-copy toggle is left at DONE
# after each. Then, the acquisitions stopped, with Select "&Waveform (data)" and
# CopyWaveform "CH1", Ctrl+C has the instrument save "C:/cvxtmp.wfm" (its mode back
# at OFF): another process reads CF_TEXT that Python's csv parses, tab-separated,
# into one row of time and value per sample of the record the shell then saves
# itself (its file read by a reader of the test's own), "cvxtmp.wfm" is gone, and
# an export to "w.csv" writes the same rows comma-separated.
# Usage: mainapp_copy_export_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL CLIPFIXTURE
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 clip=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_copy_export
pcSystemSetup "$registry"
pcVideoSource
unset MVL_COM_TCP
printf '\n[SOFTWARE\\Morvantel\\MvlScope]\n\n[SOFTWARE\\Morvantel\\MvlScope\\Edit]\n"CopySource" = sz:"Image\\0"\n"ImageView" = sz:"Grat\\0"\n"CopyWaveform" = sz:"CH1\\0"\n\n[SOFTWARE\\Morvantel\\MvlScope\\File]\n"ExportSource" = sz:"Image\\0"\n"ExportCopyWaveform" = sz:"CH1\\0"\n"ExportWaveformRangeType" = sz:"All\\0"\n' \
  >>"$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt"
export MVL_OUTSIDE_SCRIPT=$work/outside.script
# The save dialog's answer: a name in its folder for exports, C:\MvlScope\data.
printf 'ExportOCW 1 shot.png\nExportOCW 1 w.csv\n' >"$MVL_OUTSIDE_SCRIPT"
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
# Channel 1 on (wfmMgr_state element 0).
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" >&3
sendSet 0x003C8070 0 4 vOn
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"

pcScope scope "$scope"
start=$SECONDS
until pcScopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { pcScopeWindows; cat "$work/scope.out"; fail "no main window"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
pcSettle
pause 1
pcCapture "$work/before.ppm"

xdotool mousemove 300 300 click 1 >/dev/null 2>&1 || :
xdotool key ctrl+c || fail "xdotool could not press Ctrl+C"
start=$SECONDS
until [ "$("$clip" getdib "$work/clip.ppm" | awk '{ print $1 }')" = dib ]; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended while copying"; }
  [ $((SECONDS - start)) -lt 30 ] || fail "Ctrl+C left no bitmap on the clipboard"
  pause 0.2
done
size=$("$clip" getdib "$work/clip.ppm")
[ "$(echo "$size" | awk '{ print $2, $3 }')" = "525 452" ] || fail "the graticule copy is $size, not 525 x 452"
waitFor "$toggle" "index = -1, value = 0xb8004$" "the copy did not leave the toggle at DONE"

pcSettle
# "&Export..." as its menu entry sends it.
[ "$("$wintool" command "$frameClass" 33424)" = posted ] || fail "the export command could not be posted"
# The drive keeps the letters of folders that exist already (the instrument's).
shotFile() { find "$MVL_DATA_ROOT/c" -type f -size +0 -ipath "*/MvlScope/data/shot.png" | head -n 1; }
start=$SECONDS
until [ -n "$(shotFile)" ]; do
  [ $((SECONDS - start)) -lt 30 ] || { cat "$MVL_WIN32_RUNTIME/outside.log" 2>/dev/null; fail "the export wrote no shot.png"; }
  pause 0.2
done
pause 0.5
shot=$(shotFile)
waitFor "$toggle" "index = -1, value = 0xb8004$" "the export did not leave the toggle at DONE"
pcSettle

/usr/bin/python3 - "$work/before.ppm" "$work/clip.ppm" "$shot" <<'PY' || fail "the copied or exported image does not show the screen"
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
clip = Image.open(sys.argv[2]).convert("RGB")
shot = Image.open(sys.argv[3])
ok = shot.size == (640, 480) and clip.size == (525, 452)
print("clip %s shot %s %s" % (clip.size, shot.size, shot.mode))
shot = shot.convert("RGB")
key = (16, 16, 16)
def compare(image, dy):
    same = other = traced = keyed = 0
    for y in range(44, 438, 4):
        for x in range(26, 520, 4):
            want = screen.getpixel((x, y))
            got = image.getpixel((x, y - dy))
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
    return same > 5000 and other * 20 < same and traced >= 20 and keyed == 0
ok = compare(clip, 26) and ok
ok = compare(shot, 0) and ok
sys.exit(0 if ok else 1)
PY
# ---- a waveform: the record stands still, so that a save of the shell's own holds the same ----
stopAcquisitions
mode="isdbGetParam 0x00E68070, -1, -1, 0"   # saveRecallWfm_mode, OFF 0x264004
[ "$("$wintool" command "$frameClass" 33440)" = posted ] || fail "Select Waveform for copy could not be posted"
[ "$("$wintool" command "$frameClass" 33446)" = posted ] || fail "Select Waveform for export could not be posted"
registryHas() { grep -qF "\"$1\" = sz:\"Waveform\\0\"" "$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt"; }
waitUntil "the Select entries did not choose the waveform" eval 'registryHas CopySource && registryHas ExportSource'
savesCount() { ask "srWfmUpMapSaves"; sed -n 's/.*value = \([0-9]*\) .*/\1/p' <<<"$answer" | tail -n 1; }
saves=$(savesCount)
[ -n "$saves" ] || fail "no count of the instrument's saves: $answer"
xdotool key ctrl+c || fail "xdotool could not press Ctrl+C"
start=$SECONDS
until [ "$("$clip" gettext)" != null ]; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended while copying the waveform"; }
  [ $((SECONDS - start)) -lt 30 ] || fail "Ctrl+C left no text on the clipboard"
  pause 0.2
done
"$clip" gettext >"$work/text.hex"
[ "$(savesCount)" -gt "$saves" ] || fail "the instrument saved no waveform for the copy"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the copy's save"
[ -z "$(find "$MVL_DATA_ROOT/c" -iname cvxtmp.wfm)" ] || fail "cvxtmp.wfm was left after the copy"
# The shell's own save of channel 1 (the source the copy set), into C:/ref.wfm.
cat >&3 <<'INPUT'
refName = calloc 1, 132
sprintf refName, "%c%c%c%c%s", 10, 0, 0, 0, "C:/ref.wfm"
saveValue = 0x924004
vSave = calloc 1, 8
memcpy vSave, &saveValue, 4
INPUT
sendSet 0x00E64068 -1 132 refName
sendSet 0x00E68070 -1 4 vSave
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the shell's save"
ref=$(find "$MVL_DATA_ROOT/c" -maxdepth 1 -type f -iname ref.wfm)
[ -n "$ref" ] || fail "the shell's save wrote no ref.wfm"

[ "$("$wintool" command "$frameClass" 33424)" = posted ] || fail "the waveform export could not be posted"
csvFile() { find "$MVL_DATA_ROOT/c" -type f -size +0 -ipath "*/MvlScope/data/w.csv" | head -n 1; }
waitUntil "the export wrote no w.csv" eval '[ -n "$(csvFile)" ] && [ -z "$(find "$MVL_DATA_ROOT/c" -iname cvxtmp.wfm)" ]'
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the export's save"

/usr/bin/python3 - "$ref" "$work/text.hex" "$(csvFile)" <<'PY' || fail "the copied or exported waveform is not the instrument's record"
import csv, io, struct, sys
b = open(sys.argv[1], "rb").read()
assert b[0:2] == b"\xf0\xf0" and b[2:10] == b":WFM#001", "no reference file"
assert b[15] == 2, "not 2 bytes a point"
curve = struct.unpack_from(">I", b, 16)[0]
pre, data, post = struct.unpack_from(">3I", b, 800)
points = [struct.unpack_from(">h", b, curve + data - pre + 2 * k)[0] for k in range((post - data) // 2)]
vscale, voffset = struct.unpack_from(">2d", b, 166)
hscale, hoffset = struct.unpack_from(">2d", b, 478)
text = bytes.fromhex(open(sys.argv[2]).read().strip()).decode("ascii")
copied = list(csv.reader(io.StringIO(text), delimiter="\t"))
exported = list(csv.reader(open(sys.argv[3], newline=""), delimiter=","))
print("points %d copied %d exported %d" % (len(points), len(copied), len(exported)))
def close(a, b, unit):
    return abs(a - b) <= 1e-7 * max(abs(a), abs(b)) + 1e-6 * abs(unit)
ok = len(points) > 0 and len(copied) == len(points) and len(exported) == len(points)
bad = 0
for i, (row, other) in enumerate(zip(copied, exported)):
    want = (hoffset + i * hscale, points[i] * vscale + voffset)
    got = tuple(float(c) for c in row)
    if len(row) != 2 or not all(close(g, w, u) for g, w, u in zip(got, want, (hscale, vscale))) or [float(c) for c in other] != list(got):
        bad += 1
        if bad < 5:
            print("row %d: copied %s exported %s want %s" % (i, row, other, want))
sys.exit(0 if ok and bad == 0 else 1)
PY
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "copy and export system test passed"
