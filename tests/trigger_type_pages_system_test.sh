#!/usr/bin/env bash
# The trigger window's per-type pages on a booted board, in MvlScope on an X
# server of its own: on the "A Event" tab a click on Width sets the kernel
# shell's trigMgr_uiMainType to the width enumerator and installs the width
# page, whose picture (compared with its PNG file) and limits' figure (probes
# in the highlight colour at its segments) show on the screen; an upper limit
# typed with Enter is the shell's trigMgr_widthHighLimit. A click on Video
# installs the video page; a click on the "525i/NTSC" row of its Format list
# (the row above the lit current one, PAL) sets trigMgr_videoFormat, and the
# page shows its field picture.
# Usage: trigger_type_pages_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork trigger_type_pages_system
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
pictures=$(cd "$(dirname "$0")/../pc/ControlWindows/acquisition/Quilmet/pictures" && pwd)
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
mainType=0x012AC2F0     # trigMgr_uiMainType
highLimit=0x00E440DC    # trigMgr_widthHighLimit
videoFormat=0x000D0170  # trigMgr_videoFormat
trigEdge=0x008C0004 trigWidth=0x00910004 trigVideo=0x003DC004 formatNTSC=0x00EFC004 formatPAL=0x00F00004
highlight=85,255,24 listGround=54,108,161

panelLine() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print; exit }'
}
panelItem() { panelLine "$1" | awk '{ print $(NF-5), $(NF-4), $(NF-3), $(NF-2) }'; }
waitItem() {
  local start=$SECONDS
  until [ -n "$(panelItem "$1")" ]; do
    [ $((SECONDS - start)) -lt 60 ] || { pcScopeWindows; fail "the panel's window $1 never came"; }
    pause 0.1
  done
}
shellValue() {
  ask "isdbGetParam $1, -1, -1, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9a-fx.e]*\)$/\1/p' <<<"$answer" | tail -n 1
}
sameEnum() { [ "$(printf "%d" "$(shellValue "$1")" 2>/dev/null)" = "$(($2))" ]; }
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) < 1e-12 else 1)" 2>/dev/null; }
setEnum() {
  printf '%s\n' "v$3 = $2" "w$3 = calloc 1, 4" "memcpy w$3, &v$3, 4" >&3
  sendSet "$1" -1 4 "w$3"
}
# A select button's face lies below its label, in the lower part of the control.
pressButton() {
  local l t r b
  read -r l t r b <<<"$(panelItem "$1")"
  pcClick $(( (l + r) / 2 )) $(( t + (b - t) * 3 / 4 ))
}
# showsPicture ID FILE: the screen shows the PNG file's pixels in the picture
# static (its top left part, as large as the static).
showsPicture() {
  pcSettle
  pcCapture "$work/screen.ppm"
  /usr/bin/python3 - "$work/screen.ppm" "$2" $(panelItem "$1") <<'PY'
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert("RGB")
picture = Image.open(sys.argv[2]).convert("RGB")
l, t, r, b = (int(v) for v in sys.argv[3:7])
w, h = min(r - l, picture.width), min(b - t, picture.height)
if w < 50 or h < 30:
    sys.exit(1)
shown = screen.crop((l, t, l + w, t + h)).tobytes()
sys.exit(0 if shown == picture.crop((0, 0, w, h)).tobytes() else 1)
PY
}
# The middle of each segment static of the width page's figure, in the highlight colour.
segmentProbes() {
  local id l t r b probes=""
  for id in 380 381 382 383 384 385 386 387 388 389; do
    read -r l t r b <<<"$(panelItem $id)"
    [ -n "$b" ] || return 1
    probes="$probes $(( l + (r - l) / 2 )),$(( t + (b - t) / 2 ))=$highlight"
  done
  pcSettle
  pcCapture "$work/screen.ppm"
  pcProbes "$work/screen.ppm" $probes
}

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
sameEnum $mainType $trigEdge || fail "the trigger type is $(shellValue $mainType), not edge, on a fresh data root"
openClientQueue
setEnum $videoFormat $formatPAL 1
waitUntil "the video format never became PAL" sameEnum $videoFormat $formatPAL

pcStartScopeMain "$scope"

# --- The trigger window on "A Event", the edge page on the right. ---
read -r l t r b <<<"$(pcChildRect 1002)"
pcClick $(( (l + r) / 2 )) $(( (t + b) / 2 ))
pcWaitWindow 9000
read -r pl pt pr pb <<<"$(pcChildRect 9000)"
waitItem 313
waitItem 333
pcSettle

# --- Width: the instrument's type, the page with its picture and figure. ---
pressButton 313
waitUntil "the type never became width (it is $(shellValue $mainType))" sameEnum $mainType $trigWidth
waitUntil "the edge page stayed" eval '[ -z "$(panelItem 333)" ]'
waitItem 405
panelLine 405 | grep -qF '"Pulse Width Trigger"' || fail "the right page is not the width page: $(panelLine 405)"
waitItem 344
# Positive polarity and inside the limits on a fresh instrument.
waitUntil "the width page does not show its picture (type_280.png)" showsPicture 344 "$pictures/type_280.png"
waitUntil "the limits' figure is not drawn at its segments: $(segmentProbes)" segmentProbes

# --- An upper limit typed into its display. ---
waitItem 282
read -r sl st sr sb <<<"$(panelItem 282)"
editRect=$(pcScopeWindows | awk -v l="$sl" -v t="$st" -v r="$sr" -v b="$sb" \
  'NF >= 8 && $(NF-6) == 101 && $(NF-5) >= l && $(NF-3) <= r && $(NF-4) >= t && $(NF-2) <= b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')
[ -n "$editRect" ] || { pcScopeWindows; fail "no edit box in the Upper Limit display ($sl $st $sr $sb)"; }
read -r el et er eb <<<"$editRect"
pcClick $(( (el + er) / 2 )) $(( (et + eb) / 2 ))
pcSettle
pcFocusWindow || :
xdotool key --delay 20 End shift+Home
xdotool type --delay 50 "0.000005"
xdotool key Return
waitUntil "the upper limit never became 5e-06 (it is $(shellValue $highLimit))" eval 'near "$(shellValue $highLimit)" 5e-06'
ownAlive "$pcPid_scope" || fail "MvlScope ended"

# --- Video: the page, then the NTSC row of its Format list. ---
waitItem 319
[ "$(panelLine 319 | awk '{ print $(NF-1) }')" = 1 ] || fail "the small series' Video button is hidden: $(panelLine 319)"
pressButton 319
waitUntil "the type never became video (it is $(shellValue $mainType))" sameEnum $mainType $trigVideo
waitItem 447
waitItem 322
pcSettle
pcCapture "$work/screen.ppm"
# The Format box: the drop-down's fill, with its one-pixel border.
box=$(/usr/bin/python3 - "$work/screen.ppm" $(panelItem 322) <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = (int(v) for v in sys.argv[2:6])
ground = (54, 108, 161)
x = (l + r) // 2 - 10
ys = [y for y in range(t, b) if img.getpixel((x, y)) == ground]
if ys:
    y = (ys[0] + ys[-1]) // 2
    xs = [xx for xx in range(l, r) if img.getpixel((xx, y)) == ground]
    print(xs[0] - 1, ys[0] - 1, xs[-1] + 2, ys[-1] + 2)
PY
)
[ -n "$box" ] || fail "no Format box in $(panelItem 322)"
read -r bl bt br bb <<<"$box"
pcClick $(( (bl + br) / 2 )) $(( (bt + bb) / 2 ))
# The list opens as a window of its own (placed to fit the screen); its
# current row (PAL) is lit, a white band as tall as a row.
listRect() { pcScopeWindows | awk '$2 == "AfxWnd" && $(NF-6) == 0 && $NF == 1 && $(NF-1) == 1 { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }
litBand() {
  local rect
  rect=$(listRect)
  [ -n "$rect" ] || return 1
  pcSettle
  pcCapture "$work/screen.ppm"
  /usr/bin/python3 - "$work/screen.ppm" $rect <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = (int(v) for v in sys.argv[2:6])
# The longest run of white down a column inside the rows (the border may be light too).
x = l + (r - l) // 8
best, run = (0, 0), None
for y in range(t + 2, b - 2):
    if img.getpixel((x, y)) == (255, 255, 255):
        run = (run[0], y) if run else (y, y)
        if run[1] - run[0] > best[1] - best[0]:
            best = run
    else:
        run = None
if best[1] - best[0] < 6:
    sys.exit(1)
print((l + r) // 2, best[0], best[1])
PY
}
waitUntil "the Format list did not open with its current row lit" litBand
read -r lx ly0 ly1 <<<"$(litBand)"
row=$(( ly1 - ly0 + 1 ))
read -r _ lt _ _ <<<"$(listRect)"
[ $(( ly0 - row )) -ge "$lt" ] || fail "the current row is the list's first; no NTSC row above it"
pcClick "$lx" $(( ly0 - row + row / 2 ))
waitUntil "the video format never became NTSC (it is $(shellValue $videoFormat))" sameEnum $videoFormat $formatNTSC
# Triggering on a field on a fresh instrument: the field picture.
waitUntil "the video page does not show its field picture (type_321.png)" showsPicture 447 "$pictures/type_321.png"
ownAlive "$pcPid_scope" || fail "MvlScope ended"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope and the trigger window"
pcEndAll
endBoard
echo "trigger type pages system test passed"
