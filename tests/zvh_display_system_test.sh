#!/usr/bin/env bash
# Fast-raster display on the booted instrument, XY format with channels 1 and 2 on
# (3 and 4 off): the display's raster set-up gives channel 1 the one raster
# position it shows and parks the others off screen at offset 502, disabled; each
# raster set goes through the demultiplexer DMA's tee into the controller's raster
# engine, which draws it into the update plane; the planes swap, and the screen
# (boardsimScreenPng, read back with python3-pil) shows channel 1's raster colours
# in the waveform area and none of channel 2's. With the fast raster off, the
# driver's entries from the shell: raster counts 6 (SIX), 5 and 7 (checked, ONE),
# reference 4's colour identifier 11, the transfer counts of 3, 6 and 8 rasters in
# the upper and lower count fields, and the start held off at scan line 524 only.
# Usage: zvh_display_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork zvh-display
on=0x00268004 off=0x00264004 xy=0x000DC004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
number() { ask "$1"; sed -n 's/.*value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }
field() { ask "raxDbgRead \"Dsy/$1\""; sed -n 's/.*: {\([0-9]*\) = .*/\1/p' <<<"$answer" | head -n 1; }

openClientQueue
cat >&3 <<INPUT
onWord = $on
onV = calloc 1, 4
memcpy onV, &onWord, 4
offWord = $off
offV = calloc 1, 4
memcpy offV, &offWord, 4
xyWord = $xy
xyV = calloc 1, 4
memcpy xyV, &xyWord, 4
INPUT
sendSet 0x003C8070 0 4 onV        # wfmMgr_state: channels 1 and 2 on, 3 and 4 off
sendSet 0x003C8070 1 4 onV
sendSet 0x00124070 -1 4 xyV       # dsyMgr_format: XY
sendSet 0x003C8070 2 4 offV
sendSet 0x003C8070 3 4 offV
sendSet 0x01118070 -1 4 onV       # acqMgr_zvhState: fast raster on
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = [1-9]" "no fast-raster executor with the fast-raster mode on"
waitFor "zvhGetDsyMode" "value = 901124 " "the fast raster is not in XY"

# The set-up: one position shown (channel 1, colour 0, offset 0), the rest parked.
oneShown() { [ "$(number dsyZVHPositionsShown)" = "1" ]; }
waitUntil "the raster set-up does not show exactly one position" oneShown
[ "$(field PRELLUXChan1Display)" = "0" ] || fail "position 1 is not shown"
[ "$(field PRELLUXCh1ID)" = "0" ] || fail "position 1 does not have channel 1's colour"
[ "$(field PRELLUXCh1HOff)" = "0" ] || fail "position 1 is not at offset 0"
for p in 2 3 4; do
  [ "$(field PRELLUXChan${p}Display)" = "1" ] || fail "position $p is shown"
  [ "$(field PRELLUXCh${p}HOff)" = "502" ] || fail "position $p is not parked at 502"
done

# Raster sets complete in the engine and end the transfers.
before=$(number dsySimRasterSetCount)
ends=$(number dsyDIMEnds)
setsGrow() { local n; n=$(number dsySimRasterSetCount); [ -n "$n" ] && [ "$n" -ge $((before + 5)) ]; }
waitUntil "the raster engine completed fewer than 5 sets" setsGrow
endsGrow() { local n; n=$(number dsyDIMEnds); [ -n "$n" ] && [ "$n" -ge $((ends + 5)) ]; }
waitUntil "fewer than 5 display-image transfers ended" endsGrow

# The planes swap: both waveform planes are shown in turn.
seen=""
swapped() {
  seen="$seen $(field PTASTActiveWfmPl)"
  grep -q 0 <<<"$seen" && grep -q 1 <<<"$seen"
}
waitUntil "the waveform planes never swapped (shown: $seen)" swapped

# The screen: channel 1's raster (colour set 0, palette 1 to 15) in the waveform
# area, channel 2's colours (palette 17 to 31) nowhere.
shows() {
  local png="$work/screen.png" ch1 ch2 i
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  ch1="" ch2=""
  for i in $(seq 1 15); do ch1="$ch1 $(number "dsySimPaletteColor $i")"; done
  for i in $(seq 17 31); do ch2="$ch2 $(number "dsySimPaletteColor $i")"; done
  /usr/bin/python3 - "$png" "$ch1" "$ch2" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
assert im.size == (640, 480), im.size
ch1 = {int(v) for v in sys.argv[2].split()}
ch2 = {int(v) for v in sys.argv[3].split()}
rgb = lambda p: p[0] << 16 | p[1] << 8 | p[2]
area = [rgb(im.getpixel((x, y))) for x in range(24, 524) for y in range(42, 447)]
lit = sum(1 for v in area if v in ch1 and v != 0)
other = sum(1 for v in area if v in ch2 - ch1 and v != 0)
print("channel 1 pixels", lit, "channel 2 pixels", other)
sys.exit(0 if lit >= 400 and other == 0 else 1)
PY
}
waitUntil "the screen does not show channel 1's raster alone" shows

# ---- The raster engine's driver from the shell, the fast raster off again and the
# acquisitions stopped.
sendSet 0x01118070 -1 4 offV
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = -1" "the fast-raster executor still runs"
waitFor "dsyZVHActive" "value = 0 " "the rasters still run"
stopAcquisitions   # no trace loads between the driver's writes and the reads below
grep -q "Assertion failed" "$out" && fail "an assertion failed during the fast raster"
ask "dsyPrelluxNumRasters 6"
[ "$(field PRELLUXNumRasters)" = "5" ] || fail "6 rasters did not write SIX (5)"
# The check stops the task that calls with 5 or 7: each runs in a task of its own.
check="Assertion failed: (DSY_MAX_PRELLUX_RASTERS >= usCount) && (0 != usCount) && (5 != usCount) && (7 != usCount)"
checks() { [ "$(grep -cF -- "$check" "$out")" -ge "$1" ]; }
round=0
for count in 5 7; do
  round=$((round + 1))
  ask "dsyPrelluxNumRasters 6"
  ask "taskSpawn \"tRasters$count\", 100, 8, 20000, dsyPrelluxNumRasters, $count"
  waitUntil "$count rasters did not fail the check" checks $round
  zero() { [ "$(field PRELLUXNumRasters)" = "0" ]; }
  waitUntil "$count rasters did not write 0 (ONE)" zero
done
ask "dsyPrelluxSetChanColor 11, 0"
[ "$(field PRELLUXCh1ID)" = "11" ] || fail "reference 4 did not give colour identifier 11"
# A raster set the demultiplexer's tee delivered after the last transfer ended (a
# loaded host) waits for the next transfer, which would take it at once and count
# down: one transfer takes whatever is left over before the counts are checked.
ask "dsyPrelluxKillDimTx"
ask "dsyPrelluxRunDimTx $((8 * 25200))"
for pair in "3 1 10064" "6 2 20128" "8 3 4992"; do
  set -- $pair
  ask "dsyPrelluxKillDimTx"   # nothing left over for the engine to take
  ask "dsyPrelluxRunDimTx $(($1 * 25200))"
  [ "$(field DMAXfrCntHi)" = "$2" ] && [ "$(field DMAXfrCntLo)" = "$3" ] ||
    fail "$1 rasters: count fields $(field DMAXfrCntHi), $(field DMAXfrCntLo)"
  ask "dsyPrelluxKillDimTx"
done
for line in 524 300; do
  ask "dsySimScanLineHold $line"
  before=$(number "dsyZVHInVTIStartRegionCnt")
  ask "dsyZVHStartNextRaster"
  after=$(number "dsyZVHInVTIStartRegionCnt")
  [ "$line" = 524 ] && [ "$after" != $((before + 1)) ] && fail "line 524 did not delay the start"
  [ "$line" = 300 ] && [ "$after" != "$before" ] && fail "line 300 delayed the start"
done
ask "dsySimScanLineHold -1"

endBoard
grep "Assertion failed" "$out" | grep -vqF -- "$check" && fail "an assertion failed"
echo "fast-raster display system test passed"
