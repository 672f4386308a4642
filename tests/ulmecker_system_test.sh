#!/usr/bin/env bash
# The horizontal set-up panel on a booted board, in MvlScope on an X server of
# its own, with the build's registry as ./run.sh has it: the strip's Horiz
# button opens "Ulmecker.Horizontal" on its Horizontal tab (no tab kept yet),
# with the position picture and its connector line. A click on the Acquisition tab
# and then on the Average button sets the acquisition mode (read back in the
# kernel shell); a count typed into "# of Wfms" with Enter is the number of
# averages. Close and Horiz again open the panel on Acquisition, and the
# registry's file holds the tab as a REG_DWORD 1. With the delay mode set on
# from the shell, the Horizontal page shows the delay picture and both
# connector lines at their pixels. The key above the tab's is the one the
# program makes at its start.
# Usage: ulmecker_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork ulmecker_system
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
screenTool=$(dirname "$0")/../pc/ControlWindows/acquisition/testing/panel_screen.py
pictures=$(dirname "$0")/../pc/ControlWindows/acquisition/Ulmecker/pictures
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
acqMode=0x00194170    # horzCmdr_acqMode
average=0x0009C004    # its enumerator DIGaverage
numAverages=0x00198054
delayMode=0x00D10070  # tposMgr_mainDelayMode
on=0x00268004         # enumerator ON
green=85,255,24       # the connector lines
background=39,78,117

# panelItem ID: "L T R B" of the panel's window of that id (its top left inside the panel;
# heights scale by the width factor, so the lowest items may reach past its bottom).
panelItem() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'
}
# shown PARAM: its committed value as the shell reads it.
shown() {
  ask "isdbGetParam $1, -1, -1, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9a-fx.e]*\)$/\1/p' <<<"$answer" | tail -n 1
}
same() { [ -n "$1" ] && [ "$(printf '%d' "$1" 2>/dev/null)" = "$(( $2 ))" ]; }
# tabRuns: "COUNT SELECTED" then "X0 X1 Y" per tab, from the last capture; a run
# inside another (a label's part in the tab's colour) is the outer tab's.
tabRuns() {
  /usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $tabRect | python3 -c '
import sys
lines = sys.stdin.read().split("\n")
count, sel = map(int, lines[0].split())
runs = [tuple(map(int, l.split())) for l in lines[1:] if l.strip()]
outer = [r for r in runs if not any(o != r and o[0] <= r[0] and r[1] <= o[1] for o in runs)]
s = runs[sel]
idx = next(i for i, o in enumerate(outer) if o[0] <= s[0] and s[1] <= o[1])
print(len(outer), idx)
for o in outer: print(*o)'
}
selectedTab() {
  pcSettle
  pcCapture "$work/screen.ppm"
  tabRuns | head -n 1
}
waitTab() {
  local start=$SECONDS
  until [ "$(selectedTab)" = "$1" ]; do
    [ $((SECONDS - start)) -lt 60 ] || fail "the tabs show \"$(selectedTab)\", not \"$1\""
    pause 0.2
  done
}
pressHoriz() { pcClick $(read -r l t r b <<<"$(pcChildRect 1001)"; echo $(( (l + r) / 2 )) $(( (t + b) / 2 ))); }
clickItem() { read -r l t r b <<<"$(panelItem "$1")"; [ -n "${l:-}" ] || { pcScopeWindows; fail "no item $1 in the panel"; }; pcClick $(( (l + r) / 2 )) $(( (t + b) / 2 )); }
# clickTab N: the tab strip's tab N (0, 1) in the last capture.
clickTab() {
  read -r x0 x1 y <<<"$(tabRuns | sed -n "$(($1 + 2))p")"
  pcClick $(( (x0 + x1) / 2 )) "$y"
}
# shownItem ID: the visibility column of the panel's item.
shownItem() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-1); exit }'
}
# pictureShare ITEM PNG: of the picture file's drawn pixels (those not in its
# corner's colour, the background), the share that the last capture shows at the
# item's place, the picture drawn from the item's top left.
pictureShare() {
  local l t r b
  read -r l t r b <<<"$(panelItem "$1")"
  [ -n "${l:-}" ] || { pcScopeWindows; fail "no picture $1"; }
  /usr/bin/python3 - "$work/screen.ppm" "$2" "$l" "$t" "$r" "$b" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
pic = Image.open(sys.argv[2]).convert("RGB")
l, t, r, b = map(int, sys.argv[3:7])
w, h = min(r - l, pic.width), min(b - t, pic.height)
ground = pic.getpixel((0, 0))
drawn = [(x, y) for y in range(h) for x in range(w) if pic.getpixel((x, y)) != ground]
same = sum(shot.getpixel((l + x, t + y)) == pic.getpixel((x, y)) for x, y in drawn)
print(same / len(drawn) if drawn else 0)
PY
}
# pictureShown ITEM PNG: at least 95% of the picture is on the screen.
pictureShown() {
  local share
  share=$(pictureShare "$1" "$2")
  python3 -c "import sys; sys.exit(0 if float('$share') >= 0.95 else 1)" || fail "picture $1 matches $(basename "$2") at $share of its place"
}
# lineProbes ANCHOR DISPLAY: probes on the vertical runs of the connector line from
# the anchor's top-left corner to the display's top centre.
lineProbes() {
  local al at ar ab dl dt dr db
  read -r al at ar ab <<<"$(panelItem "$1")"
  read -r dl dt dr db <<<"$(panelItem "$2")"
  [ -n "${al:-}" ] && [ -n "${dl:-}" ] || { pcScopeWindows; fail "no anchor $1 or display $2"; }
  local h=$(( (dt - at) / 2 )) xc=$(( (dl + dr) / 2 ))
  echo "$al,$(( at + h / 2 ))=$green $xc,$(( dt - h / 2 ))=$green"
}

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
mode0=$(shown $acqMode)
[ -n "$mode0" ] || fail "the shell read no acquisition mode"
same "$mode0" $average && fail "the acquisition mode is Average already"

pcStartScopeMain "$scope"


# --- Horiz opens the panel in the strip slot, on the Horizontal tab. ---
pressHoriz
pcWaitWindow 9000
pcWaitWindow 249
pcSettle
pcWindowLine 9000 | grep -qiF '"Ulmecker.Horizontal"' || fail "the strip's control is not the horizontal set-up: $(pcWindowLine 9000)"
read -r pl pt pr pb <<<"$(pcChildRect 9000)"
tabRect=$(pcChildRect 249)
waitTab "2 0"
[ "$(shownItem 250)" = 1 ] && [ "$(shownItem 251)" = 0 ] || fail "the position picture is not the one shown"
/usr/bin/python3 "$screenTool" probe "$work/screen.ppm" $(lineProbes 252 233) || fail "no connector line to Position"
pictureShown 250 "$pictures/position.png"

# --- Acquisition, then Average and a count of averages. ---
clickTab 1
waitTab "2 1"
clickItem 240
waitUntil "the acquisition mode never became Average (it is $(shown $acqMode))" eval 'same "$(shown $acqMode)" $average'
pcSettle
read -r sl st sr sb <<<"$(panelItem 226)"
[ -n "${sl:-}" ] || { pcScopeWindows; fail "no count display"; }
editRect=$(pcScopeWindows | awk -v l="$sl" -v t="$st" -v r="$sr" -v b="$sb" \
  'NF >= 8 && $(NF-6) == 101 && $(NF-5) >= l && $(NF-3) <= r && $(NF-4) >= t && $(NF-2) <= b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')
[ -n "$editRect" ] || { pcScopeWindows; fail "no edit box in the count display ($sl $st $sr $sb)"; }
read -r el et er eb <<<"$editRect"
[ "$(shown $numAverages)" = 37 ] && fail "the number of averages is 37 already"
pcClick $(( (el + er) / 2 )) $(( (et + eb) / 2 ))
pcSettle
pcFocusWindow || :
xdotool key --delay 20 End shift+Home
xdotool type --delay 50 "37"
xdotool key Return
waitUntil "the number of averages never became 37 (it is $(shown $numAverages))" eval '[ "$(shown $numAverages)" = 37 ]'

# --- Close, Horiz again: the Acquisition tab, kept in the registry's file. ---
pcSettle
pressesBefore=$(pcAsk scope presses)
clickItem 209
start=$SECONDS
while [ -n "$(pcChildRect 249)" ]; do
  if [ $((SECONDS - start)) -ge 60 ]; then
    # Whether the click reached the window layer (2 more presses) tells a lost
    # click from one the panel did not act on.
    echo "presses before the Close click $pressesBefore, now $(pcAsk scope presses)"
    pcScopeWindows
    fail "the panel did not close"
  fi
  pause 0.1
done
storedTab() {
  python3 - "$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt" <<'PY'
import sys
key = None
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.strip()
    if line.startswith("["):
        key = line[1:-1].lower()
    elif key == "software\\morvantel\\mvlscope\\tabpersistence" and line.lower().startswith('"ulmecker.horizontal"'):
        print(line.split("=", 1)[1].strip())
PY
}
waitUntil "the registry never held the tab (it holds \"$(storedTab)\")" eval '[ "$(storedTab)" = dword:00000001 ]'
pressHoriz
pcWaitWindow 249
pcSettle
read -r pl pt pr pb <<<"$(pcChildRect 9000)"
tabRect=$(pcChildRect 249)
waitTab "2 1"

# --- Delay mode on from the shell: the delay picture and both lines. ---
openClientQueue
cat >&3 <<INPUT
dm = $on
w = calloc 1, 4
memcpy w, &dm, 4
INPUT
sendSet $delayMode -1 4 w
waitUntil "the delay mode never came on" eval 'same "$(shown $delayMode)" $on'
clickTab 0
waitTab "2 0"
waitUntil "the delay picture never showed" eval '[ "$(shownItem 251)" = 1 ] && [ "$(shownItem 250)" = 0 ]'
[ "$(shownItem 230)" = 1 ] && [ "$(shownItem 231)" = 1 ] && [ "$(shownItem 233)" = 0 ] || fail "Horiz Delay and Ref Point are not the displays shown"
pcSettle
pcCapture "$work/screen.ppm"
/usr/bin/python3 "$screenTool" probe "$work/screen.ppm" $(lineProbes 253 230) $(lineProbes 252 231) \
  || fail "the connector lines to Horiz Delay and Ref Point are not painted"
pictureShown 251 "$pictures/delay.png"
ownAlive "$pcPid_scope" || fail "MvlScope ended"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope and the horizontal set-up"
pcEndAll
endBoard
echo "horizontal set-up system test passed"
