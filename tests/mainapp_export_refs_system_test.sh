#!/usr/bin/env bash
# Export, reference saves and Save All from MvlScope's menu bar, on a booted board
# from a fresh data root, each done by clicks and keys as a user does them.
# Remote first: ":SAVe:WAVEform CH1,REF1" then ":SELect:REF1 ON" raise no event
# (no 2248) and REF1 reads on. File > Export... shows its folder as the disk spells
# it (C:\MvlScope\Data) with its fields labelled; the name "myshot.png" typed and
# Enter write a PNG there that PIL reads at 640 x 480 with the screen's trace
# colours. The acquisitions stopped (Run/Stop over the port), File > Reference
# Waveforms > Save Wfm... opens the reference panel; its tab "Ref 2", the source
# selector's channel 1 and Save (to the reference) save channel 1 into reference 2: ":SELect:REF2 ON" raises no
# event, REF2 reads on and its :CURVe? is, point for point, channel 1's :CURVe?
# and the samples of CVX_REF2.WFM read by the test's own reader. Save All Wfms
# with its folder dialog confirmed writes REF1.WFM and REF2.WFM into the
# reference folder, each holding its reference's own file's samples.
# Usage: mainapp_export_refs_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mainapp_export_refs
pcSystemSetup "$registry"
pcVideoSource
unset MVL_COM_TCP MVL_OUTSIDE_SCRIPT
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
disk=$work/data/c
mode="isdbGetParam 0x00E68070, -1, -1, 0"   # saveRecallWfm_mode

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
gpibPort
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
sessionWaitAnswers "the GPIB port does not answer"
pcStartScopeMain "$scope"

# points FILE: the curve samples of a reference waveform file, checked against its
# own layout and checksum, as hex.
points() {
  /usr/bin/python3 - "$1" <<'PY' || fail "$1 is no reference waveform file"
import struct, sys
b = open(sys.argv[1], "rb").read()
assert b[0:2] == b"\xf0\xf0" and b[2:10] == b":WFM#001", "header"
assert sum(b[:-8]) == struct.unpack_from(">Q", b, len(b) - 8)[0], "checksum"
curve = struct.unpack_from(">I", b, 16)[0]
pre, data, post, stop, end = struct.unpack(">5I", b[78 + 742 - 20: 78 + 742])
assert post > data, "no points"
print(b[curve + data - pre: curve + post - pre].hex())
PY
}
# curve SOURCE: the source's :CURVe? as 2-byte big-endian integers, as hex.
curve() {
  /usr/bin/python3 - "$MVL_GPIB_PORT" "$1" <<'PY' || fail "no curve of $1"
import sys
import pyvisa
inst = pyvisa.ResourceManager("@py").open_resource("TCPIP::127.0.0.1::%s::SOCKET" % sys.argv[1],
    read_termination="\n", write_termination="\n", open_timeout=5000)
inst.timeout = 30000
inst.write(":HEADer OFF;:DATa:SOUrce %s;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 1;:DATa:STOP 100000" % sys.argv[2])
data = inst.query_binary_values(":CURVe?", datatype="B", container=bytes)
assert len(data) >= 1000, "only %d bytes" % len(data)
print(data.hex())
PY
}
# menu X Y: a click on the menu bar's title or an open menu's entry, then idle.
menu() { pcClick "$1" "$2"; pause 0.5; pcSettle; }
# dialogItem CAPTION ID: "L T R B" of the item of that id in the dialog of that caption.
dialogItem() {
  pcScopeWindows | awk -v cap="\"$1\"" -v id="$2" '
    $2 == "#32770" && index($0, cap) { inside = 1; next }
    inside && $2 == "#32770" { inside = 0 }
    inside && NF >= 8 && $(NF-6) == id { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'
}
waitDialog() {
  local start=$SECONDS
  until pcScopeWindows | grep -q "#32770 \"$1\""; do
    [ $((SECONDS - start)) -lt 30 ] || { pcScopeWindows; fail "no dialog \"$1\""; }
    pause 0.2
  done
  pcSettle
}
clickCentre() { pcClick $((($1 + $3) / 2)) $((($2 + $4) / 2)); }

# ---- Remote: a save into a reference defines it, so it can be switched on.
sessionRun remote w:'*CLS' w:':SAVe:WAVEform CH1,REF1' q:'*OPC?' w:':SELect:REF1 ON' q:'*ESR?' q:':EVENT?' \
  q:':SELect:REF1?'
[ "$(sessionAnswer remote 2)" = 0 ] || { cat "$work/remote.out"; fail "switching REF1 on after its save set *ESR? $(sessionAnswer remote 2)"; }
sessionAnswer remote 3 | grep -q 2248 && fail "REF1 after its save: event 2248"
sessionAnswer remote 4 | grep -qE '(^| )1$' || { cat "$work/remote.out"; fail "REF1 is not on after its save"; }

# ---- File > Export...: the menu bar, then the dialog.
menu 615 36
menu 15 9
menu 40 165
waitDialog Export
pcScopeWindows | grep -qF 'Static "C:\MvlScope\Data" 401' ||
  { pcScopeWindows | grep -A8 '"Export"'; fail "the export dialog does not name its folder as the disk does (C:\\MvlScope\\Data)"; }
pcScopeWindows | grep -qF 'Static "File name:" 406' || fail "the name field has no label"
pcScopeWindows | grep -qE 'Static "(Files:|No files)" 405' || fail "the file list has no label"
pcFocusWindow '^Export$' || fail "no X window for the export dialog"
xdotool type --delay 50 myshot.png
xdotool key Return
shot=$disk/MvlScope/Data/myshot.png
waitUntil "Export wrote no $shot" test -s "$shot"
pcSettle
/usr/bin/python3 - "$shot" <<'PY' || fail "the exported PNG is not the screen"
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
assert im.size == (640, 480), im.size
colours = im.getcolors(1 << 16)
assert colours is not None and len(colours) > 4, "a blank image"
# Channel 1's trace (yellow) in the graticule, not only the frame's colours.
yellow = sum(n for n, (r, g, b) in colours if r > 180 and g > 180 and b < 100)
assert yellow > 200, "no trace in the image (%d yellow pixels)" % yellow
PY

# ---- Save Wfm...: the reference panel; channel 1 into reference 2.
sessionRun stop w:':ACQuire:STATE STOP' q:'*OPC?'
menu 15 9
menu 60 54
menu 240 72
start=$SECONDS
until [ -n "$(pcChildRect 230)" ] && pcScopeWindows | grep -qF "\"PELLISAND.PellisandCtrl.1\""; do
  [ $((SECONDS - start)) -lt 60 ] || { pcScopeWindows; cat "$work/scope.out"; fail "Save Wfm... opened no reference panel"; }
  pause 0.2
done
pcSettle
# The tab "Ref 2": the second of the tabs at the tab widget's left, each some 54 pixels wide.
read -r tl tt tr tb <<<"$(pcChildRect 223)"
pcClick $((tl + 82)) $(((tt + tb) / 2))
pcSettle
pcScopeWindows | grep -qF '"Save Wfm to Ref2" 215' || fail "the tab Ref 2 was not taken: $(pcScopeWindows | grep ' 215 ')"
# The source: the selector's "Ch" page and its channel 1 button (the selector
# shows the last selected waveform, reference 1 since it was switched on).
read -r sl st sr sb <<<"$(pcChildRect 229)"
pcClick $((sl + 30)) $((st + 27))
pcSettle
pcClick $((sl + 42)) $((st + 72))
pcSettle
clickCentre $(pcChildRect 230)
waitUntil "the panel's save wrote no CVX_REF2.WFM" test -s "$disk/MvlScope/Waveforms/CVX_REF2.WFM"
waitFor "$mode" "value = 0x264004$" "the save/recall mode is not OFF after the save"
pcSettle
sessionRun ref2 w:'*CLS' w:':SELect:REF2 ON' q:'*ESR?' q:':EVENT?' q:':SELect:REF2?'
[ "$(sessionAnswer ref2 1)" = 0 ] || { cat "$work/ref2.out"; fail "switching REF2 on after the panel's save set *ESR? $(sessionAnswer ref2 1)"; }
sessionAnswer ref2 2 | grep -qE '(^| )0$' || { cat "$work/ref2.out"; fail "switching REF2 on raised an event"; }
sessionAnswer ref2 3 | grep -qE '(^| )1$' || { cat "$work/ref2.out"; fail "REF2 is not on after the panel's save"; }
ch1=$(curve CH1)
ref2=$(curve REF2)
[ "$ref2" = "$ch1" ] || fail "REF2's curve is not channel 1's"
[ "$(points "$disk/MvlScope/Waveforms/CVX_REF2.WFM")" = "$ch1" ] || fail "CVX_REF2.WFM does not hold channel 1's samples"

# ---- Save All Wfms: the folder dialog, OK.
menu 15 9
menu 60 54
menu 245 176
waitDialog "Save All Waveforms"
pcScopeWindows | grep -qF 'Static "C:\MvlScope\Waveforms" 401' ||
  { pcScopeWindows | grep -A6 '"Save All Waveforms"'; fail "Save All does not name its folder as the disk does"; }
clickCentre $(dialogItem "Save All Waveforms" 1)
for r in 1 2; do
  waitUntil "Save All wrote no REF$r.WFM; the outside calls: $(cat "$MVL_WIN32_RUNTIME/outside.log" 2>/dev/null)" \
    test -s "$disk/MvlScope/Waveforms/REF$r.WFM"
done
waitFor "$mode" "value = 0x264004$" "the save/recall mode is not OFF after Save All"
pcSettle
for r in 1 2; do
  [ "$(points "$disk/MvlScope/Waveforms/REF$r.WFM")" = "$(points "$disk/MvlScope/Waveforms/CVX_REF$r.WFM")" ] ||
    fail "REF$r.WFM does not hold reference $r's samples"
done
[ -e "$disk/MvlScope/Waveforms/REF3.WFM" ] && fail "Save All wrote REF3.WFM for an empty reference"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "export and references system test passed"
