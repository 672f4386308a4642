#!/usr/bin/env bash
# Interpolated traces on the booted instrument: with a 1000-point record and zoom 1
# at factor 5 (0.4 samples a column in the zoom), the zoomed trace of channel 1 is
# interpolated through the display's shared interpolation record. With the shell's
# interp_Debug switch on, each interpolated draw prints the record's input and
# valid-output pointers: the input is the 16-bit input buffer and the valid output
# starts 100 samples into the 16-bit output buffer, which the trace is loaded from.
# The zoomed copy stands in the lower graticule of the screen picture.
# Usage: dsy_interp_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-interp

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
openClientQueue
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "five = 5" "vFive = calloc 1, 4" "memcpy vFive, &five, 4" \
  "rl = 1000" "vRl = calloc 1, 4" "memcpy vRl, &rl, 4" >&3

# number LINE: the value the shell answers to LINE.
number() { ask "$1"; sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1; }
inBuf=$(number "&interpInBuf")
outBuf=$(number "&interpOutBuf")
[ -n "$inBuf" ] && [ -n "$outBuf" ] || fail "no address of the interpolation buffers: $answer"

sendSet 0x009DC0F4 -1 4 vRl     # horzCmdr_mainRecLength
waitFor "isdbGetParam 0x009DC0F4, -1, -1, 0" "value = 1000$" "the record length did not become 1000"
ask "interp_Debug = 1"
sendSet 0x00E940F4 0 4 vFive    # zoomMgr_horzScale, zoom 1
sendSet 0x01E20070 0 4 vOn      # zoomMgr_multiState, zoom 1
sendSet 0x00BA8070 -1 4 vOn     # zoomMgr_state

# The first interpolated draw's pointer line.
pointers=""
interpolated() {
  pointers=$(grep -a -m 1 -E '^ doInterp: srcPtr= 0x[0-9a-f]+, interpArgs\.inputPtr= 0x[0-9a-f]+,interpArgs\.validOutputPtr=0x[0-9a-f]+, ' "$out")
  [ -n "$pointers" ]
}
waitUntil "no interpolated draw printed its pointers" interpolated
ask "interp_Debug = 0"
input=$(sed -n 's/.*interpArgs\.inputPtr= \(0x[0-9a-f]*\),.*/\1/p' <<<"$pointers")
valid=$(sed -n 's/.*interpArgs\.validOutputPtr=\(0x[0-9a-f]*\),.*/\1/p' <<<"$pointers")
[ $((input)) -eq $((inBuf)) ] || fail "input pointer $input is not interpInBuf ($(printf '0x%x' "$inBuf")): $pointers"
[ $((valid)) -eq $((outBuf + 200)) ] ||
  fail "valid output $valid is not 100 samples into interpOutBuf ($(printf '0x%x' "$outBuf")): $pointers"
printed "doInterp: called interpolator, realPointOffset=" || fail "the interpolator's line is missing"
printed " doInterp: calling dsyTRLoadData" || fail "the load's line is missing"

# Channel 1's colours (palette indexes 1 to 15, not the background's).
palette=""
for k in $(seq 0 15); do
  v=$(number "dsySimPaletteColor $k")
  [ -n "$v" ] || fail "no colour of palette index $k"
  palette="$palette $(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"
done
# lowerTrace: the zoomed copy is drawn across the lower graticule (rows 248-445):
# the test signal's triangle leaves it there for more than 150 columns, from the
# first columns to the last (its steep edges run off the graticule in between).
lowerTrace() {
  local png=$work/zoom.png spread
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  spread=$(/usr/bin/python3 - "$png" "$palette" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
cols = [tuple(map(int, c.split(","))) for c in sys.argv[2].split()]
trace = set(cols[1:]) - {cols[0]}
xs = [x - 24 for x in range(24, 524) if any(im.getpixel((x, y)) in trace for y in range(248, 446))]
print(len(xs) > 150 and xs[0] <= 5 and xs[-1] >= 494)
PY
)
  [ "$spread" = True ]
}
waitUntil "the interpolated zoom trace does not cross the lower graticule" lowerTrace
noTaskStopped "after the interpolated draws"
endBoard
echo PASS
