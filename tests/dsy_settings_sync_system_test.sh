#!/usr/bin/env bash
# Display settings on the booted instrument, set through a client queue of "tmgr":
# with channel 1 on, the screen that boardsimScreenPng writes (read back with
# python3-pil) shows channel 1's marker in the graticule's left margin (columns
# 8-23) at the height of its vertical position (the graticule's centre row 242 at
# position 0), and the marker moves 100 rows up with the position at 2 divisions;
# the graticule type GRATgrid draws the grid (frame and dots in the graticule colour,
# a picture other than the start-up style's), and OFF leaves the graticule area with
# no graticule pixel while the marker stays.
# Usage: dsy_settings_sync_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-settings-sync

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
openClientQueue
printf '%s\n' "pos2 = 0x40000000" "vPos2 = calloc 1, 4" "memcpy vPos2, &pos2, 4" \
  "pos0 = 0" "vPos0 = calloc 1, 4" "memcpy vPos0, &pos0, 4" \
  "grid = 0x00140004" "vGrid = calloc 1, 4" "memcpy vGrid, &grid, 4" \
  "off = 0x00264004" "vOff = calloc 1, 4" "memcpy vOff, &off, 4" >&3

# colourOf INDEX: the palette entry's colour as "r,g,b".
colourOf() {
  local v
  ask "dsySimPaletteColor $1"
  v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$v" ] || fail "no colour of palette index $1"
  echo "$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"
}
background=$(colourOf 0)
graticule=$(colourOf 237)   # text colour 13
[ "$graticule" != "$background" ] || fail "the graticule colour is the background's"

# look NAME: a screen picture; prints the marker's pixels in the left margin
# (columns 8-23, rows 42-442, not background), their mean row (-1 without any), and
# the graticule-colour pixels inside the graticule area (columns 25-523, rows
# 43-441) and at its four corners.
look() {
  local png=$work/$1.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$background" "$graticule" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
bg = tuple(map(int, sys.argv[2].split(",")))
grat = tuple(map(int, sys.argv[3].split(",")))
n = total = 0
for y in range(42, 443):
    for x in range(8, 24):
        if im.getpixel((x, y)) != bg:
            n += 1
            total += y
inside = sum(1 for y in range(43, 442) for x in range(25, 524) if im.getpixel((x, y)) == grat)
corners = sum(1 for p in [(24, 42), (524, 42), (24, 442), (524, 442)] if im.getpixel(p) == grat)
print(n, (total // n) if n else -1, inside, corners)
PY
}

# markerNear ROW: the marker shows, centred within 8 rows of ROW.
markerNear() {
  local n row inside corners
  read -r n row inside corners < <(look probe)
  [ "$n" -ge 20 ] && [ "$row" -ge $(( $1 - 8 )) ] && [ "$row" -le $(( $1 + 8 )) ]
}

# Channel 1 is on from the factory, at position 0: its marker at the centre row.
waitUntil "channel 1's marker never showed near row 242" markerNear 242
read -r n0 row0 inside0 corners0 < <(look start)
[ "$corners0" -eq 4 ] || fail "the start-up graticule has $corners0 of its 4 corners"
[ "$inside0" -ge 100 ] || fail "the start-up graticule shows only $inside0 pixels inside"

# Position 2 divisions: the marker 100 rows up.
sendSet 0x0055805C 0 4 vPos2
waitUntil "channel 1's marker did not move to row 142 with the position" markerNear 142
sendSet 0x0055805C 0 4 vPos0
waitUntil "channel 1's marker did not come back to row 242" markerNear 242

# The grid: a picture of its own in the graticule colour.
sendSet 0x001601F0 -1 4 vGrid
gridShown() {
  read -r n row inside corners < <(look grid)
  [ "$corners" -eq 4 ] && [ "$inside" -ge 100 ] && [ "$inside" -ne "$inside0" ]
}
waitUntil "the grid graticule was not drawn" gridShown

# OFF: no graticule pixel left in the graticule area; the marker stays.
sendSet 0x001601F0 -1 4 vOff
gratGone() {
  read -r n row inside corners < <(look off)
  [ "$inside" -eq 0 ] && [ "$corners" -eq 0 ]
}
waitUntil "graticule pixels stayed with the graticule OFF" gratGone
markerNear 242 || fail "the marker is gone with the graticule"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
