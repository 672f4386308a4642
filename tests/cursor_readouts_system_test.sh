#!/usr/bin/env bash
# Cursor read-outs on the booted instrument, set through a client queue of "tmgr":
# with channel 1 on (factory), line ticks, cursorMgr_function CURSORpaired and the
# bars at 23 % and 73 %, the display measures the level of channel 1's waveform
# under each bar frame by frame and its slow timer sends them up:
# cursorMgr_cursor1AcquiredReadOut and cursorMgr_cursor2AcquiredReadOut (read
# through the database) are levels inside the graticule, and the screen
# that boardsimScreenPng writes (read back with python3-pil) shows each level as a
# horizontal line tick in channel 1's text colour on the row that level gives
# (50 rows a division from the centre row 242). Moving cursor 1 from 23 % to 48 %
# changes its read-out with the waveform (the test signal's level differs there);
# OFF removes the ticks.
# Usage: cursor_readouts_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork cursor-readouts

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
openClientQueue
printf '%s\n' "paired = 0x00070004" "vPaired = calloc 1, 4" "memcpy vPaired, &paired, 4" \
  "lines = 0x01534084" "vLines = calloc 1, 4" "memcpy vLines, &lines, 4" \
  "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "off = 0x00264004" "vOff = calloc 1, 4" "memcpy vOff, &off, 4" \
  "p23 = 0x4037000000000000" "v23 = calloc 1, 8" "memcpy v23, &p23, 8" \
  "p48 = 0x4048000000000000" "v48 = calloc 1, 8" "memcpy v48, &p48, 8" \
  "p73 = 0x4052400000000000" "v73 = calloc 1, 8" "memcpy v73, &p73, 8" \
  "p50 = 0x4049000000000000" "v50 = calloc 1, 8" "memcpy v50, &p50, 8" >&3

ask "dsySimPaletteColor 225"
v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$v" ] || fail "no colour of palette index 225"
colour="$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"

# readOut ID: a double parameter's value as the database holds it.
readOut() {
  ask "isdbGetParam $1, -1, -1, 0"
  sed -n 's/.*index = -1, value = \([^ ]*\).*/\1/p' <<<"$answer" | tail -n 1
}
# 200 mV/div: the 0.6 V sine (3 divisions each way) lies inside the graticule's 4, so
# the level under either bar does (at the factory 100 mV/div it is clipped at 5.12).
printf '%s\n' "g200 = 0x3E4CCCCD" "vG200 = calloc 1, 4" "memcpy vG200, &g200, 4" >&3
sendSet 0x0066405C 0 4 vG200     # signalPathMgr_gainReq[0]
gainIs200mV() {
  ask "isdbGetParam 0x0053405C, 0, 0, 0"   # signalPathMgr_gain[0], volts a division
  gain=$(sed -n 's/.*index = 0, value = \([^ ]*\).*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$gain" ] && awk -v g="$gain" 'BEGIN { exit !(g > 0.1999 && g < 0.2001) }'
}
gain=""
waitUntil "channel 1 did not take 200 mV/div" gainIs200mV

# tickRows NAME: a screen picture; prints the graticule rows (screen rows 42-441)
# holding at least 450 pixels of channel 1's text colour in the 500 columns.
tickRows() {
  local png=$work/$1.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$colour" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
c = tuple(map(int, sys.argv[2].split(",")))
px = im.load()
print(" ".join(str(y) for y in range(42, 442) if sum(1 for x in range(24, 524) if px[x, y] == c) >= 450))
PY
}

# A level inside the graticule (no NaN: the bar is on the record).
measured() {
  local r
  r=$(readOut "$1")
  /usr/bin/python3 -c "import math,sys; v=float(sys.argv[1]); g=float(sys.argv[2]); sys.exit(0 if math.isfinite(v) and abs(v) <= 4 * g else 1)" "$r" "$gain" 2>/dev/null
}

# levelsShown: each read-out's row (242 - level / gain x 50) has a line tick within
# 3 rows (the signal moves a little between the picture and the read-out).
levelsShown() {
  local rows r1 r2
  rows=$(tickRows ticks)
  r1=$(readOut 0x0134C060)
  r2=$(readOut 0x01350060)
  /usr/bin/python3 - "$gain" "$r1" "$r2" "$rows" <<'PY'
import sys
g = float(sys.argv[1])
rows = [int(r) for r in sys.argv[4].split()]
want = [242 - float(v) / g * 50 for v in sys.argv[2:4]]
sys.exit(0 if rows and all(any(abs(r - w) <= 3 for r in rows) for w in want) else 1)
PY
}

[ -z "$(tickRows before)" ] || fail "a full row of the cursor colour before the cursors are on: $(tickRows before)"

# The horizontal reference at mid-record, where the bars' positions count from.
sendSet 0x00D141E0 -1 8 v50      # tposMgr_mainHRef
sendSet 0x01CE40F0 -1 4 vLines   # preferenceMgr_cursorTickType
sendSet 0x00F7C0E0 -1 8 v23      # cursorMgr_cursor1VBarPos
sendSet 0x00F8C0E0 -1 8 v73      # cursorMgr_cursor2VBarPos
sendSet 0x00E700F0 -1 4 vPaired  # cursorMgr_function
sendSet 0x00E74070 -1 4 vOn      # cursorMgr_state

waitUntil "cursor 1's read-out never measured: $(readOut 0x0134C060)" measured 0x0134C060
waitUntil "cursor 2's read-out never measured: $(readOut 0x01350060)" measured 0x01350060
waitUntil "no line tick on the read-outs' rows: ticks $(tickRows ticks), read-outs $(readOut 0x0134C060) $(readOut 0x01350060), $gain V/div" levelsShown

# Cursor 1 to 48 %: a new level under it, still shown where it is measured.
first=$(readOut 0x0134C060)
sendSet 0x00F7C0E0 -1 8 v48
moved() {
  local r
  r=$(readOut 0x0134C060)
  [ "$r" != "$first" ] && measured 0x0134C060
}
waitUntil "cursor 1's read-out stayed at $first after the move" moved
waitUntil "no line tick on the moved read-out's row: ticks $(tickRows ticks)" levelsShown

# Off: the ticks go.
sendSet 0x00E74070 -1 4 vOff
ticksGone() { [ -z "$(tickRows off)" ]; }
waitUntil "a line tick stayed with the cursors off: $(tickRows off)" ticksGone

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
