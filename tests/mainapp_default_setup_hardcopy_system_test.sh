#!/usr/bin/env bash
# Default Setup, *RST and hard copies in any order, from the factory instrument: a
# booted board with the real start-up script, its GPIB port driven by PyVISA
# sessions, and MvlScope on an X server of its own with the video overlay fed by
# the board, as ./run.sh starts them. Twice over, once from the menus (File >
# Print... confirmed, Utilities > Recall Default Setup) and once from the front
# panel's keys (Print K3E, Default Setup K3D): a print, a Default Setup, *RST and a
# Default Setup again. After each step *IDN? answers, no assertion is logged, no
# task is stopped and a click on the menu bar opens a menu; every print leaves
# one PDF, and no image file appears that nobody asked for, while an export asked
# for over GPIB writes its PNG under the whole name given, and a hard copy asked
# for over GPIB writes its file.
# Then the picture: at 1 us/div and at 4 us/div ten captures 0.3 s apart each show
# channel 1's live 1 MHz sine with the number of cycles the time base gives (10
# and 40 across the graticule), counted in the capture's trace colour.
# Usage: mainapp_default_setup_hardcopy_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mainapp_default_setup_hardcopy
pcSystemSetup "$registry"
pcVideoSource
unset MVL_COM_TCP MVL_PRINTERS
export MVL_PRINT_DIR=$work/print
mkdir -p "$MVL_PRINT_DIR"
gpibPort
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
sessionBoot
pcStartScopeMain "$scope"

scopeWindows() { pcAsk scope windows; }
popups() { scopeWindows | awk '$2 == "#32768" && $(NF-1) == 1'; }
socketClick() { [ "$(pcAsk scope "click 0 $1 $2")" = ok ] || fail "the test socket took no click at $1,$2"; }
key() { pcAsk scope "key $1 down" >/dev/null && pcAsk scope "key $1 up" >/dev/null; }
pdfCount() { find "$MVL_PRINT_DIR" -name '*.pdf' | wc -l; }
images() { find "$MVL_DATA_ROOT/c" -type f -ipath "*/MvlScope/images/*" | sort; }

# Whether Default Setup asks first: the definition's default.
confirm=0
awk '$1 == "param" && $2 == "preferenceMgr_defaultSetupConfim"' "$dbdef" | grep -q ' value=ON ' && confirm=1
answerIfAsked() {
  [ "$confirm" = 1 ] || return 0
  waitUntil "no default set-up question" eval 'scopeWindows | grep -q "#32770 \"MvlScope\""'
  pcSettle
  "$@"
  waitUntil "the default set-up question stayed" eval '! scopeWindows | grep -q "#32770 \"MvlScope\""'
}

# The menu bar in place of the button strip: a click on the strip's "Menu" button.
read -r ml mt mr mb <<<"$(pcChildRect 9200)"
[ -n "${mb:-}" ] || { scopeWindows; fail "no Menu button"; }
socketClick $(((ml + mr) / 2)) $(((mt + mb) / 2))
waitUntil "the strip stayed after a click on Menu" eval '[ "$(scopeWindows | awk '\''$(NF-6) == 134 || $(NF-6) == 163 { print $(NF-1); exit }'\'')" = 0 ]'
pcSettle
read -r -a titles <<<"$(pcMenuTitles)"
[ "${#titles[@]}" -ge 11 ] || fail "the menu bar shows ${#titles[@]} titles: ${titles[*]}"
utilities=${titles[9]}

# whole WHAT: the instrument answers, logged no assertion, stopped no task, and the
# frame takes a click that opens the File menu (Escape closes it).
whole() {
  sessionRun idn q:'*IDN?'
  grep -q '^= ' "$work/idn.out" || fail "$1: *IDN? got no answer"
  ! grep -q "Assertion failed\|assert failed" "$out" || fail "$1: an assertion failed: $(grep -m 3 "Assertion failed\|assert failed\|DSY Mapping" "$out")"
  noTaskStopped "$1"
  [ -z "$(images)" ] || fail "$1: image files nobody asked for: $(images)"
  pcSettle
  socketClick "${titles[0]}" 9
  waitUntil "$1: a click on File opened no menu" eval '[ -n "$(popups)" ]'
  key 27
  waitUntil "$1: the File menu stayed open" eval '[ -z "$(popups)" ]'
}
# printed N WHAT: the N-th PDF came.
printed() { waitUntil "$2: no PDF number $1" eval '[ "$(pdfCount)" -ge '"$1"' ]'; }

menuPrint() {
  # Ctrl+P, then Enter on the print dialog's default button (OK).
  pcAsk scope "key 17 down" >/dev/null
  key 80
  pcAsk scope "key 17 up" >/dev/null
  waitUntil "Ctrl+P showed no print dialog" eval 'scopeWindows | grep -q "#32770 \"Print\""'
  pcSettle
  key 13
  waitUntil "the print dialog stayed" eval '! scopeWindows | grep -q "#32770 \"Print\""'
}
menuDefaultSetup() {
  socketClick "$utilities" 9
  waitUntil "a click on Utilities opened no menu" eval '[ -n "$(popups)" ]'
  pcSettle
  # Recall &Default Setup by its letter (the first item with it), then Enter.
  key 68
  key 13
  answerIfAsked key 13
}
panelDefaultSetup() {
  pcPanelSend K3D
  answerIfAsked pcPanelSend K3D
}
# moved: a setting changed before a Default Setup, to see that it ran.
moved() { sessionRun move w:':HORizontal:MAIn:SCAle 4e-6' q:':HORizontal:MAIn:SCAle?'; }
factoryScale() {
  sessionRun scale q:':HORizontal:MAIn:SCAle?'
  grep -qiE '^= (:HORIZONTAL:MAIN:SCALE )?1\.0+E-6$' "$work/scale.out"
}

prints=0
for round in menus panel; do
  prints=$((prints + 1))
  if [ "$round" = menus ]; then menuPrint; else pcPanelSend K3E; fi
  printed $prints "$round print"
  whole "$round: the print"

  moved
  if [ "$round" = menus ]; then menuDefaultSetup; else panelDefaultSetup; fi
  waitUntil "$round: Default Setup after the print did not put the time base back" factoryScale
  whole "$round: Default Setup after the print"

  moved
  sessionRun reset w:'*RST' q:'*OPC?'
  waitUntil "$round: *RST did not put the time base back" factoryScale
  whole "$round: *RST"

  moved
  if [ "$round" = menus ]; then menuDefaultSetup; else panelDefaultSetup; fi
  waitUntil "$round: the second Default Setup did not put the time base back" factoryScale
  whole "$round: the second Default Setup"
done
[ "$(pdfCount)" = "$prints" ] || fail "$prints prints left $(pdfCount) PDFs"
[ -z "$(images)" ] || fail "image files nobody asked for: $(images)"

# An export the instrument is asked for is written, under the whole name given:
# the instrument puts its image folder in front of it.
sessionRun export w:':EXPort:FORMat PNG' w:':EXPort:FILEName "remote-export1.png"' w:':EXPort STARt' q:'*OPC?' \
  q:':EXPort:FILEName?'
sessionHas export '= :EXPORT:FILENAME "C:\MvlScope\Images\remote-export1.png"' "the export's name did not read back whole"
waitUntil "no remote-export1.png: $(images)" eval '[ "$(images)" = "$MVL_DATA_ROOT/c/MvlScope/Images/remote-export1.png" ]'
/usr/bin/python3 - "$(images)" <<'PY' || fail "the exported PNG is not the 640 x 480 screen"
import sys
from PIL import Image
img = Image.open(sys.argv[1])
sys.exit(0 if img.format == "PNG" and img.size == (640, 480) and len(set(img.convert("RGB").getdata())) > 4 else 1)
PY
rm -f "$(images)"
whole "after the remote export"
# A hard copy the instrument is asked for, to a file: the instrument's request
# reaches the PC, which writes it and answers DONE (no time-out).
sessionRun hardcopy w:'*CLS' w:':HARDCopy:PORT FILE' w:':HARDCopy:FILEName "remote-copy1.bmp"' w:':HARDCopy STARt' q:'*OPC?' \
  q:'*ESR?' q:':EVENT?'
sessionHas hardcopy "= 1" ":HARDCopy STARt did not complete"
sessionHas hardcopy "= :EVENT 0" ":HARDCopy STARt left an event"
waitUntil "no remote-copy1.bmp: $(images)" eval '[ "$(images)" = "$MVL_DATA_ROOT/c/MvlScope/Images/remote-copy1.bmp" ]'
/usr/bin/python3 -c 'import sys; from PIL import Image; sys.exit(0 if Image.open(sys.argv[1]).size == (640, 480) else 1)' "$(images)" ||
  fail "the hard copy is no 640 x 480 picture"
rm -f "$(images)"
whole "after the remote hard copy"

# --- The picture: the live trace in every capture. ---
read -r vl vt vr vb <<<"$(pcChildRect 59648)"
[ -n "${vb:-}" ] || { scopeWindows; fail "no view"; }
# cycles FILE: the sine's cycles across the graticule, (23, 14)-(523, 414) of the
# view: per column the middle of the trace-coloured pixels, and the rising
# crossings of their mean with a hysteresis of a fifth of the swing.
cycles() {
  /usr/bin/python3 - "$1" "$vl" "$vt" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t = int(sys.argv[2]), int(sys.argv[3])
px = img.load()
mid = []
for x in range(l + 25, l + 522):
    ys = [y for y in range(t + 16, t + 413) if px[x, y][0] >= 180 and px[x, y][1] >= 180 and px[x, y][2] <= 80]
    if ys:
        mid.append((min(ys) + max(ys)) / 2)
if len(mid) < 400:
    print("no trace (%d columns)" % len(mid))
    sys.exit(0)
m = sum(mid) / len(mid)
h = (max(mid) - min(mid)) / 5
count, low = 0, None
for v in mid:
    if v > m + h:
        low = True
    elif v < m - h and low:
        count += 1
        low = False
print(count)
PY
}

sessionRun vertical w:':CH1:SCAle 1' q:':CH1:SCAle?'
for scale in 1e-6 4e-6; do
  want=$(/usr/bin/python3 -c "print(round(10 * $scale / 1e-6))")
  sessionRun horizontal w:":HORizontal:MAIn:SCAle $scale" q:'*OPC?'
  # The new picture comes once; from then on every capture shows it.
  pcCapture "$work/first.ppm"
  waitUntil "at $scale s/div no capture showed $want cycles (last: $(cycles "$work/first.ppm"))" \
    eval 'pcCapture "$work/first.ppm"; n=$(cycles "$work/first.ppm"); [ "$n" -ge $((want - 1)) ] 2>/dev/null && [ "$n" -le $((want + 1)) ]'
  for i in 0 1 2 3 4 5 6 7 8 9; do
    pcCapture "$work/live-$scale-$i.ppm"
    pause 0.3
  done
  for i in 0 1 2 3 4 5 6 7 8 9; do
    n=$(cycles "$work/live-$scale-$i.ppm")
    [ "$n" -ge $((want - 1)) ] 2>/dev/null && [ "$n" -le $((want + 1)) ] ||
      fail "capture $i at $scale s/div shows $n cycles, not the live trace's $want"
  done
done

whole "after the captures"
pcEndAll
sessionEnd
echo PASS
