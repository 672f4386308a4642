#!/usr/bin/env bash
# The channel selector panel on a booted board, in MvlScope on an X server of
# its own, with the build's registry as ./run.sh has it: the strip's Vert button
# opens "Lissoway.ChanSelCtrl" in the docked strip slot, its dialog filling the
# control, the panel background (39, 78, 117) at probes and the tab of the last
# selected channel (channel 1 on a fresh data root) selected. A click on
# "Chan 3" selects that tab; a scale typed into the Scale display with Enter is
# channel 3's scale in the kernel shell (isdbGetParam), the other channels keep
# theirs. Channel 2 selected from the shell leaves the tab where it is until
# the host's WindowStatusNotify(5) (the Vert button again), which moves it.
# Usage: lissoway_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork lissoway_system
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
screenTool=$(dirname "$0")/../pc/ControlWindows/acquisition/testing/panel_screen.py
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
gain=0x0053405C       # signalPathMgr_gain, the scale each channel has (volts per division)
selected=0x00E78070   # wfmMgr_lastSelectedCHAN
wfmCh2=0x44C004       # its enumerator WFMch2
background=39,78,117

# panelItem ID: "L T R B" of the panel's window of that id (its top left inside the panel;
# heights scale by the width factor, so the lowest items may reach past its bottom).
panelItem() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'
}
# shownGain CHANNEL(0-3): the channel's scale as the shell reads it.
shownGain() {
  ask "isdbGetParam $gain, $1, $1, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9.e]*\)$/\1/p' <<<"$answer" | tail -n 1
}
shownSelection() {
  ask "isdbGetParam $selected, -1, -1, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9a-fx.]*\)$/\1/p' <<<"$answer" | tail -n 1
}
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) < 1e-9 else 1)" 2>/dev/null; }
# selectedTab: "COUNT SELECTED" of the tab widget in a fresh capture.
selectedTab() {
  pcSettle
  pcCapture "$work/screen.ppm"
  /usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $tabRect | head -n 1
}
waitTab() {
  local start=$SECONDS
  until [ "$(selectedTab)" = "$1" ]; do
    [ $((SECONDS - start)) -lt 60 ] || fail "the tabs show \"$(selectedTab)\", not \"$1\""
    pause 0.2
  done
}
pressVert() { pcClick $(read -r l t r b <<<"$(pcChildRect 1000)"; echo $(( (l + r) / 2 )) $(( (t + b) / 2 ))); }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
declare -a before
for c in 0 1 2 3; do
  before[$c]=$(shownGain $c)
  [ -n "${before[$c]}" ] || fail "the shell read no scale of channel $((c + 1))"
done
# The scale typed below is none of the channels' own.
for c in 0 1 2 3; do near "${before[$c]}" 0.2 && fail "channel $((c + 1)) has the scale 0.2 already"; done

pcStartScopeMain "$scope"

# --- Vert opens the panel in the strip slot. ---
pressVert
pcWaitWindow 9000
pcWaitWindow 251
pcSettle
pcWindowLine 9000 | grep -qiF '"Lissoway.ChanSelCtrl"' || fail "the strip's control is not the channel selector: $(pcWindowLine 9000)"
read -r pl pt pr pb <<<"$(pcChildRect 9000)"
# The dialog fills the control: a child dialog window with the control's rectangle.
pcScopeWindows | grep -F '#32770' | grep -qF " $pl $pt $pr $pb 1 " || { pcScopeWindows; fail "no dialog at the panel's $pl $pt $pr $pb"; }
tabRect=$(pcChildRect 251)
read -r tl tt tr tb <<<"$tabRect"
[ "$tl" -ge "$pl" ] && [ "$tr" -le "$pr" ] && [ "$tt" -ge "$pt" ] || fail "the tabs ($tabRect) are not in the panel"
waitTab "4 0"
# The background beside the tabs and at the lower left corner.
/usr/bin/python3 "$screenTool" probe "$work/screen.ppm" "$((tr + 3)),$((tt + 3))=$background" \
  "$((pl + 2)),$((pb - 3))=$background" || fail "no panel background at the probes"
# The separators down the left edges of their statics: black with a light line
# one pixel right and lower at 252, 253 and 254 (off a web page), one line at 256.
probes=()
for id in 252 253 254 256; do
  read -r xl xt xr xb <<<"$(panelItem $id)"
  [ -n "${xl:-}" ] || { pcScopeWindows; fail "no separator static $id in the panel"; }
  y=$(( (xt + xb) / 2 ))
  if [ "$id" = 256 ]; then probes+=("$xl,$y=54,108,161"); else probes+=("$xl,$y=0,0,0" "$((xl + 1)),$((y + 1))=125,162,197"); fi
done
/usr/bin/python3 "$screenTool" probe "$work/screen.ppm" "${probes[@]}" || fail "the separators are not painted"
share=$(/usr/bin/python3 "$screenTool" share "$work/screen.ppm" $pl $pt $pr $pb $background)
python3 -c "import sys; sys.exit(0 if float('$share') > 0.3 else 1)" || fail "the panel's background covers only $share of it"

# --- "Chan 3", then a scale typed into the Scale display. ---
read -r x0 x1 y <<<"$(/usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $tabRect | sed -n 4p)"
pcClick $(( (x0 + x1) / 2 )) "$y"
waitTab "4 2"
read -r sl st sr sb <<<"$(pcChildRect 224)"
# The display's edit child (101) inside its rectangle.
editRect=$(pcScopeWindows | awk -v l="$sl" -v t="$st" -v r="$sr" -v b="$sb" \
  'NF >= 8 && $(NF-6) == 101 && $(NF-5) >= l && $(NF-3) <= r && $(NF-4) >= t && $(NF-2) <= b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')
[ -n "$editRect" ] || { pcScopeWindows; fail "no edit box in the Scale display ($sl $st $sr $sb)"; }
read -r el et er eb <<<"$editRect"
pcClick $(( (el + er) / 2 )) $(( (et + eb) / 2 ))
pcSettle
pcFocusWindow || :
xdotool key --delay 20 End shift+Home
xdotool type --delay 50 "0.2"
xdotool key Return
waitUntil "channel 3's scale never became 0.2 (it is $(shownGain 2))" eval 'near "$(shownGain 2)" 0.2'
for c in 0 1 3; do
  near "$(shownGain $c)" "${before[$c]}" || fail "channel $((c + 1))'s scale changed to $(shownGain $c)"
done

# --- Channel 2 selected elsewhere: the tab moves on the host's notification only. ---
openClientQueue
cat >&3 <<INPUT
sel = $wfmCh2
w = calloc 1, 4
memcpy w, &sel, 4
INPUT
sendSet $selected -1 4 w
waitUntil "the selection never became channel 2" eval '[ "$(printf "%d" "$(shownSelection)" 2>/dev/null)" = "$((wfmCh2))" ]'
pcSettle
[ "$(selectedTab)" = "4 2" ] || fail "the tab moved without the host's notification: $(selectedTab)"
pressVert
waitTab "4 1"
ownAlive "$pcPid_scope" || fail "MvlScope ended"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope and the channel selector"
pcEndAll
endBoard
echo "channel selector system test passed"
