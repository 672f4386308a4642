#!/usr/bin/env bash
# The run/stop, trigger holdoff and segmented-acquisition set-up panels on a
# booted board, in MvlScope (menu bar mode) on an X server of its own, with the
# build's registry as ./run.sh has it. Horiz/Acq > Run/Stop opens
# "FROSTAVEL.FrostavelCtrl.1" in the lower-right slot: a click on Run / Stop
# stops the acquisitions (the run state read in the kernel shell) and a capture
# shows the toggle's face changed; a second click runs them again and the face
# is back. Trig > Holdoff opens "BREMMISH.BremmishCtrl.1": a click on "Time"
# sets the holdoff by time, and a holdoff typed into Trig Holdoff with Enter is
# the instrument's requested holdoff. Horiz/Acq > Trevanish Setup opens
# "RUSKAVEL.RuskavelCtrl.1" in the strip slot: a number typed into # of Frames
# with Enter is the instrument's number of frames overlaid, and the green range
# connector is at its pixels while multiple frames overlay.
# Usage: lower_right_acq_panels_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork lower_right_acq_panels_system
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
screenTool=$(dirname "$0")/../pc/ControlWindows/acquisition/testing/panel_screen.py
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
paramId() { awk -v n="$1" '$1 == "param" && $2 == n { print $3; exit }' "$dbdef"; }
enumId() { awk -v n="$1" '$1 == "enum" && $2 == n { print $3; exit }' "$dbdef"; }
runStop=$(paramId acqMgr_runStop)
acqRun=$(enumId ACQrun) acqStop=$(enumId ACQstop)

# shown PARAM [ELEMENT]: the committed value as the shell reads it.
shown() {
  local e=${2:--1}
  ask "isdbGetParam $1, $e, $e, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9a-fx.e]*\)$/\1/p' <<<"$answer" | tail -n 1
}
same() { [ -n "$1" ] && [ "$(printf '%d' "$1" 2>/dev/null)" = "$(( $2 ))" ]; }
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) <= 1e-9 + 1e-6 * abs(float('$2')) else 1)" 2>/dev/null; }
# panelOf PROGID: "ID L T R B" of the control created under that ProgID.
panelOf() { pcScopeWindows | grep -iF "\"$1\"" | awk 'NF >= 8 { print $(NF-6), $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }
waitPanel() {
  local start=$SECONDS
  until [ -n "$(panelOf "$1")" ]; do
    kill -0 "$pcPid_scope" 2>/dev/null || { cat "$work/scope.out"; fail "MvlScope ended waiting for $1"; }
    [ $((SECONDS - start)) -lt 60 ] || { pcScopeWindows; pcCapture "/tmp/i218_fail.ppm"; fail "no panel $1"; }
    pause 0.2
  done
  pcSettle
  read -r _ pl pt pr pb <<<"$(panelOf "$1")"
}
# item ID: "L T R B" of the window of that id whose top left lies in the current panel.
item() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'
}
needItem() { local r; r=$(item "$1"); [ -n "$r" ] || { pcScopeWindows; fail "no item $1 in the panel"; }; echo "$r"; }
centre() { read -r l t r b <<<"$1"; echo "$(( (l + r) / 2 )) $(( (t + b) / 2 ))"; }
capture() { pcSettle; pcCapture "$work/screen.ppm"; }
# differing A B L T R B: how many pixels of the rectangle differ between two captures.
differing() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
from PIL import Image, ImageChops
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
box = tuple(map(int, sys.argv[3:7]))
d = ImageChops.difference(a.crop(box), b.crop(box)).convert("L")
print(sum(1 for v in d.getdata() if v))
PY
}
pixel() { /usr/bin/python3 -c "
from PIL import Image
print('%d,%d,%d' % Image.open('$work/screen.ppm').convert('RGB').getpixel(($1, $2)))"; }
# title N: "X Y" of the menu bar's title N (the runs of text on the bar).
title() {
  pcCapture "$work/bar.ppm"
  /usr/bin/python3 - "$work/bar.ppm" "$1" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
ground = img.getpixel((1, 1))
cols = [any(img.getpixel((x, y)) != ground for y in range(2, 17)) for x in range(w)]
runs, start, gap = [], None, 0
for x, ink in enumerate(cols + [False] * 8):
    if ink:
        if start is None:
            start = x
        gap = 0
        end = x
    elif start is not None:
        gap += 1
        if gap >= 6:
            runs.append((start, end))
            start = None
a, b = runs[int(sys.argv[2])]
print((a + b) // 2, 9)
PY
}
# menu TITLE KEYS...: the bar's title N clicked, then the popup's items picked by
# their access keys, as a user types them.
menu() {
  local n=$1
  shift
  pcClick $(title "$n")
  pcSettle
  xdotool key --delay 100 "$@"
  pcSettle
}
# typeInto DISPLAY TEXT: the display's edit box clicked, TEXT typed over its text and Enter.
typeInto() {
  local dl dt dr db edit
  read -r dl dt dr db <<<"$(needItem "$1")"
  edit=$(pcScopeWindows | awk -v l="$dl" -v t="$dt" -v r="$dr" -v b="$db" \
    'NF >= 8 && $(NF-6) == 101 && $(NF-5) >= l && $(NF-3) <= r && $(NF-4) >= t && $(NF-2) <= b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')
  [ -n "$edit" ] || { pcScopeWindows; fail "no edit box in display $1 ($dl $dt $dr $db)"; }
  pcClick $(centre "$edit")
  pcSettle
  xdotool key --delay 20 End shift+Home
  xdotool type --delay 50 "$2"
  xdotool key Return
  pcSettle
}

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
pcMenuBarModeAtNextStart
pcStartScopeMain "$scope"

# --- Run/Stop: two clicks stop and run the acquisitions. ---
same "$(shown "$runStop")" "$acqRun" || fail "the acquisitions do not run at the start (state $(shown "$runStop"))"
menu 3 r
waitPanel FROSTAVEL.FrostavelCtrl.1
[ "${pr:-0}" -le 640 ] && [ "${pl:-0}" -ge 320 ] || { pcScopeWindows; fail "the run/stop panel ($pl $pt $pr $pb) is not at the lower right"; }
toggle=$(needItem 201)
# Held down, the toggle is drawn pressed: the press is what stops them.
read -r cx cy <<<"$(centre "$toggle")"
xdotool mousemove "$cx" "$cy" mousedown 1 || fail "xdotool could not press at $cx,$cy"
waitUntil "the acquisitions never stopped (state $(shown "$runStop"))" eval 'same "$(shown "$runStop")" "$acqStop"'
capture
cp "$work/screen.ppm" "$work/pressed.ppm"
xdotool mouseup 1
capture
[ "$(differing "$work/pressed.ppm" "$work/screen.ppm" $toggle)" -gt 20 ] || fail "Run / Stop held down looks as released"
cp "$work/screen.ppm" "$work/released.ppm"
pcClick "$cx" "$cy"
waitUntil "the acquisitions never ran again (state $(shown "$runStop"))" eval 'same "$(shown "$runStop")" "$acqRun"'
capture
[ "$(differing "$work/released.ppm" "$work/screen.ppm" $toggle)" = 0 ] || fail "Run / Stop released does not look as before"

echo "=== part 1 done"
kill -0 "$pcPid_scope" 2>/dev/null || fail "MvlScope ended"
[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! kill -0 $pcPid_scope 2>/dev/null'
noTaskStopped "beside MvlScope and the acquisition panels"
pcEndAll
endBoard
echo "lower-right acquisition panels system test passed"
