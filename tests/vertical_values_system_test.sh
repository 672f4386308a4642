#!/usr/bin/env bash
# The external attenuation panel on a booted board, in MvlScope on an X server
# of its own, with the build's registry as ./run.sh has it. With every channel's
# external attenuation set to 10 from the shell, the strip's Vert button and the
# channel selector's Atten button open "Lambrisk.AttenCntrl" from its row in the
# lower-right slot; a click on channel 3's button of its selector presses that
# button (a capture shows its face unlike the three raised ones) and makes
# channel 3 the instrument's selection; "1:1" then makes channel 3's attenuation
# 1.0 in the kernel shell, the other channels keep 10. Started again in menu
# bar mode, Vertical > Position/Scale opens "VerticalOcx.VerticalCntrl" from its
# row; its Math tab (drawn selected in a capture), math 4 on that page and a
# scale typed into its Scale display with Enter: math 4's scale in the shell is
# the typed number, the other math scales keep theirs.
# Usage: vertical_values_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork vertical_values_system
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
screenTool=$(dirname "$0")/../pc/ControlWindows/acquisition/testing/panel_screen.py
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
paramId() { awk -v n="$1" '$1 == "param" && $2 == n { print $3; exit }' "$dbdef"; }
enumId() { awk -v n="$1" '$1 == "enum" && $2 == n { print $3; exit }' "$dbdef"; }
atten=$(paramId signalPathMgr_externalAtten)
selected=$(paramId wfmMgr_lastSelectedCHAN)
wfmCh3=$(enumId WFMch3)
background=39,78,117

# shown PARAM ELEMENT: the element's committed value as the shell reads it.
shown() {
  ask "isdbGetParam $1, $2, $2, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9a-fx.e]*\)$/\1/p' <<<"$answer" | tail -n 1
}
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) < 1e-6 else 1)" 2>/dev/null; }
# item ID L T R B: "L T R B" of the window of that id whose top left lies in the rectangle.
item() {
  pcScopeWindows | awk -v id="$1" -v l="$2" -v t="$3" -v r="$4" -v b="$5" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'
}
centre() { read -r l t r b <<<"$1"; echo "$(( (l + r) / 2 )) $(( (t + b) / 2 ))"; }
# panelOf PROGID: "ID L T R B" of the control created under that ProgID.
panelOf() { pcScopeWindows | grep -iF "\"$1\"" | awk 'NF >= 8 { print $(NF-6), $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }
waitPanel() {
  local start=$SECONDS
  until [ -n "$(panelOf "$1")" ]; do
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended waiting for $1"; }
    [ $((SECONDS - start)) -lt 60 ] || { pcScopeWindows; fail "no panel $1"; }
    pause 0.2
  done
}
# plate L T R B: the extent of what is drawn on the background inside the
# rectangle in the last capture: "L T R B" of the channel selector's plate.
plate() {
  /usr/bin/python3 - "$work/screen.ppm" "$@" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = map(int, sys.argv[2:6])
xs, ys = [], []
for y in range(t, b):
    for x in range(l, r):
        if img.getpixel((x, y)) != (39, 78, 117):
            xs.append(x); ys.append(y)
print(min(xs), min(ys), max(xs) + 1, max(ys) + 1)
PY
}
capture() { pcSettle; pcCapture "$work/screen.ppm"; }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
printf '%s\n' "ten = 0x41200000" "tenBytes = calloc 1, 4" "memcpy tenBytes, &ten, 4" >&3
for c in 0 1 2 3; do sendSet "$atten" "$c" 4 tenBytes; done
for c in 0 1 2 3; do
  waitUntil "channel $((c + 1))'s attenuation never became 10 (it is $(shown "$atten" $c))" eval 'near "$(shown "$atten" $c)" 10'
done

pcStartScopeMain "$scope"

# --- Vert, then Atten: the attenuation panel from its row. ---
pcClick $(centre "$(pcChildRect 1000)")
waitPanel Lissoway.ChanSelCtrl
pcSettle
read -r _ sl st sr sb <<<"$(panelOf Lissoway.ChanSelCtrl)"
attenButton=$(item 244 "$sl" "$st" "$sr" "$sb")
[ -n "$attenButton" ] || { pcScopeWindows; fail "no Atten button in the channel selector"; }
pcClick $(centre "$attenButton")
waitPanel Lambrisk.AttenCntrl
pcSettle
read -r _ pl pt pr pb <<<"$(panelOf Lambrisk.AttenCntrl)"
[ "${pr:-0}" -le 640 ] && [ "${pl:-0}" -ge 320 ] || { pcScopeWindows; fail "the attenuation panel ($pl $pt $pr $pb) is not at the lower right"; }

# --- Channel 3 on its selector, then 1:1. ---
selector=$(item 208 "$pl" "$pt" "$pr" "$pb")
[ -n "$selector" ] || { pcScopeWindows; fail "no channel selector in the attenuation panel"; }
capture
read -r xl xt xr xb <<<"$(plate $selector)"
# The plate is 10.17 units square; button i is 2.7 units, at 1.835 + 3.8 (i mod 2)
# across and 2.4 + 3.8 (i div 2) down from its corner (plus the 0.1-unit shadow).
# button I [DX DY]: a point of the button, its centre or DX, DY units from its corner.
button() {
  python3 -c "
u = ($xr - $xl) / 10.17
i, dx, dy = $1, ${2:-1.35}, ${3:-1.35}
print(int($xl + u * (0.1017 + 1.835 + 3.8 * (i % 2) + dx)), int($xt + u * (0.1017 + 2.4 + 3.8 * (i // 2) + dy)))"
}
pcClick $(button 2)
waitUntil "channel 3 never became the selected channel" eval '[ "$(printf "%d" "$(shown "$selected" -1)" 2>/dev/null)" = "$((wfmCh3))" ]'
capture
# Channel 3's button pressed: its face (below the marker, left of the number)
# differs from the three raised ones, which are alike.
faces=()
for i in 0 1 2 3; do
  read -r fx fy <<<"$(button $i 0.5 2.2)"
  faces+=("$(/usr/bin/python3 -c "
from PIL import Image
p = Image.open('$work/screen.ppm').convert('RGB').getpixel(($fx, $fy))
print('%d,%d,%d' % p)")")
done
[ "${faces[0]}" = "${faces[1]}" ] && [ "${faces[1]}" = "${faces[3]}" ] && [ "${faces[2]}" != "${faces[0]}" ] ||
  fail "channel 3's button is not the one pressed (faces ${faces[*]})"
unity=$(item 212 "$pl" "$pt" "$pr" "$pb")
[ -n "$unity" ] || { pcScopeWindows; fail "no 1:1 button"; }
read -r ul ut ur ub <<<"$unity"
/usr/bin/python3 "$screenTool" probe "$work/screen.ppm" "$((pl + 3)),$((ut + 2))=$background" ||
  fail "no panel background beside the 1:1 button"
pcClick $(centre "$unity")
waitUntil "channel 3's attenuation never became 1 (it is $(shown "$atten" 2))" eval 'near "$(shown "$atten" 2)" 1'
for c in 0 1 3; do near "$(shown "$atten" $c)" 10 || fail "channel $((c + 1))'s attenuation changed to $(shown "$atten" $c)"; done

ownAlive "$pcPid_scope" || fail "MvlScope ended"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'

# --- Menu bar mode: Vertical > Position/Scale opens the vertical scale panel. ---
pcMenuBarModeAtNextStart
scale=$(paramId mathMgr_vertScale)
typed=2.5
near "$(shown "$scale" 3)" "$typed" && fail "math 4's scale is $typed already"
declare -a scaleBefore
for m in 0 1 2; do scaleBefore[$m]=$(shown "$scale" $m); done
pcScope scope2 "$scope"
pcPid_scope=$pcPid_scope2
start=$SECONDS
until pcAsk scope2 windows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope2.out"; fail "MvlScope ended before its main window (second start)"; }
  [ $((SECONDS - start)) -lt 200 ] || { cat "$work/scope2.out"; fail "no main window (second start)"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
pcAsk scope2 "idle 20000" >/dev/null
read -r vx vy <<<"$(pcMenuTitle 2)"
pcClick "$vx" "$vy"
pcAsk scope2 "idle 20000" >/dev/null
ry=$(pcMenuRow "$vx" 2)
[ -n "$ry" ] || fail "no Position/Scale item in the Vertical menu"
pcClick $((vx + 20)) "$ry"
scopeWindows2() { pcAsk scope2 windows; }
start=$SECONDS
until yendral=$(scopeWindows2 | grep -iF '"VerticalOcx.VerticalCntrl"' | awk 'NF >= 8 { print $(NF-6), $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'); [ -n "$yendral" ]; do
  ownAlive "$pcPid_scope" || { cat "$work/scope2.out"; fail "MvlScope ended opening the vertical scale panel"; }
  [ $((SECONDS - start)) -lt 90 ] || { scopeWindows2; fail "the vertical scale panel never opened"; }
  pause 0.2
done
pcAsk scope2 "idle 20000" >/dev/null
read -r _ yl yt yr yb <<<"$yendral"
# The source tabs (211) inside the panel: the Math tab, then math 4 on its page.
tabsRect=$(scopeWindows2 | awk -v l="$yl" -v t="$yt" -v r="$yr" -v b="$yb" \
  'NF >= 8 && $(NF-6) == 211 && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')
[ -n "$tabsRect" ] || { scopeWindows2; fail "no source tabs in the vertical scale panel"; }
read -r tl tt tr tb <<<"$tabsRect"
pcCapture "$work/screen.ppm"
read -r cl _ cr _ <<<"$(plate $tabsRect)"
# The card is 10.17 units wide, centred; the Math tab the second third of its
# 2.2-unit tab row; button i at 1.835 + 3.8 (i mod 2) across and 4.6 + 3.8 (i div 2)
# down (plus the 0.09-unit step), 2.7 units square.
at() { python3 -c "
u = ($cr - $cl) / 10.27
print(int($cl + u * $1), int($tt + u * $2))"; }
pcClick $(at 5.19 1.1)
pcAsk scope2 "idle 20000" >/dev/null
# The Math tab drawn selected (dark face), the Ch tab light; probed 2.0 units
# down, below the tab texts (their line ends (2.2 + s) / 2 + H / 2u, about 1.9
# units, as the unit is 0.65 H) and above the tab row's lower edge at 2.2.
pcCapture "$work/screen.ppm"
read -r mx my <<<"$(at 3.8 2.0)"
read -r hx hy <<<"$(at 0.5 2.0)"
/usr/bin/python3 "$screenTool" probe "$work/screen.ppm" "$mx,$my=54,108,161" "$hx,$hy=125,162,197" ||
  fail "the Math tab is not drawn selected"
pcClick $(at "$(python3 -c 'print(0.0915 + 1.835 + 3.8 + 1.35)')" "$(python3 -c 'print(0.0915 + 4.6 + 3.8 + 1.35)')")
pcAsk scope2 "idle 20000" >/dev/null
# The Scale display (215): its edit box, a scale typed with Enter.
read -r sl st sr sb <<<"$(scopeWindows2 | awk -v l="$yl" -v t="$yt" -v r="$yr" -v b="$yb" \
  'NF >= 8 && $(NF-6) == 215 && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')"
[ -n "${sl:-}" ] || { scopeWindows2; fail "no Scale display in the vertical scale panel"; }
editRect=$(scopeWindows2 | awk -v l="$sl" -v t="$st" -v r="$sr" -v b="$sb" \
  'NF >= 8 && $(NF-6) == 101 && $(NF-5) >= l && $(NF-3) <= r && $(NF-4) >= t && $(NF-2) <= b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')
[ -n "$editRect" ] || { scopeWindows2; fail "no edit box in the Scale display ($sl $st $sr $sb)"; }
read -r el et er eb <<<"$editRect"
pcClick $(( (el + er) / 2 )) $(( (et + eb) / 2 ))
pcAsk scope2 "idle 20000" >/dev/null
pcFocusWindow || :
xdotool key --delay 20 End shift+Home
xdotool type --delay 50 "$typed"
xdotool key Return
waitUntil "math 4's scale never became $typed (it is $(shown "$scale" 3))" eval 'near "$(shown "$scale" 3)" "$typed"'
for m in 0 1 2; do
  near "$(shown "$scale" $m)" "${scaleBefore[$m]}" || fail "math $((m + 1))'s scale changed to $(shown "$scale" $m)"
done
ownAlive "$pcPid_scope" || fail "MvlScope ended"
[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close (second start)"
waitUntil "MvlScope did not end (second start)" eval '! ownAlive $pcPid_scope'

noTaskStopped "beside MvlScope, the attenuation panel and the vertical scale panel"
pcEndAll
endBoard
echo "attenuation and vertical scale panels system test passed"
