#!/usr/bin/env bash
# The histogram box on the booted instrument: with channel 1 and the graticule off
# and the acquisitions stopped, histogram_displayState and histogram_display ON
# (the histogram's state follows them) and the box set to 20 % .. 60 % across and
# 10 % .. 40 % down through a client queue of "tmgr", the controller's screen
# picture (PNG, read back with PIL) shows the box outline in text colour 1 at the
# columns and rows the database's box percentages give; histogram_display OFF
# takes it away again. No assertion fails on the way.
# Usage: dsy_histogram_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-histogram

out=$work/board.out
startBoard
waitFor "i" "dsySyncPalet" "the display driver did not start"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
quietScreen
stopAcquisitions
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the settings' palette update was not loaded"

# The doubles' bit patterns in 64-bit shell variables.
cat >&3 <<INPUT
on = 0x00268004
off = 0x00264004
vOn = calloc 1, 4
memcpy vOn, &on, 4
vOff = calloc 1, 4
memcpy vOff, &off, 4
x1 = 0x4034000000000000
x2 = 0x404E000000000000
y1 = 0x4024000000000000
y2 = 0x4044000000000000
vX1 = calloc 1, 8
memcpy vX1, &x1, 8
vX2 = calloc 1, 8
memcpy vX2, &x2, 8
vY1 = calloc 1, 8
memcpy vY1, &y1, 8
vY2 = calloc 1, 8
memcpy vY2, &y2, 8
INPUT
sendSet 0x01160070 -1 4 vOn    # histogram_displayState
sendSet 0x00A8C070 -1 4 vOn    # histogram_display: histogram_state follows
waitFor "dbmsShowParam 0x00AA4070" "value enumerator 0x00268004" "histogram_state did not follow the display"
sendSet 0x005F8060 -1 8 vX1    # histogram_boxX1Pcnt
sendSet 0x007C0060 -1 8 vX2    # histogram_boxX2Pcnt
sendSet 0x007D0060 -1 8 vY1    # histogram_boxY1Pcnt
sendSet 0x00A84060 -1 8 vY2    # histogram_boxY2Pcnt
waitFor "dsyHistBoxState" "value = 2523140 = 0x268004" "the histogram box is not on"
# The box's edges as the database holds them (its constraints keep the edges in
# order): columns of 500, rows of 400 from the graticule's top left (24, 42).
pct() {
  ask "dbmsShowParam $1"
  sed -n 's/.* value \([-0-9.e+]*\) range.*/\1/p' <<<"$answer" | tail -n 1
}
read -r left right top bottom < <(/usr/bin/python3 -c "
import sys
x1, x2, y1, y2 = map(float, sys.argv[1:])
print(24 + int(x1 / 100 * 500), 24 + int(x2 / 100 * 500), 42 + int(y1 / 100 * 400 + 0.001), 42 + int(y2 / 100 * 400 + 0.001))
" "$(pct 0x005F8060)" "$(pct 0x007C0060)" "$(pct 0x007D0060)" "$(pct 0x00A84060)")
[ -n "${bottom:-}" ] || fail "the box percentages were not read"
[ "$left" -lt "$right" ] && [ "$top" -lt "$bottom" ] || fail "an empty box: $left $right $top $bottom"
waitFor "sem_count semBlit" "value = 1 = 0x1" "the block transfer did not finish"

ask "dsySimPaletteColor 225"
text1=$(sed -n 's/.*value = \([0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$text1" ] || fail "no colour of text colour 1: $answer"
shot() {
  answerMatches "boardsimScreenPng \"$work/$1.png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
}
# probe NAME: the picture's colours (0xRRGGBB as decimals) on the box's edges, then
# inside and just outside it.
probe() {
  /usr/bin/python3 - "$work/$1.png" "$left" "$right" "$top" "$bottom" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
l, r, t, b = map(int, sys.argv[2:])
def c(x, y):
    red, green, blue = im.getpixel((x, y))
    return (red << 16) | (green << 8) | blue
# The outline: corners and points along each edge (the right edge is the last column).
xs = [l + (r - 1 - l) * k // 8 for k in range(9)]
ys = [t + (b - t) * k // 8 for k in range(9)]
points = [(x, t) for x in xs] + [(x, b) for x in xs] + [(l, y) for y in ys] + [(r - 1, y) for y in ys]
print(" ".join(str(c(x, y)) for x, y in points))
PY
}
shot on
mapfile -t on < <(probe on)
[ ${#on[@]} -eq 1 ] || fail "the picture was not read"

sendSet 0x00A8C070 -1 4 vOff   # histogram_display
waitFor "dsyHistBoxState" "value = 2506756 = 0x264004" "the histogram box is still on"
waitFor "sem_count semBlit" "value = 1 = 0x1" "the block transfer did not finish"
shot off
mapfile -t off < <(probe off)
[ ${#off[@]} -eq 1 ] || fail "the picture was not read"
# The stopped trace is the same in both pictures: every outline point shows text
# colour 1 with the box and something else without it.
read -ra onV <<<"${on[0]}"
read -ra offV <<<"${off[0]}"
for k in "${!onV[@]}"; do
  [ "${onV[$k]}" = "$text1" ] || fail "outline point $k is ${onV[$k]}, not text colour 1 ($text1): ${on[0]}"
  [ "${offV[$k]}" = "$text1" ] && fail "outline point $k stays after histogram_display OFF: ${off[0]}"
done

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "histogram system test passed"
