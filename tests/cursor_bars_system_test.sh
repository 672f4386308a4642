#!/usr/bin/env bash
# Cursor bars on the booted instrument, set through a client queue of "tmgr": with
# channel 1 on, cursorMgr_function CURSORvbar and cursorMgr_state ON, the screen that
# boardsimScreenPng writes (read back with python3-pil) shows two vertical bars in
# channel 1's text colour over the whole graticule height, at the columns their
# positions give (23 % and 73 % of 500 columns from column 24, off the grid lines), and the glyph
# manager reports cursor 1's column in dsyMgr_dmiCursorPosX (read through the
# database); moving cursor 1 to 43 % moves its bar and that position; OFF removes
# both bars.
# Usage: cursor_bars_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork cursor-bars

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
openClientQueue
printf '%s\n' "vbar = 0x0007C004" "vVbar = calloc 1, 4" "memcpy vVbar, &vbar, 4" \
  "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "off = 0x00264004" "vOff = calloc 1, 4" "memcpy vOff, &off, 4" \
  "p23 = 0x4037000000000000" "v23 = calloc 1, 8" "memcpy v23, &p23, 8" \
  "p43 = 0x4045800000000000" "v43 = calloc 1, 8" "memcpy v43, &p43, 8" \
  "p73 = 0x4052400000000000" "v73 = calloc 1, 8" "memcpy v73, &p73, 8" >&3

# Channel 1's text colour as "r,g,b".
ask "dsySimPaletteColor 225"
v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$v" ] || fail "no colour of palette index 225"
colour="$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"

# bars NAME COLUMN...: a screen picture; prints, for each screen column, the pixels
# of channel 1's text colour in the graticule's rows 42-441.
bars() {
  local png=$work/$1.png
  shift
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$colour" "$@" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
c = tuple(map(int, sys.argv[2].split(",")))
print(" ".join(str(sum(1 for y in range(42, 442) if im.getpixel((int(x), y)) == c)) for x in sys.argv[3:]))
PY
}

# cursorPosX ELEMENT: the column the database holds for a cursor's bar.
cursorPosX() {
  ask "isdbGetParam 0x014A4050, $1, $1, 0"
  sed -n "s/.*index = $1, value = \(-\{0,1\}[0-9]*\).*/\1/p" <<<"$answer" | tail -n 1
}

# A bar is (nearly) the full 400 rows of its column, the centre line's ticks aside;
# elsewhere channel 1's trace leaves far fewer pixels of that colour.
read -r a b c < <(bars before 139 239 389)
for n in $a $b $c; do
  [ "$n" -lt 200 ] || fail "a column shows $n pixels of the cursor colour before the cursors are on"
done

sendSet 0x00F7C0E0 -1 8 v23   # cursorMgr_cursor1VBarPos
sendSet 0x00F8C0E0 -1 8 v73   # cursorMgr_cursor2VBarPos
sendSet 0x00E700F0 -1 4 vVbar # cursorMgr_function
sendSet 0x00E74070 -1 4 vOn   # cursorMgr_state

barsAt23And73() {
  read -r a b c < <(bars on 139 239 389)
  [ "$a" -ge 380 ] && [ "$b" -lt 200 ] && [ "$c" -ge 380 ]
}
waitUntil "the two bars never showed at columns 139 and 389: $(bars on 139 239 389)" barsAt23And73
posAt() { [ "$(cursorPosX "$1")" = "$2" ]; }
waitUntil "dsyMgr_dmiCursorPosX[0] is not cursor 1's column 139" posAt 0 139
waitUntil "dsyMgr_dmiCursorPosX[1] is not cursor 2's column 389" posAt 1 389

# Cursor 1 to 43 %: its bar moves to column 239, cursor 2's stays.
sendSet 0x00F7C0E0 -1 8 v43
barMoved() {
  read -r a b c < <(bars moved 139 239 389)
  [ "$a" -lt 200 ] && [ "$b" -ge 380 ] && [ "$c" -ge 380 ]
}
waitUntil "cursor 1's bar did not move to column 239: $(bars moved 139 239 389)" barMoved
waitUntil "dsyMgr_dmiCursorPosX[0] did not follow cursor 1 to column 239" posAt 0 239

# Off: neither bar stays.
sendSet 0x00E74070 -1 4 vOff
barsGone() {
  read -r a b c < <(bars off 139 239 389)
  [ "$a" -lt 200 ] && [ "$b" -lt 200 ] && [ "$c" -lt 200 ]
}
waitUntil "a bar stayed with the cursors off: $(bars off 139 239 389)" barsGone

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
