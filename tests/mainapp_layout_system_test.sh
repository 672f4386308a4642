#!/usr/bin/env bash
# The layout of MvlScope's windows on a booted board (an X server of its own, 640 x
# 480), from the factory instrument: the main window, then every control window the
# button bar opens and each of its tabs, then every window an entry of the menu bar
# ending in "..." opens (control windows, dialogs, questions), one after another as a
# user opens them, each closed again before the next. On each, from the test socket:
#  - no text drawn on a static, a button, a group or a widget is cut by more than one
#    character (what of its extent shows, "texts"), nor runs into another of its texts;
#  - no two sibling windows overlap unless their template rectangles do ("templates");
#  - no button or picture shows a resource number: no drawn text on a button that is
#    the number of a picture of the resource scripts, and no stand-in card (a grey card
#    with a dark border and the number in blocky 3 x 5 digits) on the screen's capture.
# Each capture is kept in TMP_DIR/mainapp_layout-captures (its path printed); each
# fault is printed on a line of its own, and the test fails when there is one.
# Usage: mainapp_layout_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL SOURCE_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 source=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_layout
pcSystemSetup "$registry"
unset MVL_COM_TCP
export MVL_PRINTERS="MvlScope PDF=MvlPdf,LPT1:" MVL_PRINT_DIR=$work/print
caps=$tmp/mainapp_layout-captures
rm -rf "$caps"
mkdir -p "$MVL_PRINT_DIR" "$caps"
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
pcStartScopeMain "$scope"

/usr/bin/python3 "$(dirname "$0")/mainapp_layout_check.py" "$work/scope.sock" "$caps" "$source" "$wintool" \
  >"$work/layout.out" 2>&1
rc=$?
cat "$work/layout.out"
[ "$rc" = 0 ] || fail "the windows' layout has faults (listed above; captures in $caps)"
ownAlive "$pcPid_scope" || fail "MvlScope ended during the layout check"
pcEndAll
endBoard
echo "PASS: no cut labels, no overlapping controls, no resource numbers (captures in $caps)"
