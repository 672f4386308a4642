#!/usr/bin/env bash
# MvlScope's main frame on a booted board (a unit with the optical converter, so a
# model with communication mask testing), on an X server of its own with the
# front-panel stand-in. The frame covers the screen without border or menu bar,
# the button strip across its top with eleven bar buttons whose captions are drawn
# inside their rectangles and nothing between them. The LEDs follow settings made
# on the board's shell (the stand-in's log): channel 1, the trigger mode, an edge
# trigger's source, coupling and slope, another trigger type. From another program
# the frame takes "MvlScopeDifferentThread" 6, "MvlScopePSetBarButtonState"
# (1004, 0) presses the Cursors button on the screen, and codes 7 to 15 (with a
# number where a text would be) are dropped: the program runs on. An export the
# instrument asks for ends with its toggle at DONE.
# Usage: mainapp_frame_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_frame
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"

script=$work/startup.cmd
{ echo "OpticalConverterOverride = 1"; cat "$startup/startup.cmd"; } >"$script"
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$script" --data-root "$work/data"; }

# The identifiers of the definition file (the firmware's own source of them).
enumId() { awk -v n="$1" '$1 == "enum" && $2 == n { print $3; exit }' "$dbdef"; }
paramId() { awk -v n="$1" '$1 == "param" && $2 == n { print $3; exit }' "$dbdef"; }

# setEnum PARAM ELEMENT ENUM: the enumerator set through the board's client queue.
setEnum() {
  local p e
  p=$(paramId "$1") e=$(enumId "$3")
  [ -n "$p" ] && [ -n "$e" ] || fail "no identifier for $1 or $3"
  printf '%s\n' "v = calloc 1, 4" "flag = $e" "memcpy v, &flag, 4" >&3
  sendSet "$p" "$2" 4 v
}
# The LEDs lit now: the stand-in's last "leds" line.
ledsNow() { grep '^leds' "$panelLog" | tail -n 1; }
ledLit() { ledsNow | tr ' ' '\n' | grep -qx "$1"; }
# waitLeds "LIT..." "DARK...": until every LED of the first list is lit and none of the second.
waitLeds() {
  local start=$SECONDS n ok
  while :; do
    ok=1
    for n in $1; do ledLit "$n" || ok=0; done
    for n in $2; do ! ledLit "$n" || ok=0; done
    [ $ok = 1 ] && return 0
    [ $((SECONDS - start)) -lt 60 ] || fail "LEDs: want lit [$1] dark [$2], have: $(ledsNow)"
    pause 0.1
  done
}
scopeWindows() { pcAsk scope windows; }
# childRect ID: "L T R B" of the frame's child window of that id.
childRect() { scopeWindows | awk -v id="$1" '$(NF-6) == id { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"

pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
ask "isdbGetParam 0x1078068, -1, -1, 0"
grep -q '"Bvq' <<<"$answer" || grep -q 'Bvq' <<<"$answer" || fail "not the optical model: $answer"

pcScope scope "$scope"
start=$SECONDS
until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { scopeWindows; cat "$work/scope.out"; fail "no main window"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
waitUntil "the stand-in never saw the init command" pcPanelLogged Offde
pcAsk scope "idle 20000" >/dev/null
scopeWindows >"$work/windows.txt"
pcCapture "$work/frame.ppm"

# The strip: the dialog bar 163 from the frame's top-left corner (no border, no
# menu bar above it) across the whole width; eleven buttons 1000 to 1010 inside it.
strip=$(childRect 163)
read -r sl st sr sb <<<"$strip"
[ "$sl $st $sr" = "0 0 640" ] || { cat "$work/windows.txt"; fail "the strip is at \"$strip\", not across the top"; }
[ "$sb" -gt 10 ] && [ "$sb" -lt 80 ] || fail "the strip's height: \"$strip\""
rects=""
for id in $(seq 1000 1010); do
  r=$(childRect "$id")
  [ -n "$r" ] || { cat "$work/windows.txt"; fail "no button $id"; }
  rects="$rects $id:${r// /,}"
done
[ -z "$(childRect 1011)" ] || fail "a twelfth button"
/usr/bin/python3 - "$work/frame.ppm" "$sb" "$work/windows.txt" $rects <<'PY' || fail "the strip's captions are not where the buttons are"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
bottom = int(sys.argv[2])
# A button whose control window is not installed is disabled: its caption grey.
enabled = {}
for line in open(sys.argv[3]):
    f = line.split()
    if len(f) >= 8 and f[-7].lstrip("-").isdigit():
        enabled.setdefault(int(f[-7]), f[-1] == "1")
rects = []
for arg in sys.argv[4:]:
    ident, box = arg.split(":")
    l, t, r, b = (int(v) for v in box.split(","))
    rects.append((int(ident), l, t, r, b))
bad = []
for ident, l, t, r, b in rects:
    if not (0 <= t and b <= bottom and l < r):
        bad.append("button %d at %s outside the strip" % (ident, (l, t, r, b)))
    # The caption's pixels, away from the rounded outline: black, or grey while disabled.
    text = (0, 0, 0) if enabled.get(ident, True) else (128, 128, 128)
    ink = sum(1 for x in range(l + 4, r - 4) for y in range(t + 4, b - 4) if img.getpixel((x, y)) == text)
    if ink < 6:
        bad.append("button %d shows no caption in %s (%d text pixels)" % (ident, text, ink))
rects.sort(key=lambda e: e[1])
for (a, al, at, ar, ab), (c, cl, ct, cr, cb) in zip(rects, rects[1:]):
    if cl < ar:
        bad.append("buttons %d and %d overlap" % (a, c))
        continue
    colours = {img.getpixel((x, y)) for x in range(ar, cl) for y in range(max(at, ct), min(ab, cb))}
    if len(colours) > 1:
        bad.append("between buttons %d and %d: %d colours" % (a, c, len(colours)))
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY

# The LEDs follow the instrument.
openClientQueue
setEnum wfmMgr_state 0 ON
waitLeds "23" ""
setEnum wfmMgr_state 0 OFF
waitLeds "" "23"
setEnum trigMgr_UImode -1 TRIGnormal
waitLeds "31" "30"
setEnum trigMgr_UImode -1 TRIGauto
waitLeds "30" "31"
setEnum trigMgr_uiMainType -1 TRIGedge
setEnum trigMgr_mainEdgeSource -1 WFMch2
setEnum trigMgr_mainActualCoupling -1 TRIGdc
setEnum trigMgr_mainSlope -1 TRIGslopePositive
waitLeds "49 46 41 36" "48 35 37 38 39 40 42 43 44 45 47"
setEnum trigMgr_uiMainType -1 TRIGglitch
waitLeds "48" "49 $(seq -s ' ' 35 47)"

# From another program: the foreground request (the platform keeps the foreground per
# process, so only the program's going on shows), then the Cursors button pressed.
cursors=$(childRect 1004) display=$(childRect 1003)
read -r cl ct cr cb <<<"$cursors"
read -r dl dt dr db <<<"$display"
probe() { echo "$(($1 + 3)),$(( ($2 + $4) / 2 ))"; }
pixelOf() { /usr/bin/python3 -c 'import sys; from PIL import Image; x, y = map(int, sys.argv[2].split(",")); print("%d,%d,%d" % Image.open(sys.argv[1]).convert("RGB").getpixel((x, y)))' "$@"; }
face=$(pixelOf "$work/frame.ppm" "$(probe $dl $dt $dr $db)")
[ "$(pixelOf "$work/frame.ppm" "$(probe $cl $ct $cr $cb)")" = "$face" ] || fail "the Cursors button is pressed before the request"
[ "$("$wintool" post "$frameClass" MvlScopeDifferentThread 6 0)" = posted ] || fail "code 6 was not posted"
[ "$("$wintool" post "$frameClass" MvlScopePSetBarButtonState 1004 0)" = posted ] || fail "the button state was not posted"
pcAsk scope "idle 20000" >/dev/null
pcCapture "$work/pressed.ppm"
pressed=$(pixelOf "$work/pressed.ppm" "$(probe $cl $ct $cr $cb)")
[ "$pressed" != "$face" ] || fail "the Cursors button does not show pressed"
[ "$(pixelOf "$work/pressed.ppm" "$(probe $dl $dt $dr $db)")" = "$face" ] || fail "another button changed"

# Codes 7 to 15 from another program carry a number, not a text of the program's:
# dropped. Code 11 among them would have destroyed the frame.
for code in 7 8 9 10 11 12 13 14 15; do
  [ "$("$wintool" post "$frameClass" MvlScopeDifferentThread "$code" 305419896)" = posted ] || fail "code $code not posted"
done
pcAsk scope "idle 20000" >/dev/null
ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended after the foreign requests"; }
scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 ' || fail "the frame is gone after the foreign requests"
# And still serves the instrument.
setEnum wfmMgr_state 0 ON
waitLeds "23" ""

# An export the instrument asks for: the frame names and runs it, then the
# instrument's toggle reads DONE.
setEnum exportMgr_format -1 HARDCOPYjpeg
setEnum hardcopyMgr_toggle -1 HARDCOPYexportStart
# (The display answers the start with HARDCOPYready; only the PC's export sets DONE.)
waitFor "isdbGetParam $(paramId hardcopyMgr_toggle), -1, -1, 0" "value = $(printf '0x%x' "$(enumId DONE)")\$" \
  "the export request did not end in DONE"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
[ "$(ledsNow)" = "leds none" ] || fail "the LEDs at the end: $(ledsNow)"
noTaskStopped "beside MvlScope"
pcEndAll
endBoard
echo "main frame system test passed"
