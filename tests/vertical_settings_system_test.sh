#!/usr/bin/env bash
# The channel setting panels on a booted board, in MvlScope on an X server of
# its own (menu bar mode), with the build's registry as ./run.sh has it:
# Vertical > Termination opens "Elskarde.TerminationCntrl" in the lower-right
# slot; a click on channel 2 in its selector presses that button (white face
# at a probe of an xwd capture) and makes channel 2 the last selected channel
# in the kernel shell; a click on the list's second choice (50 ohm) is channel
# 2's termination request in the shell, the other channels keep theirs, and
# that choice is drawn pressed. Vertical > Invert opens "DELVORIN.DelvorinCtrl.1"
# with its switch disabled (the instrument defines no invert parameter) and
# one log line about it.
# Usage: vertical_settings_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork vertical_settings_system
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
screenTool=$(dirname "$0")/../pc/ControlWindows/acquisition/testing/panel_screen.py
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
termReq=0x0056C0F0    # signalPathMgr_terminationReq
selected=0x00E78070   # wfmMgr_lastSelectedCHAN
ohm50=0x00414004      # enumerator VERT50ohm
wfmCh2=0x44C004       # enumerator WFMch2
background=39,78,117

# shownLong PARAM INDEX: the committed value as the shell reads it, in decimal.
shownLong() {
  ask "isdbGetParam $1, $2, $2, 0"
  local v
  v=$(sed -n 's/^ParamID = .*, value = \([-+0-9a-fx]*\)$/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$v" ] && printf '%d' "$v"
}
# panelWindow PROGID: the id of the main program's window whose text is the ProgID.
panelWindow() { pcScopeWindows | grep -iF "\"$1\"" | awk '{ print $(NF-6); exit }'; }
# panelItem ID: "L T R B" of the window of that id inside the open panel.
panelItem() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2), $(NF-1), $NF; exit }'
}
# menu ITEM: a click on "Vertical" (the bar's third title), then on the
# popup's item of that number (0 "Vertical Setup...", 5 "Termination...",
# 6 "Invert...").
menu() {
  local x y
  read -r x y <<<"$(pcMenuTitle 2)"
  pcClick "$x" "$y"
  pcSettle
  y=$(pcMenuRow "$x" "$1")
  [ -n "$y" ] || fail "no item $1 in the Vertical menu"
  pcClick $((x + 20)) "$y"
  pcSettle
}
# openPanel PROGID ITEM: the panel open in a slot; sets pl pt pr pb to its rectangle.
openPanel() {
  menu "$2"
  local start=$SECONDS id=""
  until id=$(panelWindow "$1"); [ -n "$id" ]; do
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended opening $1"; }
    [ $((SECONDS - start)) -lt 90 ] || { pcScopeWindows; fail "$1 never opened"; }
    pause 0.2
  done
  pcSettle
  read -r pl pt pr pb <<<"$(pcChildRect "$id")"
}

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
declare -a before
for c in 0 1 2 3; do
  before[$c]=$(shownLong $termReq $c)
  [ -n "${before[$c]}" ] || fail "the shell read no termination request of channel $((c + 1))"
done
[ "${before[1]}" = "$((ohm50))" ] && fail "channel 2 asks for 50 ohm already"

# Menu bar mode, so that the Vertical menu is at hand.
pcMenuBarModeAtNextStart

pcStartScopeMain "$scope"

# --- Vertical > Termination: Elskarde in the lower-right slot. ---
openPanel Elskarde.TerminationCntrl 5
read -r sl st sr sb _ _ <<<"$(panelItem 213)"
[ -n "${sl:-}" ] || { pcScopeWindows; fail "no channel selector in the termination panel"; }
read -r ll lt lr lb lshown _ <<<"$(panelItem 209)"
[ "${lshown:-0}" = 1 ] || { pcScopeWindows; fail "no termination list shown"; }
# Channel 2's button: the selector's plate is centred, its buttons two by two,
# in layout units of the bold face's base unit (9 pixels: cap height of 12-pixel
# Liberation Sans Narrow Bold, the 13-pixel caption face drawn at 12/13).
u=9
bx0=$(( sl + ( (sr - sl) - 1017 * u / 100 ) / 2 ))
ch2x=$(( bx0 + (10 + 1835 + 3800) * u / 1000 ))
ch2y=$(( st + (10 + 2400) * u / 1000 ))
ch1x=$(( bx0 + (10 + 1835) * u / 1000 ))
pcClick $(( ch2x + 27 * u / 20 )) $(( ch2y + 27 * u / 20 ))
waitUntil "channel 2 was never selected (the selection is $(shownLong $selected -1))" \
  eval '[ "$(shownLong $selected -1)" = "$((wfmCh2))" ]'
pcSettle
pcCapture "$work/channel2.ppm"
# The pressed face is white below its icon, the released one is not.
/usr/bin/python3 "$screenTool" probe "$work/channel2.ppm" "$((ch2x + 4)),$((ch2y + 22 * u / 10))=255,255,255" \
  || fail "channel 2's button is not drawn pressed"
/usr/bin/python3 "$screenTool" probe "$work/channel2.ppm" "$((ch1x + 4)),$((ch2y + 22 * u / 10))=255,255,255" \
  && fail "channel 1's button is still drawn pressed"

# The list's choices: runs of non-background rows down its middle taller than
# text, in order 1 Mohm, 50 ohm (and 75 ohm where the model offers it), with the
# colour of each face.
choices() {
  /usr/bin/python3 - "$1" "$ll" "$lt" "$lr" "$lb" <<'PY'
import sys
path, l, t, r, b = sys.argv[1], *map(int, sys.argv[2:])
data = open(path, "rb").read()
parts = data.split(maxsplit=4)
w = int(parts[1])
step = 2 if int(parts[3]) > 255 else 1   # the capture's samples, high byte first
pix = parts[4]
def at(x, y):
    o = (y * w + x) * 3 * step
    return tuple(pix[o + i * step] for i in range(3))
x = (l + r) // 2
runs, start = [], None
for y in range(t, b + 1):
    bg = at(x, y) == (39, 78, 117)
    if not bg and start is None:
        start = y
    if bg and start is not None:
        if y - start > 8:
            runs.append((start, y - 1))
        start = None
# Each choice's face colour beside its left edge, clear of the frame and of the
# text centred on it.
for a, z in runs:
    mid = (a + z) // 2
    x1 = x
    while x1 > l and at(x1 - 1, mid) != (39, 78, 117):
        x1 -= 1
    print(a, z, *at(x1 + 4, mid))
PY
}
pcCapture "$work/list-before.ppm"
mapfile -t rows < <(choices "$work/list-before.ppm")
[ "${#rows[@]}" -ge 2 ] || fail "the termination list shows ${#rows[@]} choices: ${rows[*]}"
read -r c2top c2bottom _ <<<"${rows[1]}"
pcClick $(( (ll + lr) / 2 )) $(( (c2top + c2bottom) / 2 ))
waitUntil "channel 2's termination request never became 50 ohm (it is $(shownLong $termReq 1))" \
  eval '[ "$(shownLong $termReq 1)" = "$((ohm50))" ]'
for c in 0 2 3; do
  [ "$(shownLong $termReq $c)" = "${before[$c]}" ] || fail "channel $((c + 1))'s termination request changed"
done
pcSettle
pcCapture "$work/list-after.ppm"
mapfile -t after < <(choices "$work/list-after.ppm")
[ "${#after[@]}" -ge 2 ] || fail "the list shows ${#after[@]} choices after the click"
# The 50 ohm face changed colour and now differs from the released ones.
read -r _ _ r1 g1 b1 <<<"${after[0]}"
read -r _ _ r2 g2 b2 <<<"${after[1]}"
read -r _ _ p2r p2g p2b <<<"${rows[1]}"
[ "$r2,$g2,$b2" != "$p2r,$p2g,$p2b" ] || fail "the 50 ohm choice looks as before the click ($r2,$g2,$b2)"
[ "$r2,$g2,$b2" != "$r1,$g1,$b1" ] || fail "the 50 ohm choice looks like the released 1 Mohm one ($r1,$g1,$b1)"
/usr/bin/python3 "$screenTool" probe "$work/list-after.ppm" "$((pr - 3)),$(( (lt + lb) / 2 ))=$background" \
  || fail "no panel background right of the list"

# --- Vertical > Invert: Delvorin with its switch disabled. ---
openPanel DELVORIN.DelvorinCtrl.1 6
read -r _ _ _ _ ishown ienabled <<<"$(panelItem 203)"
[ "${ishown:-0}" = 1 ] || { pcScopeWindows; fail "the invert switch is not shown"; }
[ "${ienabled:-1}" = 0 ] || fail "the invert switch is enabled"
[ "$(grep -c 'no parameter signalPathMgr_invert' "$work/scope.out")" = 1 ] || \
  fail "not one log line about the invert parameter: $(grep -c 'signalPathMgr_invert' "$work/scope.out")"
ownAlive "$pcPid_scope" || fail "MvlScope ended"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope and the channel setting panels"
pcEndAll
endBoard
echo "channel setting panels system test passed"
