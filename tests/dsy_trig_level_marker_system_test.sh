#!/usr/bin/env bash
# The trigger-level marker on the booted instrument, driven through a client queue
# of "tmgr": with channel 1 on as the main trigger source (the factory's, with the
# short bar style), the screen that boardsimScreenPng writes (read back with
# python3-pil) shows a 12-pixel arrow in channel 1's text colour at the graticule's
# right edge (screen columns 512-523) whose tip sits on the row of
# trigMgr_mainLevel (200 - 50 x level / volts a division below row 42); setting the
# level to 0.2 V moves it 100 rows up, and switching channel 1 off removes it.
# Usage: dsy_trig_level_marker_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trig-level-marker

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
quietScreen
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "off = 0x00264004" "vOff = calloc 1, 4" "memcpy vOff, &off, 4" \
  "l02 = 0x3E4CCCCD" "v02 = calloc 1, 4" "memcpy v02, &l02, 4" \
  "aux = 0x0001C004" "vAux = calloc 1, 4" "memcpy vAux, &aux, 4" >&3

# Channel 1's text colour as "r,g,b".
ask "dsySimPaletteColor 225"
v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$v" ] || fail "no colour of palette index 225"
colour="$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"

# Channel 1's volts a division (signalPathMgr_gain) as the database holds it.
ask "isdbGetParam 0x0053405C, 0, 0, 0"
gain=$(sed -n 's/.*index = 0, value = \([-+.0-9eE]*\).*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$gain" ] || fail "no volts a division for channel 1: $answer"

# arrow NAME: a screen picture; prints the number of pixels of channel 1's text
# colour in screen columns 512-523 and the row of the arrow's tip (column 512), or
# -1. Channel 1's trace has its own colour.
arrow() {
  local png=$work/$1.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$colour" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
c = tuple(map(int, sys.argv[2].split(",")))
n = sum(1 for x in range(512, 524) for y in range(42, 443) if im.getpixel((x, y)) == c)
tips = [y for y in range(42, 443) if im.getpixel((512, y)) == c]
print(n, tips[0] if len(tips) == 1 else -1)
PY
}

# The screen row of a level in volts.
rowOf() {
  /usr/bin/python3 -c 'import sys, math
print(42 + math.trunc(200 - 50 * float(sys.argv[1]) / float(sys.argv[2]) + 0.5))' "$1" "$gain"
}

# The 60 pixels of the arrow head, its tip on the level's row.
arrowAt() {
  read -r n tip < <(arrow "$1")
  [ "$n" = 60 ] && [ "$tip" = "$2" ]
}

# The factory has channel 1 as the source of every trigger event and of the
# delayed trigger, all at 0 V: the delay's arrow would overlap the main one (XORed
# over it). Channel 1 stays the source of event 0 only.
for e in 1 2 3; do
  sendSet 0x0170C070 $e 4 vAux   # trigMgr_mainSource
done
sendSet 0x00850070 -1 4 vAux     # trigMgr_delaySource
sendSet 0x003C8070 0 4 vOn   # wfmMgr_state, channel 1
row0=$(rowOf 0)
waitUntil "no level arrow at row $row0 for 0 V: $(arrow level0)" arrowAt level0 "$row0"

sendSet 0x0170805C 0 4 v02   # trigMgr_mainLevel, event 0
row2=$(rowOf 0.2)
[ "$row2" -lt "$row0" ] || fail "0.2 V is not above 0 V at $gain V a division"
waitUntil "the arrow did not move to row $row2 for 0.2 V: $(arrow level02)" arrowAt level02 "$row2"

sendSet 0x003C8070 0 4 vOff  # channel 1 off: no marker
arrowGone() {
  read -r n tip < <(arrow off)
  [ "$n" = 0 ]
}
waitUntil "the arrow stayed with channel 1 off: $(arrow off)" arrowGone

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
