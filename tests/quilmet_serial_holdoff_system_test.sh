#!/usr/bin/env bash
# The trigger window's serial pattern page, its pattern editor and the holdoff
# page on a booted board, in MvlScope on an X server of its own: the Serial
# button of the type page brings the serial pattern page; its Editor button
# opens the editor in its place; "1010X" typed and Apply sends it, as the kernel
# shell's trigMgr_serialFormattedPattern shows; the editor's text survives an
# expose forced by the X server; OK shows the page again with the pattern in
# groups of four, drawn in its box. On the "Mode" tab a click on "Time" in the
# holdoff list sets trigMgr_holdoffBy, the holdoff display takes a typed time
# with Enter (the shell's trigMgr_holdoffRequestedTime) and the holdoff picture
# is the one of the time rule (its number read from the screen).
# Usage: quilmet_serial_holdoff_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork quilmet_serial_holdoff_system
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
screenTool=$(dirname "$0")/../pc/ControlWindows/acquisition/testing/panel_screen.py
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
mainType=0x012AC2F0   # trigMgr_uiMainType
pattern=0x01B58068    # trigMgr_serialFormattedPattern
holdoffBy=0x01284270  # trigMgr_holdoffBy
holdoffTime=0x0128C07C  # trigMgr_holdoffRequestedTime
trigSerial=15024132 holdoffByTime=3325956
readoutGround=54,108,161 readoutText=255,255,255

panelLine() {
  pcScopeWindows | awk -v id="$1" -v l="$pl" -v t="$pt" -v r="$pr" -v b="$pb" \
    'NF >= 8 && $(NF-6) == id && $(NF-5) >= l && $(NF-5) < r && $(NF-4) >= t && $(NF-4) < b { print; exit }'
}
panelItem() { panelLine "$1" | awk '{ print $(NF-5), $(NF-4), $(NF-3), $(NF-2) }'; }
shown() { panelLine "$1" | awk '{ print $(NF-1) }'; }
waitItem() {
  local start=$SECONDS
  until [ -n "$(panelItem "$1")" ] && [ "$(shown "$1")" = 1 ]; do
    [ $((SECONDS - start)) -lt 60 ] || { pcScopeWindows; fail "the panel's window $1 never showed"; }
    pause 0.1
  done
}
shellValue() {
  ask "isdbGetParam $1, -1, -1, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9a-fx.e]*\)$/\1/p' <<<"$answer" | tail -n 1
}
# shellText ID: the string value isdbGetParam prints for ID (the line after its head).
shellText() {
  ask "isdbGetParam $1, -1, -1, 0"
  sed -n "/^ParamID = /{n;s/^ *//;s/ *\$//;p}" <<<"$answer" | head -n 1
}
sameEnum() { [ "$(printf "%d" "$(shellValue "$1")" 2>/dev/null)" = "$(($2))" ]; }
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) < 1e-9 else 1)" 2>/dev/null; }
pressCentre() { pcClick $(read -r l t r b <<<"$1"; echo $(( (l + r) / 2 )) $(( (t + b) / 2 ))); }
# The text a window of the panel holds (its listing's quoted text).
itemText() { panelLine "$1" | sed -n 's/^[^"]*"\(.*\)".*$/\1/p'; }
# The number a picture static shows in its top row (twelve bits of two pixels,
# bright magenta for 1, dark for 0): read from a capture.
pictureNumber() {
  pcSettle
  pcCapture "$work/screen.ppm"
  /usr/bin/python3 -c '
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
x, y = int(sys.argv[2]), int(sys.argv[3])
n = 0
for bit in range(12):
    r, g, b = img.getpixel((x + 2 * bit, y))
    if g != 0 or r != b:
        print(-1); sys.exit()
    n = n * 2 + (1 if r > 128 else 0)
print(n)' "$work/screen.ppm" $(panelItem "$1" | awk '{ print $1, $2 }')
}
# An edit box inside a value display: the one whose rectangle lies in it.
innerEdit() {
  local sl st sr sb
  read -r sl st sr sb <<<"$(panelItem "$1")"
  pcScopeWindows | awk -v l="$sl" -v t="$st" -v r="$sr" -v b="$sb" \
    'NF >= 8 && $(NF-6) == 101 && $(NF-5) >= l && $(NF-3) <= r && $(NF-4) >= t && $(NF-2) <= b { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'
}

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
pcStartScopeMain "$scope"

# --- The trigger window on "A Event"; the Serial button brings the serial pattern page. ---
pressCentre "$(pcChildRect 1002)"
pcWaitWindow 9000
read -r pl pt pr pb <<<"$(pcChildRect 9000)"
waitItem 330
waitItem 377
# On the small series the type page's video button lies over the Serial
# button; the type then comes from the shell, and the type page installs the
# serial page as it follows the change.
if [ "$(shown 319)" = 1 ]; then
  echo "the small series' video button covers Serial: the type is set from the shell"
  openClientQueue
  printf '%s\n' "v1 = $trigSerial" "w1 = calloc 1, 4" "memcpy w1, &v1, 4" >&3
  sendSet $mainType -1 4 w1
else
  read -r l t r b <<<"$(panelItem 377)"
  pcClick $(( (l + r) / 2 )) $(( t + (b - t) * 3 / 4 ))
fi
waitUntil "the type never became serial (it is $(shellValue $mainType))" sameEnum $mainType $trigSerial
waitItem 502
# The coding box reads NRZ whatever the coding.
waitUntil "the coding box shows \"$(itemText 515)\", not NRZ" eval '[ "$(itemText 515)" = NRZ ]'

# --- The editor in the page's place: "1010X" typed, Apply. ---
pcSettle
pressCentre "$(panelItem 502)"
waitItem 250
waitUntil "the serial page stayed beside the editor" eval '[ "$(shown 502)" != 1 ]'
waitItem 477
pressCentre "$(panelItem 250)"
pcSettle
pcFocusWindow || :
# The editor comes with the instrument's pattern; Clear empties it.
pressCentre "$(panelItem 476)"
waitUntil "Clear left \"$(itemText 250)\"" eval '[ -z "$(itemText 250)" ]'
pressCentre "$(panelItem 250)"
pcSettle
xdotool type --delay 60 "1010X"
waitUntil "the editor shows \"$(itemText 250)\", not 1  010X" eval '[ "$(itemText 250)" = "1  010X" ]'
pressCentre "$(panelItem 477)"
applied="XXXX  XXXX  XXXX  XXXX  XXXX  XXXX  XXX1  010X"
waitUntil "after Apply the editor shows \"$(itemText 250)\"" eval '[ "$(itemText 250)" = "$applied" ]'
# The instrument keeps a pattern of 32 bits: the sent 1010X with don't-cares before it.
full=XXXXXXXXXXXXXXXXXXXXXXXXXXX1010X
waitUntil "the shell's pattern is \"$(shellText $pattern)\", not $full" eval '[ "$(shellText $pattern)" = $full ]'

# --- An expose forced by the X server keeps the applied pattern and typed text. ---
pressCentre "$(panelItem 250)"
pcSettle
pcFocusWindow || :
xdotool key End
xdotool type --delay 60 "1"
typed="X  XXXX  XXXX  XXXX  XXXX  XXXX  XXXX  XX10  10X1"
waitUntil "the typed digit is not shown: \"$(itemText 250)\"" eval '[ "$(itemText 250)" = "$typed" ]'
read -r el et er eb <<<"$(panelItem 250)"
cover=$(xdotool search --onlyvisible --name . 2>/dev/null | tail -n 1)
[ -n "$cover" ] || fail "no window of MvlScope for xdotool"
xdotool windowunmap --sync "$cover" && xdotool windowmap --sync "$cover" || fail "xdotool could not unmap and map the main window"
pcSettle
[ "$(itemText 250)" = "$typed" ] || fail "the expose replaced the typed text by \"$(itemText 250)\""
# Backspace takes the digit again; OK sends the pattern and shows the page.
xdotool key BackSpace
waitUntil "Backspace left \"$(itemText 250)\"" eval '[ "$(itemText 250)" = "$applied" ]'
pressCentre "$(panelItem 479)"
waitItem 502
waitUntil "the editor stayed" eval '[ "$(shown 250)" != 1 ]'
waitUntil "the pattern is \"$(shellText $pattern)\" after OK" eval '[ "$(shellText $pattern)" = "XXXXXXXXXXXXXXXXXXXXXXXXXXX1010X" ]'
# The page's box: the pattern in fours from the right, white on its blue ground.
expected=$(python3 -c '
s, groups = "XXXXXXXXXXXXXXXXXXXXXXXXXXX1010X", []
end = len(s)
while end > 0:
    groups.insert(0, s[max(0, end - 4):end])
    end -= 4
print(" ".join(groups))')
waitUntil "the page's pattern box shows \"$(itemText 514)\", not \"$expected\"" eval '[ "$(itemText 514)" = "$expected" ]'
pcSettle
pcCapture "$work/screen.ppm"
read -r bl bt br bb <<<"$(panelItem 514)"
ground=$(/usr/bin/python3 "$screenTool" share "$work/screen.ppm" $bl $bt $br $bb $readoutGround)
ink=$(/usr/bin/python3 "$screenTool" share "$work/screen.ppm" $bl $bt $br $bb $readoutText)
python3 -c "import sys; sys.exit(0 if float('$ground') > 0.3 and float('$ink') > 0.03 else 1)" ||
  fail "the pattern box is not drawn white on blue (ground $ground, text $ink)"
ownAlive "$pcPid_scope" || fail "MvlScope ended"

# --- The "Mode" tab: "Time" in the holdoff list, a typed holdoff time, picture 312. ---
read -r tl tt tr tb <<<"$(panelItem 330)"
pcCapture "$work/screen.ppm"
read -r x0 x1 y <<<"$(/usr/bin/python3 "$screenTool" tabs "$work/screen.ppm" $tl $tt $tr $tb | sed -n 5p)"
[ -n "${y:-}" ] || fail "no fourth tab in $tl $tt $tr $tb"
pcClick $(( (x0 + x1) / 2 )) "$y"
waitItem 367
waitItem 511
# The list's buttons: each begins with its white top edge on the page's ground,
# down a column in the list's left quarter; the second is "By Time".
pcSettle
pcCapture "$work/screen.ppm"
read -r ll lt lr lb <<<"$(panelItem 367)"
column=$(( ll + (lr - ll) / 4 ))
timeY=$(/usr/bin/python3 -c '
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
x, t, b = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
tops = [y for y in range(t + 1, b) if img.getpixel((x, y)) == (255, 255, 255) and img.getpixel((x, y - 1)) != (255, 255, 255)
        and img.getpixel((x, y + 1)) != (255, 255, 255)]
print(tops[1] + 8 if len(tops) > 1 else "")' "$work/screen.ppm" $column $lt $lb)
[ -n "$timeY" ] || fail "no second button in the holdoff list ($ll $lt $lr $lb)"
pcClick $column "$timeY"
waitUntil "the holdoff never became by time (it is $(shellValue $holdoffBy))" sameEnum $holdoffBy $holdoffByTime
waitUntil "the holdoff picture is $(pictureNumber 511), not 312" eval '[ "$(pictureNumber 511)" = 312 ]'
editRect=$(innerEdit 366)
[ -n "$editRect" ] || { pcScopeWindows; fail "no edit box in the holdoff display"; }
pressCentre "$editRect"
pcSettle
pcFocusWindow || :
xdotool key --delay 20 End shift+Home
xdotool type --delay 50 "2e-6"
xdotool key Return
waitUntil "the holdoff time never became 2e-6 (it is $(shellValue $holdoffTime))" eval 'near "$(shellValue $holdoffTime)" 2e-6'
sameEnum $holdoffBy $holdoffByTime || fail "the holdoff left the time rule ($(shellValue $holdoffBy))"
ownAlive "$pcPid_scope" || fail "MvlScope ended"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope and the trigger window"
pcEndAll
endBoard
echo "serial pattern and holdoff system test passed"
