#!/usr/bin/env bash
# The external attenuation panel on a booted board, in MvlScope on an X server
# of its own, with the build's registry as ./run.sh has it. With every channel's
# external attenuation set to 10 from the shell, the strip's Vert button and the
# channel selector's Atten button open "Lambrisk.AttenCntrl" from its row in the
# lower-right slot; a click on channel 3's button of its selector presses that
# button (a capture shows its face unlike the three raised ones) and makes
# channel 3 the instrument's selection; "1:1" then makes channel 3's attenuation
# 1.0 in the kernel shell, the other channels keep 10.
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
    kill -0 "$pcPid_scope" 2>/dev/null || { cat "$work/scope.out"; fail "MvlScope ended waiting for $1"; }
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

pcScope scope "$scope"
start=$SECONDS
until pcScopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  kill -0 "$pcPid_scope" 2>/dev/null || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { pcScopeWindows; cat "$work/scope.out"; fail "no main window"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
waitUntil "the stand-in never saw the init command" pcPanelLogged Offde
pcSettle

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

kill -0 "$pcPid_scope" 2>/dev/null || fail "MvlScope ended"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! kill -0 $pcPid_scope 2>/dev/null'
noTaskStopped "beside MvlScope and the attenuation panel"
pcEndAll
endBoard
echo "attenuation panel system test passed"
