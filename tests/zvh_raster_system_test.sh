#!/usr/bin/env bash
# Fast raster on the booted instrument: a settings transaction through a client queue
# turns the fast-raster mode on (acqMgr_zvhState ON) with channel 1 on. The set-up
# programs the demuxes and their DSPs, the simulated demuxes draw maps of the test
# signal, the display's transfers bring them into the bitmap buffers and every third
# one is unpacked into channel 1's slot; the DSPs count the acquisitions.
# Usage: zvh_raster_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork zvh-raster
on=0x00268004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
number() { ask "$1"; sed -n 's/.*value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }

openClientQueue
cat >&3 <<INPUT
flag = $on
w = calloc 1, 4
memcpy w, &flag, 4
INPUT
sendSet 0x003C8070 1 4 w          # wfmMgr_state element 1: channel 1 on
sendSet 0x01118070 -1 4 w         # acqMgr_zvhState: fast raster on
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = [1-9]" "no fast-raster executor with the fast-raster mode on"

# The raster of channel 1's demux runs (once the executor started the sequencer), and
# its DSP counts acquisitions: two readings a few ticks apart differ.
rastActive() { ask "showRast 1"; grep -q "Rast: Active" <<<"$answer"; }
waitUntil "showRast 1 never showed the raster active" rastActive
ask "showRast 3"
grep -q "Improper demux pointer 3" <<<"$answer" || fail "showRast 3 was not refused"
counting() {
  local first second
  first=$(number "readAcqCountForDmux 1, 0")
  ask "taskDelay 10"
  second=$(number "readAcqCountForDmux 1, 0")
  [ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ]
}
waitUntil "the acquisition counter of demux 1 stands still" counting

# Maps reach the slot: the transfers end, buffers are unpacked, and channel 1's pixel
# map holds the trace (one lit pixel a column at least).
waitFor "zvhBitmapMoves" "value = [1-9]" "no map was moved into the slot"
lit() { local n; n=$(number "zvhSlotLitPixels 0"); [ -n "$n" ] && [ "$n" -ge 500 ]; }
waitUntil "channel 1's slot holds no trace" lit
# Maps whose headers are all data (a map begun before every stream rastered is
# drained before the next hand-shake).
allData() { [ "$(number dsyDIMLastProbe)" = "0" ]; }
waitUntil "no map probed without blank or bad headers" allData

# A blank map from the board: its stream is marked blank; a bad header is refused.
ask "rasterSimForceHeader 0, 0x1234"
bad() { [ "$(number dsyDIMLastProbe)" = "-1" ]; }
waitUntil "a bad header was not found by the probe" bad
ask "rasterSimForceHeader 0, 0"
ask "rasterSimForceBlank 0, 1"
blank() { [ "$(number dsyDIMLastProbe)" = "1" ]; }
waitUntil "a blank map was not found by the probe" blank
ask "rasterSimForceBlank 0, 0"

# The shell's entry points: a refused channel mask changes nothing.
ask "dumpPrelluxGlobals"
before=$(grep "chanson" <<<"$answer")
ask "channelsOn 16"
grep -qF "DON'T try to confuse me, 1 to 15 are valid arguments!" <<<"$answer" || fail "channelsOn 16 was not refused"
grep -qF "Doing Nothing!" <<<"$answer" || fail "channelsOn 16 did not say it does nothing"
ask "dumpPrelluxGlobals"
[ -n "$before" ] && [ "$(grep "chanson" <<<"$answer")" = "$before" ] || fail "the channels changed: $before, then $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "fast raster system test passed"
