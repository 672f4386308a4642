#!/usr/bin/env bash
# The run/stop, trigger holdoff and segmented-acquisition set-up panels on a
# booted board, in MvlScope (menu bar mode) on an X server of its own, with the
# build's registry as ./run.sh has it. Menus are opened by one click on their
# title and their items picked by access keys; Trig's popup, taller than the
# screen, lies over its title, and the click's release must not pick an item.
# Horiz/Acq > Run/Stop opens "FROSTAVEL.FrostavelCtrl.1" in the lower-right
# slot: Run / Stop held down stops the acquisitions (the run state read in the
# kernel shell) and a capture shows it drawn pressed; a second click runs them
# again and it looks as before. Trig > Holdoff opens "BREMMISH.BremmishCtrl.1":
# a click on "Time" sets the holdoff by time, and a holdoff typed into Trig
# Holdoff with Enter is the instrument's requested holdoff. Horiz/Acq >
# Trevanish Setup opens "RUSKAVEL.RuskavelCtrl.1" in the strip slot: no range
# connector with multiple frames off; a click on the multiple-frames toggle
# overlays them, shows Start Frame and # of Frames and paints the green
# connector at its pixels; a frame count and then a number typed into
# # of Frames with Enter are the instrument's. Horiz/Acq > Zoom Setup opens the
# multi-zoom set-up panel "BRANNOCK.BrannockCtrl" in the strip slot on Zoom 1:
# a click on its Display switch shows zoom 1 (drawn on), a factor typed with
# Enter is zoom 1's horizontal factor; Controls puts the multi-zoom lower-right
# panel "FALDIMER.FaldimerCtrl" in its place; the graticule size panel's Setup
# opens the set-up panel again in the same place, on Zoom 1 with the switch
# drawn on.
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
green=85,255,24   # the range connector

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
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended waiting for $1"; }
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
# shownItem ID: the visibility column of the panel's item.
shownItem() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-1); exit }'
}
needItem() { local r; r=$(item "$1"); [ -n "$r" ] || { pcScopeWindows; fail "no item $1 in the panel"; }; echo "$r"; }
centre() { read -r l t r b <<<"$1"; echo "$(( (l + r) / 2 )) $(( (t + b) / 2 ))"; }
capture() { pcSettle; pcCapture "$work/screen.ppm"; }
# listButton N L T R B: the centre of the Nth button (in rows, left to right) of
# a button list in the last capture: the runs of its light face.
listButton() {
  /usr/bin/python3 - "$work/screen.ppm" "$@" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
n, l, t, r, b = map(int, sys.argv[2:7])
light = lambda p: min(p) >= 150 and max(p) - min(p) < 30
seen, boxes = set(), []
for y in range(t, b):
    for x in range(l, r):
        if (x, y) in seen or not light(img.getpixel((x, y))):
            continue
        stack, xs, ys = [(x, y)], [], []
        seen.add((x, y))
        while stack:
            px, py = stack.pop()
            xs.append(px); ys.append(py)
            for q in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                if l <= q[0] < r and t <= q[1] < b and q not in seen and light(img.getpixel(q)):
                    seen.add(q); stack.append(q)
        if len(xs) >= 60:
            boxes.append((min(xs), min(ys), max(xs), max(ys)))
boxes.sort(key=lambda k: (k[1] // 4, k[0]))
if n < len(boxes):
    x0, y0, x1, y1 = boxes[n]
    print((x0 + x1) // 2, (y0 + y1) // 2)
print(len(boxes), boxes, file=sys.stderr)
PY
}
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
popupDrawn() { pcCapture "$work/open.ppm"; [ "$(differing "$work/closed.ppm" "$work/open.ppm" "$tx" 24 $((tx + 40)) 60)" -gt 100 ]; }
# menu TITLE KEYS...: the bar's title N clicked, then the popup's items picked by
# their access keys, as a user types them.
menu() {
  local n=$1
  shift
  local tx ty
  read -r tx ty <<<"$(pcMenuTitle "$n")"
  cp "$work/menubar.ppm" "$work/closed.ppm"
  # The keys go to the popup only once it is drawn under its title.
  pcClick "$tx" "$ty"
  waitUntil "the menu's popup under title $n never showed" popupDrawn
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

# --- Holdoff: "Time", then a holdoff typed into Trig Holdoff. ---
holdoffBy=$(paramId trigMgr_holdoffBy) byTime=$(enumId TRIGholdoffByTime)
requested=$(paramId trigMgr_holdoffRequestedTime)
same "$(shown "$holdoffBy")" "$byTime" && fail "the holdoff is set by time already"
menu 4 f
waitPanel BREMMISH.BremmishCtrl.1
[ "${pr:-0}" -le 640 ] && [ "${pl:-0}" -ge 320 ] || { pcScopeWindows; fail "the holdoff panel ($pl $pt $pr $pb) is not at the lower right"; }
list=$(needItem 201)
capture
read -r bx by <<<"$(listButton 1 $list)"
[ -n "${bx:-}" ] || fail "no second button in the holdoff list"
pcClick "$bx" "$by"
waitUntil "the holdoff never became set by time (it is $(shown "$holdoffBy"))" eval 'same "$(shown "$holdoffBy")" "$byTime"'
near "$(shown "$requested")" 2e-06 && fail "the requested holdoff is 2e-06 already"
typeInto 202 2e-6
waitUntil "the requested holdoff never became 2e-06 (it is $(shown "$requested"))" eval 'near "$(shown "$requested")" 2e-06'

# --- Trevanish Setup: overlay on, the connector, a count and # of Frames typed. ---
multiple=$(paramId trevanish_multipleFrames) overlay=$(enumId FFOverlay)
count=$(paramId trevanish_count) numFrames=$(paramId trevanish_numFrames)
same "$(shown "$multiple")" "$overlay" && fail "multiple frames overlay already"
menu 3 s s Return
waitPanel RUSKAVEL.RuskavelCtrl.1
[ "${pr:-0}" -le 640 ] && [ "${pb:-0}" -le 480 ] && [ "$((pr - pl))" -ge 500 ] || { pcScopeWindows; fail "the set-up panel ($pl $pt $pr $pb) is not in the strip slot"; }
[ "$(shownItem 210)" = 0 ] && [ "$(shownItem 211)" = 0 ] || fail "Start Frame and # of Frames show with multiple frames off"
read -r ml mt mr mb <<<"$(needItem 202)"
capture
connectorProbes() {
  local m=$(( (mt + mb) / 2 ))
  echo "$((mr + 7)),$m=$green $((mr + 15)),$(( (mt + m) / 2 ))=$green $((mr + 15)),$(( (m + mb) / 2 ))=$green $((mr + 25)),$mt=$green $((mr + 25)),$mb=$green"
}
/usr/bin/python3 "$screenTool" probe "$work/screen.ppm" $(connectorProbes) >/dev/null && fail "a connector is painted with multiple frames off"
pcClick $(centre "$ml $mt $mr $mb")
waitUntil "multiple frames never came to overlay (it is $(shown "$multiple"))" eval 'same "$(shown "$multiple")" "$overlay"'
waitUntil "Start Frame and # of Frames never showed" eval '[ "$(shownItem 210)" = 1 ] && [ "$(shownItem 211)" = 1 ]'
capture
/usr/bin/python3 "$screenTool" probe "$work/screen.ppm" $(connectorProbes) || fail "the range connector is not painted at its pixels"
typeInto 204 10
waitUntil "the frame count never became 10 (it is $(shown "$count"))" eval '[ "$(printf "%d" "$(shown "$count")" 2>/dev/null)" = 10 ]'
typeInto 211 4
waitUntil "channel 1's number of frames never became 4 (it is $(shown "$numFrames" 0))" eval '[ "$(printf "%d" "$(shown "$numFrames" 0)" 2>/dev/null)" = 4 ]'

# --- Zoom: Horiz/Acq > Zoom Setup, zoom 1's switch and factor, Controls, the graticule size panel's Setup. ---
# The multi-zoom panels address zoom 1's elements on its tab.
multiState=$(paramId zoomMgr_multiState) horzScale=$(paramId zoomMgr_horzScale) on=$(enumId ON)
zoom=0
same "$(shown "$multiState" "$zoom")" "$on" && fail "zoom 1 shows already"
[ "$(printf '%d' "$(shown "$horzScale" "$zoom")" 2>/dev/null)" = 10 ] && fail "zoom 1's factor is 10 already"
menu 3 m m Return
waitPanel BRANNOCK.BrannockCtrl
[ "${pr:-0}" -le 640 ] && [ "$((pr - pl))" -ge 500 ] || { pcScopeWindows; fail "the zoom set-up panel ($pl $pt $pr $pb) is not in the strip slot"; }
setupRect="$pl $pt $pr $pb"
capture
# selectedTab: the index of the drawn selected tab of the zoom set-up panel's strip in the last capture.
selectedTab() { /usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $(needItem 223) | awk 'NR == 1 && $1 >= 2 { print $2 }'; }
[ "$(selectedTab)" = 0 ] || fail "the zoom set-up panel does not open on Zoom 1"
# white RECT: the share of white in the rectangle: the Display switch shows "On"
# on a white face, "Off" on a grey one.
white() { /usr/bin/python3 "$screenTool" share "$work/screen.ppm" $1 255,255,255; }
displayToggle=$(needItem 226)
whiteOff=$(white "$displayToggle")
pcClick $(centre "$displayToggle")
waitUntil "zoom 1 never came to show (it is $(shown "$multiState" "$zoom"))" eval 'same "$(shown "$multiState" "$zoom")" "$on"'
capture
whiteOn=$(white "$displayToggle")
/usr/bin/python3 -c "import sys; sys.exit(0 if float('$whiteOn') > 0.06 > float('$whiteOff') else 1)" ||
  fail "the Display switch is not drawn on after the click (white share $whiteOff off, $whiteOn on)"
typeInto 213 10
waitUntil "zoom 1's horizontal factor never became 10 (it is $(shown "$horzScale" "$zoom"))" \
  eval '[ "$(printf "%d" "$(shown "$horzScale" "$zoom")" 2>/dev/null)" = 10 ]'
pcClick $(centre "$(needItem 220)")
waitPanel FALDIMER.FaldimerCtrl
[ -z "$(panelOf BRANNOCK.BrannockCtrl)" ] || fail "the zoom set-up panel stayed beside its lower-right panel"
echo "zoom lower-right panel at $pl $pt $pr $pb (the set-up panel was at $setupRect)"
# The graticule size panel has no menu entry: its command, as the main program's table opens it.
[ "$("$wintool" command "$frameClass" 40222)" = posted ] || fail "the graticule size panel's command was not posted"
waitPanel GRENDAVIK.GrendavikCtrl.1
pcClick $(centre "$(needItem 205)")
waitPanel BRANNOCK.BrannockCtrl
[ "$pl $pt $pr $pb" = "$setupRect" ] || fail "the zoom set-up panel came back at $pl $pt $pr $pb, not at $setupRect"
capture
[ "$(selectedTab)" = 0 ] || fail "Setup did not reopen Zoom 1"
whiteAgain=$(white "$(needItem 226)")
/usr/bin/python3 -c "import sys; sys.exit(0 if float('$whiteAgain') > 0.06 else 1)" ||
  fail "the reopened Display switch does not show zoom 1 on (white share $whiteAgain)"

echo "holdoff $(shown "$requested") by $(shown "$holdoffBy"), frame count $(shown "$count"), channel 1's frames $(shown "$numFrames" 0), zoom 1 $(shown "$multiState" "$zoom") factor $(shown "$horzScale" "$zoom")"
ownAlive "$pcPid_scope" || fail "MvlScope ended"
[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope and the acquisition panels"
pcEndAll
endBoard
echo "lower-right acquisition panels system test passed"
