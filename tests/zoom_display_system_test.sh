#!/usr/bin/env bash
# Zoom on the booted instrument, set through a client queue of "tmgr": with channel
# 1 on, zoomMgr_state ON (zoom 1 on, factor 5 at 31 %) splits the screen that
# boardsimScreenPng writes (read back with python3-pil): channel 1's trace moves
# from the middle of the full graticule into the upper graticule, its zoomed copy
# appears in the lower one, and the zoom box's dashed left and right edges stand in
# the upper graticule at the columns the zoom gives (100 columns wide, centred on
# column 155 of 500). Setting zoomMgr_horzPos to 61 % moves the box to column 305.
# With the scroll direction forward, zoomMgr_horzPos (read through the database)
# advances frame by frame; stopping leaves it where scrolling stopped.
# Usage: zoom_display_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork zoom-display

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
openClientQueue
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "five = 5" "vFive = calloc 1, 4" "memcpy vFive, &five, 4" \
  "p31 = 0x41F80000" "v31 = calloc 1, 4" "memcpy v31, &p31, 4" \
  "p61 = 0x42740000" "v61 = calloc 1, 4" "memcpy v61, &p61, 4" \
  "p20 = 0x41A00000" "v20 = calloc 1, 4" "memcpy v20, &p20, 4" \
  "speed = 4" "vSpeed = calloc 1, 4" "memcpy vSpeed, &speed, 2" \
  "fwd = 0x016E8004" "vFwd = calloc 1, 4" "memcpy vFwd, &fwd, 4" \
  "stop = 0x016F0004" "vStop = calloc 1, 4" "memcpy vStop, &stop, 4" >&3

# The colours of channel 1's colour set (palette indexes 1 to 15) and of the
# background (index 0), as the screen shows them.
palette=""
for k in $(seq 0 15); do
  ask "dsySimPaletteColor $k"
  v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$v" ] || fail "no colour of palette index $k"
  palette="$palette $(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"
done

# picture NAME COLUMN...: a screen picture; prints the trace pixels and their mean
# row in the upper (rows 42-240) and lower (248-445) halves, then for each COLUMN
# the pixels of the upper graticule (rows 44-238) that are neither background nor
# trace: a zoom box edge there is a dashed line of about 100 such pixels.
picture() {
  local png=$work/$1.png
  shift
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$palette" "$@" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
cols = [tuple(map(int, c.split(","))) for c in sys.argv[2].split()]
background, trace = cols[0], set(cols[1:]) - {cols[0]}
out = []
for y0, y1 in ((42, 240), (248, 445)):
    n = total = 0
    for y in range(y0, y1 + 1):
        for x in range(24, 524):
            if im.getpixel((x, y)) in trace:
                n += 1
                total += y
    out += [n, (total // n) if n else -1]
for c in sys.argv[3:]:
    x = 24 + int(c)
    out.append(sum(1 for y in range(44, 239) if im.getpixel((x, y)) not in trace | {background}))
print(" ".join(map(str, out)))
PY
}

# zoomPos: zoom 1's horizontal position as the database holds it, in hundredths.
zoomPos() {
  ask "isdbGetParam 0x006500DC, 0, 0, 0"
  local v
  v=$(sed -n 's/.*index = 0, value = \([-+.0-9e]*\).*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$v" ] || { echo -1; return; }
  awk -v v="$v" 'BEGIN { printf "%d\n", v * 100 + 0.5 }'
}

# Before zoom: one trace around the middle row (242) of the full graticule.
# (The first live frames after the boot may still be on their way.)
traceShown() {
  read -r nUp rowUp nLow rowLow < <(picture before)
  [ $((nUp + nLow)) -ge 300 ]
}
waitUntil "channel 1's trace is not on the screen before zoom: $(picture before)" traceShown

sendSet 0x00E940F4 0 4 vFive   # zoomMgr_horzScale, zoom 1
sendSet 0x006500DC 0 4 v31     # zoomMgr_horzPos, zoom 1
sendSet 0x01E20070 0 4 vOn     # zoomMgr_multiState, zoom 1
sendSet 0x00BA8070 -1 4 vOn    # zoomMgr_state

# Split: the trace sits around row 142 of the upper graticule and its zoomed copy
# around row 346 of the lower one; the box's edges stand at columns 105 and 204,
# nothing of the kind inside the box (columns 130 and 180) or outside it (60).
split() {
  read -r nUp rowUp nLow rowLow left inA inB right outside < <(picture split 105 130 180 204 60)
  [ "$nUp" -ge 150 ] && [ "$rowUp" -ge 100 ] && [ "$rowUp" -le 190 ] &&
    [ "$nLow" -ge 150 ] && [ "$rowLow" -ge 290 ] && [ "$rowLow" -le 400 ] &&
    [ "$left" -ge 70 ] && [ "$right" -ge 70 ] && [ "$inA" -lt 30 ] && [ "$inB" -lt 30 ] && [ "$outside" -lt 30 ]
}
waitUntil "zoom did not split the screen with the box at columns 105-204: $(picture split 105 130 180 204 60)" split

# The box follows zoomMgr_horzPos: 61 % puts its edges at columns 255 and 354.
sendSet 0x006500DC 0 4 v61
moved() {
  read -r nUp rowUp nLow rowLow oldLeft oldRight left right < <(picture moved 105 204 255 354)
  [ "$left" -ge 70 ] && [ "$right" -ge 70 ] && [ "$oldLeft" -lt 30 ] && [ "$oldRight" -lt 30 ] && [ "$nLow" -ge 150 ]
}
waitUntil "the box did not move to columns 255-354: $(picture moved 105 204 255 354)" moved

# Auto-scroll from 20 %: speed 4 forward moves zoom 1 by 10 / 5 x 0.2 = 0.4 % a
# frame, each step written back to zoomMgr_horzPos.
sendSet 0x006500DC 0 4 v20
atTwenty() { [ "$(zoomPos)" = 2000 ]; }
waitUntil "zoomMgr_horzPos is not 20 %: $(zoomPos)" atTwenty
sendSet 0x01E1C050 -1 2 vSpeed   # zoomMgr_scrollSpeed
sendSet 0x01E8C070 -1 4 vFwd     # zoomMgr_scrollDirection
first=2000
for step in 1 2 3; do
  advanced() { local p; p=$(zoomPos); [ "$p" -gt "$first" ] && [ "$p" -lt 9900 ]; }
  waitUntil "zoomMgr_horzPos did not advance past $first (step $step)" advanced
  first=$(zoomPos)
done
# A forward step is a whole number of 0.4 % frames.
p=$(zoomPos)
[ $(( (p - 2000) % 40 )) -le 1 ] || [ $(( (p - 2000) % 40 )) -ge 39 ] ||
  fail "zoomMgr_horzPos moved by $((p - 2000)) hundredths: not whole 0.4 % frames"

# Stop: the position stays where scrolling stopped.
sendSet 0x01E8C070 -1 4 vStop
sleepUntilStill() {
  local a b
  a=$(zoomPos)
  answerMatches "taskDelay 30" "value = 0 = 0x0" || true
  b=$(zoomPos)
  [ "$a" = "$b" ]
}
waitUntil "zoomMgr_horzPos kept moving after the stop" sleepUntilStill

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
