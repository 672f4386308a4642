#!/usr/bin/env bash
# The segmented acquisition executor on the booted instrument: the segmented mode
# switched on through a client queue of "tmgr" makes the acquisition net manager
# replace "aAcqExecutor" by "aAcqTrevanishexecutor", which reports the acquisition as
# ACQtrevanishing while the engine task acquires series of frames on the board and
# the executor moves them into the channel slots; switched off, "aAcqExecutor" is back.
# Usage: acq_trevanish_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-trevanish
status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 off=0x00264004 running=0x006c4004 trevanishing=0x00bcc004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning"

# A series is moved before the engine starts the next: the starts count the moves.
counted() { echo "acqEngineStartCount" >&3; pause 0.3; after "acqEngineStartCount" | sed -n 's/.*value = \([0-9]*\).*/\1/p'; }

# acqMgr_trevanishMode := ON
openClientQueue
cat >&3 <<INPUT
mode = $on
v = calloc 1, 4
memcpy v, &mode, 4
INPUT
sendSet 0x00078070 -1 4 v
waitFor 'taskNameToId "aAcqTrevanishexecutor"' "value = [1-9]" "no segmented executor with the segmented mode on"
waitFor "$status" "value enumerator $trevanishing" "the acquisition status is not ACQtrevanishing"
waitFor 'taskNameToId "aAcqExecutor"' "value = -1" "the real-time executor still runs in the segmented mode"
# The engine task acquires the series' frames; a channel switched on (wfmMgr_state
# element 1) gets its slot, and the series are moved into the slots.
waitFor 'taskNameToId "acqEngineOneSplat"' "value = [1-9]" "no engine task"
waitFor "acqEngGetAcquiredFrameCount 0" "value = [1-9]" "the engine acquired no frame"
countBefore=$(counted)
[ -n "$countBefore" ] || fail "no acqEngineStartCount"
cat >&3 <<INPUT
flag = $on
w = calloc 1, 4
memcpy w, &flag, 4
INPUT
sendSet 0x003C8070 1 4 w
for _ in $(seq 1 150); do
  now=$(counted)
  [ -n "$now" ] && [ "$now" -gt "$countBefore" ] && break
  pause 0.2
done
[ -n "$now" ] && [ "$now" -gt "$countBefore" ] || fail "no segmented series moved ($countBefore -> $now)"

# acqMgr_trevanishMode := OFF
cat >&3 <<INPUT
mode = $off
memcpy v, &mode, 4
INPUT
sendSet 0x00078070 -1 4 v
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "the real-time executor is not back with the segmented mode off"
waitFor 'taskNameToId "aAcqTrevanishexecutor"' "value = -1" "the segmented executor still runs"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning again"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "AcqExecutor Assert" "$out" && fail "an acquisition executor asserted"
echo "segmented acquisition executor system test passed (starts $countBefore -> $now)"
