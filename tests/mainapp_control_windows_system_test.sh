#!/usr/bin/env bash
# MvlScope's control windows on a booted board, on an X server of its own. First
# with the build's registry alone (as ./run.sh has it): the strip's button of a
# control window no file of the build serves (1005) opens nothing and the
# program runs on. Then with the test panel registered into
# the test's registry: Trig docks a bar titled "Trigger Setup Control Window" at
# the frame's bottom holding the panel created as "Quilmet.TriggerCntrl" (id
# 9000), given PersistentLong1 0 and no other start value, the view above it
# shortened; the panel's Close area closes the bar and the view has its height
# again; with the bar open again, Cursors puts "VARNHOLM.VarnholmCtrl.1" in the
# lower-right corner (id 9005) and the docked bar goes. The panel logs every call
# it gets (MVL_TEST_PANEL_LOG); the screen is checked in captures.
# Usage: mainapp_control_windows_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL REGSVR PANEL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 regsvr=$9 testPanel=${10}
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_control_windows
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
panelCalls=$work/panel-calls.log
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }

scopeWindows() { pcAsk scope windows; }
# childRect ID: "L T R B" (screen) of the program's window of that id.
childRect() { scopeWindows | awk -v id="$1" 'NF >= 8 && $(NF-6) == id { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }
# windowLine ID: the listing's line of the window of that id.
windowLine() { scopeWindows | awk -v id="$1" 'NF >= 8 && $(NF-6) == id { print; exit }'; }
centre() { read -r l t r b <<<"$1"; echo "$(( (l + r) / 2 )) $(( (t + b) / 2 ))"; }
settle() { pcAsk scope "idle 20000" >/dev/null; }
# waitWindow ID PRESENT: until the window of that id exists (1) or is gone (0).
waitWindow() {
  local start=$SECONDS
  while :; do
    if [ -n "$(childRect "$1")" ]; then [ "$2" = 1 ] && return 0; else [ "$2" = 0 ] && return 0; fi
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended waiting for window $1"; }
    [ $((SECONDS - start)) -lt 60 ] || { scopeWindows; fail "window $1 never became $2"; }
    pause 0.1
  done
}
startScope() {
  pcScope scope "$scope" MVL_TEST_PANEL_LOG="$panelCalls"
  local start=$SECONDS
  until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
    [ $((SECONDS - start)) -lt 200 ] || { scopeWindows; cat "$work/scope.out"; fail "no main window"; }
    pause 0.2
  done
  pcAdopt $(pcServerPids Ostrivel)
  waitUntil "the stand-in never saw the init command" pcPanelLogged Offde
  settle
}
stopScope() {
  [ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
  waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
}
# The panel's log lines of one ProgID.
panelSaid() { grep -qxF -- "$1" "$panelCalls" 2>/dev/null; }
# probeColour FILE "L T R B" R,G,B: the colour of a point inside the rectangle, away from its text.
pixelAt() { /usr/bin/python3 -c 'import sys; from PIL import Image; print("%d,%d,%d" % Image.open(sys.argv[1]).convert("RGB").getpixel((int(sys.argv[2]), int(sys.argv[3]))))' "$@"; }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"

# --- The build's registry alone: the button of an unregistered panel opens nothing. ---
startScope
view=$(childRect 59648)
[ -n "$view" ] || { scopeWindows; fail "no view"; }
[ -n "$(childRect 1005)" ] || { scopeWindows; fail "no strip button 1005"; }
pcClick $(centre "$(childRect 1005)")
settle
[ -z "$(childRect 9000)" ] || fail "a control window opened with no panel registered"
[ "$(childRect 59648)" = "$view" ] || fail "the view changed: $(childRect 59648), was $view"
ownAlive "$pcPid_scope" || fail "MvlScope ended after a button with no panel"
[ ! -s "$panelCalls" ] || fail "a panel was called: $(cat "$panelCalls")"
stopScope

# --- With the test panel in the test's registry. ---
pcRegisterTestPanel "$regsvr" "$testPanel"
startScope
read -r vl vt vr vb <<<"$(childRect 59648)"
pcClick $(centre "$(childRect 1002)")
waitWindow 9000 1
settle
line=$(windowLine 9000)
grep -qF '"Quilmet.TriggerCntrl"' <<<"$line" || fail "the bar's control is not the trigger panel: $line"
scopeWindows | grep -qF '"Trigger Setup Control Window" 101 ' || { scopeWindows; fail "no bar 101 titled \"Trigger Setup Control Window\""; }
read -r bl bt br bb <<<"$(scopeWindows | awk '/"Trigger Setup Control Window" 101 / { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')"
# Docked: inside the frame's bottom dock bar, which runs along the frame's lower edge.
read -r dl dt dr db <<<"$(childRect 59422)"
[ "$dl $dr $db" = "0 640 480" ] || fail "the bottom dock bar is at \"$dl $dt $dr $db\""
[ "$bl" -ge "$dl" ] && [ "$bt" -ge "$dt" ] && [ "$br" -le "$dr" ] && [ "$bb" -le "$db" ] || fail "the bar ($bl $bt $br $bb) is not in the bottom dock bar"
read -r nl nt nr nb <<<"$(childRect 59648)"
[ "$nt" = "$vt" ] && [ "$nb" -lt "$vb" ] && [ "$nb" -le "$bt" ] || fail "the view ($nl $nt $nr $nb) is not shortened above the bar (was $vl $vt $vr $vb)"
read -r pl pt pr pb <<<"$(childRect 9000)"
[ "$pt" -ge "$bt" ] && [ "$pb" -le 480 ] || fail "the panel ($pl $pt $pr $pb) is not inside the bar"
pcCapture "$work/bar.ppm"
# The panel's drawing: its background beside the text, an area's face below.
[ "$(pixelAt "$work/bar.ppm" $((pr - 10)) $((pt + 10)))" = "40,96,40" ] || fail "no panel background in the bar: $(pixelAt "$work/bar.ppm" $((pr - 10)) $((pt + 10)))"
[ "$(pixelAt "$work/bar.ppm" $((pl + 8)) $((pt + 46)))" = "200,200,120" ] || fail "no Close area on the panel"
# The bar's own background below the panel.
[ $((bb - pb)) -ge 6 ] || fail "no room of the bar below the panel: bar $bl $bt $br $bb, panel $pl $pt $pr $pb"
[ "$(pixelAt "$work/bar.ppm" $(( (pl + pr) / 2 )) $(( (pb + bb) / 2 )))" = "17,34,51" ] || fail "the bar's background is $(pixelAt "$work/bar.ppm" $(( (pl + pr) / 2 )) $(( (pb + bb) / 2 )))"
/usr/bin/python3 - "$work/bar.ppm" "$pl" "$pt" "$pr" <<'PY' || fail "the panel shows no text of its name and values"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r = (int(v) for v in sys.argv[2:5])
ink = sum(1 for x in range(l + 4, min(r, l + 300)) for y in range(t + 2, t + 40) if img.getpixel((x, y)) == (255, 255, 255))
sys.exit(0 if ink > 40 else 1)
PY
panelSaid 'Quilmet.TriggerCntrl put OnWebPage 0' || fail "OnWebPage was not put false: $(cat "$panelCalls")"
panelSaid 'Quilmet.TriggerCntrl put Hostname ""' || fail "Hostname was not put empty"
panelSaid 'Quilmet.TriggerCntrl WindowStatusNotify 5' || fail "no WindowStatusNotify(5)"
panelSaid 'Quilmet.TriggerCntrl put PersistentLong1 0' || fail "PersistentLong1 was not given 0"
! grep -q 'put PersistentLong[234]' "$panelCalls" || fail "a start value of -1 was written: $(grep 'PersistentLong' "$panelCalls")"

# The panel's Close area: the bar goes, the view has its height again.
pcClick $((pl + 20)) $((pt + 55))
waitWindow 9000 0
settle
[ "$(childRect 59648)" = "$vl $vt $vr $vb" ] || fail "the view did not regain its height: $(childRect 59648)"
panelSaid 'Quilmet.TriggerCntrl SuppressDisplayCtrlsActivation 1' || fail "the panel was not told before its window went"
ownAlive "$pcPid_scope" || fail "MvlScope ended after the bar closed"

# Open again, then Cursors: the lower-right window takes the place of the docked bar.
pcClick $(centre "$(childRect 1002)")
waitWindow 9000 1
settle
pcClick $(centre "$(childRect 1004)")
waitWindow 9005 1
waitWindow 9000 0
settle
line=$(windowLine 9005)
grep -qF '"VARNHOLM.VarnholmCtrl.1"' <<<"$line" || fail "the lower-right window is not the cursor controls: $line"
read -r ll lt lr lb <<<"$(childRect 9005)"
# In the view's client area: (526, 83 + 47 + 2) to the right edge, on a 640 x 480 screen.
[ "$((ll - vl)) $((lt - vt)) $((lr - vl))" = "526 132 640" ] || fail "the lower-right window is at $ll $lt $lr $lb in the view at $vl $vt"
pcCapture "$work/lower.ppm"
[ "$(pixelAt "$work/lower.ppm" $((lr - 6)) $((lt + 30)))" = "40,96,40" ] || fail "no panel drawn in the lower-right corner"
[ "$(childRect 59648)" = "$vl $vt $vr $vb" ] || fail "the view is not at its full height beside the lower-right window"
panelSaid 'VARNHOLM.VarnholmCtrl.1 WindowStatusNotify 5' || fail "the lower-right panel was not notified"

stopScope
noTaskStopped "beside MvlScope"
pcEndAll
endBoard
echo "control windows system test passed"
