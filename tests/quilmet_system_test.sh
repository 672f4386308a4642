#!/usr/bin/env bash
# The trigger control window on a booted board, in MvlScope on an X server of
# its own, with the build's registry as ./run.sh has it: the strip's trigger
# button opens "Quilmet.TriggerCntrl" in the strip slot with the "A Event" tab
# selected, the type buttons on the left (Edge pressed) and the edge page on the
# right. A click on Timeout sets trigMgr_uiMainType to the timeout enumerator in
# the kernel shell, shows Timeout pressed and Edge released and removes the edge page; the type set back to edge from the shell
# brings the edge page back; a level typed into its Level display with Enter is
# the shell's trigMgr_UImainTriggerLevel. The header shows "A:Edge" and
# "Acquire" on the header ground with the B fields hidden, and the slope's
# picture changes with a slope set from the shell and comes back with it.
# The timeout page shows its title; the "Mode" tab shows the trigger mode list
# and the holdoff page in place of the edge page.
# Usage: quilmet_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork quilmet_system
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
screenTool=$(dirname "$0")/../pc/ControlWindows/acquisition/testing/panel_screen.py
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
mainType=0x012AC2F0   # trigMgr_uiMainType
level=0x017100DC      # trigMgr_UImainTriggerLevel
slope=0x00DC8070      # trigMgr_mainSlope
trigEdge=0x008C0004 trigTimeout=0x0093C004 slopeNegative=0x003AC004 slopePositive=0x003B0004
headerGround=17,34,51 label=228,228,228 pressedFace=255,255,255 releasedFace=192,192,192

# panelLine ID: the listing's line of the panel's window of that id (its top left inside the panel).
panelLine() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print; exit }'
}
panelItem() { panelLine "$1" | awk '{ print $(NF-5), $(NF-4), $(NF-3), $(NF-2) }'; }
# shown ID: the visibility flag (1 or 0) of the panel's window of that id.
shown() { panelLine "$1" | awk '{ print $(NF-1) }'; }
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
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) < 1e-6 else 1)" 2>/dev/null; }
# setEnum PARAM VALUE: the parameter set through a client queue of the shell, as another client would.
setEnum() {
  printf '%s\n' "v$3 = $2" "w$3 = calloc 1, 4" "memcpy w$3, &v$3, 4" >&3
  sendSet "$1" -1 4 "w$3"
}
pressCentre() { pcClick $(read -r l t r b <<<"$1"; echo $(( (l + r) / 2 )) $(( (t + b) / 2 ))); }
# faceShare ID COLOUR: the colour's share of the lower three quarters of a select button (its face).
faceShare() {
  local l t r b
  read -r l t r b <<<"$(panelItem "$1")"
  /usr/bin/python3 "$screenTool" share "$work/screen.ppm" $l $(( t + (b - t) / 4 )) $r $b "$2"
}
more() { python3 -c "import sys; sys.exit(0 if float('$1') > float('$2') else 1)"; }
# pressedButton PRESSED RELEASED: of two select buttons the first shows pressed (more of the
# pressed face's white, less of the released face's grey) and the second released.
pressedButton() {
  pcSettle
  pcCapture "$work/screen.ppm"
  more "$(faceShare "$1" $pressedFace)" "$(faceShare "$2" $pressedFace)" &&
    more "$(faceShare "$2" $releasedFace)" "$(faceShare "$1" $releasedFace)"
}
# crop FILE L T R B: a digest of the capture's pixels in the rectangle.
crop() {
  /usr/bin/python3 -c '
import hashlib, sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = (int(v) for v in sys.argv[2:6])
print(hashlib.sha1(img.crop((l, t, r, b)).tobytes()).hexdigest())' "$@"
}
pictureDigest() {
  pcSettle
  pcCapture "$work/screen.ppm"
  crop "$work/screen.ppm" $(panelItem 207)
}

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
sameEnum $mainType $trigEdge || fail "the trigger type is $(shellValue $mainType), not edge, on a fresh data root"
sameEnum $slope $slopePositive || fail "the slope is $(shellValue $slope), not positive, on a fresh data root"

pcStartScopeMain "$scope"

# --- The trigger button opens the window on "A Event" with the edge page. ---
pressCentre "$(pcChildRect 1002)"
pcWaitWindow 9000
read -r pl pt pr pb <<<"$(pcChildRect 9000)"
waitItem 330
waitItem 314
waitItem 333
pcSettle
pcWindowLine 9000 | grep -qiF '"Quilmet.TriggerCntrl"' || fail "the strip's control is not the trigger window: $(pcWindowLine 9000)"
waitUntil "the Edge button does not show pressed beside a released Timeout" pressedButton 310 314
read -r tl tt tr tb <<<"$(panelItem 330)"
pcCapture "$work/screen.ppm"
[ "$(/usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $tl $tt $tr $tb | head -n 1)" = "4 0" ] ||
  fail "the tabs show \"$(/usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $tl $tt $tr $tb | head -n 1)\", not the first of four"
# The header: A event and acquisition on the header ground, the B fields hidden.
for id in 378 379 420; do [ "$(shown $id)" = 1 ] || fail "header item $id is hidden"; done
for id in 380 381 421 422; do [ "$(shown $id)" = 0 ] || fail "header item $id shows in A-only mode"; done
panelLine 378 | grep -qF '"A:Edge"' || fail "the header's A event is not A:Edge: $(panelLine 378)"
panelLine 379 | grep -qF '"Acquire"' || fail "the header's acquisition is not Acquire: $(panelLine 379)"
# The header's statics on their dark ground, their texts drawn in the label colour.
for id in 378 379; do
  share=$(/usr/bin/python3 "$screenTool" share "$work/screen.ppm" $(panelItem $id) $headerGround)
  python3 -c "import sys; sys.exit(0 if float('$share') > 0.2 else 1)" || fail "the header ground covers only $share of $id"
  share=$(/usr/bin/python3 "$screenTool" share "$work/screen.ppm" $(panelItem $id) $label)
  python3 -c "import sys; sys.exit(0 if float('$share') > 0.02 else 1)" || fail "no text drawn in header item $id ($share)"
done

# --- The slope's picture follows a slope set from the shell. ---
openClientQueue
positive=$(pictureDigest)
setEnum $slope $slopeNegative 1
waitUntil "the slope never became negative" sameEnum $slope $slopeNegative
waitUntil "the edge picture did not change with the slope" eval '[ "$(pictureDigest)" != "$positive" ]'
setEnum $slope $slopePositive 2
waitUntil "the slope never became positive again" sameEnum $slope $slopePositive
waitUntil "the positive slope's picture did not come back" eval '[ "$(pictureDigest)" = "$positive" ]'

# --- Timeout pressed: the instrument's type, and the edge page goes. ---
# The button's face lies below its label, in the lower part of the control.
read -r l t r b <<<"$(panelItem 314)"
pcClick $(( (l + r) / 2 )) $(( t + (b - t) * 3 / 4 ))
waitUntil "the type never became timeout (it is $(shellValue $mainType))" sameEnum $mainType $trigTimeout
waitUntil "the edge page stayed" eval '[ -z "$(panelItem 333)" ]'
waitItem 407
panelLine 407 | grep -qF '"Timeout Trigger"' || fail "the right page is not the timeout page: $(panelLine 407)"
panelLine 378 | grep -qF '"A:Timeout"' || fail "the header's A event is not A:Timeout: $(panelLine 378)"
waitUntil "the Timeout button does not show pressed beside a released Edge" pressedButton 314 310

# --- Edge set from the shell: the edge page is back. ---
setEnum $mainType $trigEdge 3
waitUntil "the type never became edge" sameEnum $mainType $trigEdge
waitItem 333
waitItem 272

# --- A level typed into the Level display. ---
read -r sl st sr sb <<<"$(panelItem 272)"
editRect=$(pcScopeWindows | awk -v l="$sl" -v t="$st" -v r="$sr" -v b="$sb" \
  'NF >= 8 && $(NF-6) == 101 && $(NF-5) >= l && $(NF-3) <= r && $(NF-4) >= t && $(NF-2) <= b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')
[ -n "$editRect" ] || { pcScopeWindows; fail "no edit box in the Level display ($sl $st $sr $sb)"; }
read -r el et er eb <<<"$editRect"
pcClick $(( (el + er) / 2 )) $(( (et + eb) / 2 ))
pcSettle
pcFocusWindow || :
xdotool key --delay 20 End shift+Home
xdotool type --delay 50 "0.25"
xdotool key Return
waitUntil "the level never became 0.25 (it is $(shellValue $level))" eval 'near "$(shellValue $level)" 0.25'
ownAlive "$pcPid_scope" || fail "MvlScope ended"

# --- The "Mode" tab: the mode page's list on the left, the holdoff page on the right. ---
pcCapture "$work/screen.ppm"
read -r x0 x1 y <<<"$(/usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $tl $tt $tr $tb | sed -n 5p)"
[ -n "${y:-}" ] || fail "no fourth tab in $tl $tt $tr $tb"
pcClick $(( (x0 + x1) / 2 )) "$y"
waitItem 307
waitItem 511
waitUntil "the edge page stayed beside the holdoff page" eval '[ -z "$(panelItem 333)" ]'
tabsNow() { pcSettle; pcCapture "$work/screen.ppm"; /usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $tl $tt $tr $tb | head -n 1; }
waitUntil "the tabs do not show the fourth selected ($(tabsNow))" eval '[ "$(tabsNow)" = "4 3" ]'
[ "$(shown 307)" = 1 ] || fail "the trigger mode list is hidden"
ownAlive "$pcPid_scope" || fail "MvlScope ended"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope and the trigger window"
pcEndAll
endBoard
echo "trigger window system test passed"
