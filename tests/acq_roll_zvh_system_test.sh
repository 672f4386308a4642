#!/usr/bin/env bash
# The roll and fast-raster acquisition executors on the booted instrument. A slow
# time base makes the acquire type roll: the acquisition net manager replaces
# "aAcqExecutor" by "aAcqRollExecutor", which reports ACQrolling and writes the
# portions of the copy task "copyBregsData" into the channel slot until the record
# is full. The fast-raster mode switched on makes it "aAcqZvhExecutor", which reports
# ACQzvhing; the display executor and it then run the frame handshake: each frame's
# display-image transfer ends in the display interrupt, and every third buffer is
# written into the slot. Diagnostics switched on and off twice stop and bring back
# both executors. Switched off, the real-time executor is back.
# Usage: acq_roll_zvh_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-roll-zvh
status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 off=0x00264004 running=0x006c4004 rolling=0x006bc004 zvhing=0x004e8004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning"

# number LINE: the value of LINE's answer.
number() { ask "$1"; sed -n 's/.*value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }
ask "demuxRollSimSetDecimation 2500000"   # the board rolls 1000 samples a second

openClientQueue
# Channel 1 on (wfmMgr_state element 1), so that the executors have a slot to write.
cat >&3 <<INPUT
flag = $on
w = calloc 1, 4
memcpy w, &flag, 4
INPUT
sendSet 0x003C8070 1 4 w

# ---- Roll: horzCmdr_mainTDiv := 1 s (the double's bit pattern).
cat >&3 <<INPUT
td = 0x3FF0000000000000
tdv = calloc 1, 8
memcpy tdv, &td, 8
INPUT
sendSet 0x009E4260 -1 8 tdv
waitFor 'taskNameToId "aAcqRollExecutor"' "value = [1-9]" "no roll executor at 1 s/div"
waitFor "$status" "value enumerator $rolling" "the acquisition status is not ACQrolling"
waitFor 'taskNameToId "aAcqExecutor"' "value = -1" "the real-time executor still runs in roll mode"
waitFor 'taskNameToId "copyBregsData"' "value = [1-9]" "no copy task in roll mode"
# The portions fill the record: its unfilled points go down to 0 or below.
filled() { local n; n=$(number rollUnfillsInWfm); [ -n "$n" ] && [ "$n" -le 0 ]; }
waitUntil "the roll record was never filled" filled

# ---- Back to real time at 1 us/div, then fast raster: acqMgr_zvhState := ON.
cat >&3 <<INPUT
td = 0x3EB0C6F7A0B5ED8D
memcpy tdv, &td, 8
INPUT
sendSet 0x009E4260 -1 8 tdv
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "the real-time executor is not back at 1 us/div"
waitFor 'taskNameToId "aAcqRollExecutor"' "value = -1" "the roll executor still runs"
cat >&3 <<INPUT
mode = $on
v = calloc 1, 4
memcpy v, &mode, 4
INPUT
sendSet 0x01118070 -1 4 v
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = [1-9]" "no fast-raster executor with the fast-raster mode on"
waitFor "$status" "value enumerator $zvhing" "the acquisition status is not ACQzvhing"
waitFor 'taskNameToId "aAcqExecutor"' "value = -1" "the real-time executor still runs in fast raster"
# Frames: transfers start and end in the display interrupt; bitmaps are written.
waitFor "dsyDIMEnds" "value = [1-9][0-9]" "fewer than 10 display-image transfers ended"
waitFor "zvhBitmapMoves" "value = [1-9]" "no bitmap was written into the slot"
# Every third buffer was written (the one restart at the start begins the cycle of
# three anew); the buffers are counted first, so frames ending meanwhile only add
# to the frame count.
due=$(number zvhDueBuffers)
ends=$(number dsyDIMEnds)
[ -n "$ends" ] && [ -n "$due" ] || fail "no frame counts"
[ "$due" -ge 1 ] && [ $((due * 3)) -le $((ends + 3)) ] || fail "$due buffers written for $ends frames"

# ---- Diagnostics during fast raster, twice: diag_mode (0x00CB00F0) on stops both
# executors (the display's stop completes the abort handshake with the running
# rasters); off, the display executor is back at once and the fast-raster executor
# with the next batch (channel 1 set again), and frames run again.
cat >&3 <<INPUT
dOn = calloc 1, 4
memcpy dOn, &flag, 4
offWord = $off
dOff = calloc 1, 4
memcpy dOff, &offWord, 4
INPUT
framesSince() { local now; now=$(number dsyDIMEnds); [ -n "$now" ] && [ "$now" -gt "$1" ]; }
for round in 1 2; do
  failWhere="diagnostics round $round"
  sendSet 0x00CB00F0 -1 4 dOn
  waitFor 'taskNameToId "aAcqZvhExecutor"' "value = -1" "the fast-raster executor runs in diagnostic mode"
  waitFor 'taskNameToId "aDsyExecutor"' "value = -1" "the display executor runs in diagnostic mode"
  sendSet 0x00CB00F0 -1 4 dOff
  waitFor 'taskNameToId "aDsyExecutor"' "value = [1-9]" "the display executor is not back after diagnostics"
  sendSet 0x003C8070 1 4 w
  waitFor 'taskNameToId "aAcqZvhExecutor"' "value = [1-9]" "the fast-raster executor is not back after diagnostics"
  before=$(number dsyDIMEnds)
  waitUntil "no frame after diagnostics" framesSince "$before"
done
failWhere=""

# ---- Off again: the real-time executor is back, and no abort went unanswered (the
# fast-raster executor ended, which it does only after its last handshake).
cat >&3 <<INPUT
mode = $off
memcpy v, &mode, 4
INPUT
sendSet 0x01118070 -1 4 v
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "the real-time executor is not back with fast raster off"
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = -1" "the fast-raster executor still runs"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning again"
waitFor "dsyZVHActive" "value = 0 " "the rasters still run"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "AcqExecutor Assert" "$out" && fail "an acquisition executor asserted"
echo "roll and fast-raster executors system test passed ($ends frames, $due buffers written)"
