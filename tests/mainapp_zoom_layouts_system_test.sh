#!/usr/bin/env bash
# MvlScope's display layouts on a booted board at 1024 x 768 (both scales 1.6), on
# an X server of that size. The readout manager library is told each layout as it
# changes: 0 at the start, 2 once zoom is on (the equal split), 6 with the split
# ENUM_GRAT100, 7 once a control window docks in the lower half. Each time the view
# shows the overlay key colour over the graticules and black from the lowest
# graticule's bottom down to the screen's bottom, or to the top of the docked bar's
# half; the rectangles are computed here from the design grid (L = 23, T = 14,
# GW = 501, H4 = 400, H2 = 200 scaled and truncated), not taken from the program.
# The graticule's share of the screen the instrument publishes for an outside
# application (extAppMgr_grendavik) is full screen until the bar docks, then half.
# Usage: mainapp_zoom_layouts_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL REGSVR PANEL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 regsvr=$9 testPanel=${10}
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_zoom_layouts
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
viewId=59648
readouts=$work/pandrel.log

boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
scopeWindows() { pcAsk scope windows; }
settle() { pcAsk scope "idle 20000" >/dev/null; }
layouts() { grep '^UpdateLayout ' "$readouts" | cut -d' ' -f2 | tr '\n' ' '; }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb 1024x768
pcFrontPanel "$panel"
pcRegisterTestPanel "$regsvr" "$testPanel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "full = 0x01588004" "vFull = calloc 1, 4" "memcpy vFull, &full, 4" >&3

# The view's own paint, its key colour included: no overlay over it.
pcScope scope "$scope" MVL_PANDREL_LOG="$readouts" MVL_SCREEN_SIZE=1024x768 MVL_DDRAW=0
start=$SECONDS
until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 1024 768 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { scopeWindows; cat "$work/scope.out"; fail "no 1024 x 768 main window"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
waitUntil "the view never painted its readouts" grep -qx "Draw memory" "$readouts"
settle

# The reference geometry of the layouts at 1.6, from the design grid.
read -r L T GR H4 H2 R bottom halfBottom <<<"$(/usr/bin/python3 -c '
s = 1.6
t = lambda n: int(n * s)
L, T, GW = t(23), t(14), t(501)
print(L, T, GW + L + 1, t(400), t(200), t(23) + t(501) + 1, t(480), t(480) - t(26) - t(236) + t(3))')"
[ "$L $T $GR $H4" = "36 22 838 640" ] || fail "the reference geometry is $L $T $GR $H4"

# layoutShown N TOP BOTTOM: after "UpdateLayout N" the view shows the key colour
# down to the lowest graticule's bottom (TOP, exclusive) and black from there to
# BOTTOM, across the graticule area; left of the graticule too.
layoutShown() {
  local n=$1 top=$2 low=$3 vl vt vr vb
  waitUntil "no UpdateLayout $n (layouts: $(layouts))" eval '[ "$(layouts | awk "{ print \$NF }")" = '"$n"' ]'
  settle
  pcCapture "$work/layout$n.ppm"
  read -r vl vt vr vb <<<"$(scopeWindows | awk -v id="$viewId" '$(NF-6) == id { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')"
  [ -n "${vb:-}" ] || { scopeWindows; fail "no view"; }
  # A docked bar covers the view's lower part: only what shows is probed.
  local vh=$((vb - vt)) seen=$top
  [ "$seen" -le "$vh" ] || seen=$vh
  at() { echo "$((vl + $1)),$((vt + $2))=$3"; }
  local key=16,16,16 black=0,0,0 probes
  probes="$(at 100 100 $key) $(at 10 $((seen - 1)) $key) $(at 100 $((seen - 1)) $key) $(at $((R - 1)) $((seen - 1)) $key)"
  if [ "$top" -lt "$vh" ]; then
    [ "$low" -le "$vh" ] || low=$vh
    probes="$probes $(at 100 "$top" $black) $(at $((R - 1)) "$top" $black) $(at 100 $((low - 1)) $black)"
  fi
  pcProbes "$work/layout$n.ppm" $probes || fail "layout $n's colours (view $vl $vt $vr $vb)"
}

# Layout 0: the upper graticule (36, 22, 838, 663) of the whole height.
layoutShown 0 $((T + H4 + 1)) "$bottom"
[ "$(layouts)" = "0 " ] || fail "the layouts at the start: $(layouts)"
share="isdbGetParam 0x015F0070, -1, -1, 0"   # extAppMgr_grendavik
answerMatches "$share" "value = 0xa08004$" || fail "the graticule's share at the start: $answer"

# Zoom 1 and zoom on: the equal split, the lower graticule ending at T + 2h + 5.
sendSet 0x01E20070 0 4 vOn     # zoomMgr_multiState, zoom 1
sendSet 0x00BA8070 -1 4 vOn    # zoomMgr_state
h=$((H4 / 2))
layoutShown 2 $((T + 2 * h + 5)) "$bottom"

# The full split: the zoom graticule alone, of the whole height.
sendSet 0x01B30170 -1 4 vFull  # zoomMgr_graticuleSplit
layoutShown 6 $((T + H4 + 1)) "$bottom"

# A control window docks in the lower half: the zoom graticule of half the height,
# black down to the bar's half of the screen.
pcClick $(pcChildRect 1002 | awk '{ print int(($1 + $3) / 2), int(($2 + $4) / 2) }')
waitUntil "no control window docked" eval '[ -n "$(pcChildRect 9000)" ]'
layoutShown 7 $((T + H2 + 1)) "$halfBottom"
waitFor "$share" "value = 0xa0c004$" "the graticule's share did not become half screen"
[ "$(layouts)" = "0 2 6 7 " ] || fail "the layouts in order: $(layouts)"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope"
pcEndAll
endBoard
echo "PASS"
