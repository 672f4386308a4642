#!/usr/bin/env bash
# The acquisition executor on the booted instrument: the power-up transaction's batch
# of changes creates "aAcqExecutor", which with the factory run setting reports the
# acquisition running; a channel switched on through a client queue of "tmgr" gets
# its slot task and the executor goes on starting acquisition cycles and moving them:
# until the timebase sets up the channels' digitizers and sample interval, the mover
# leaves the slots untouched, and nothing asserts.
# Usage: acq_executor_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-executor
status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 running=0x006c4004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning"
# The parameter under its full name in the definition (full="Acquisition Status").
after "$status" | grep -q "^Acquisition Status: paramId 0x009a8070" || fail "dbmsShowParam did not name the acquisition status"

slotTasks() {   # slots := the number of slot tasks in a fresh task list
  ask "i"
  slots=$(grep -c "Slot" <<<"$answer")
}
counted() {   # count := the executor's engine starts, asked afresh
  ask "acqEngineStartCount"
  count=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer")
}
moreSlots() { slotTasks; [ "$slots" -gt "$slotsBefore" ]; }
countGrew() { counted; [ -n "$count" ] && [ "$count" -gt "$countBefore" ]; }
slotTasks
slotsBefore=$slots
counted
countBefore=$count
[ -n "$countBefore" ] || fail "no acqEngineStartCount"

# wfmMgr_state element 1 (channel 2) := ON
openClientQueue
cat >&3 <<INPUT
flag = $on
v = calloc 1, 4
memcpy v, &flag, 4
INPUT
sendSet 0x003C8070 1 4 v
waitUntil "no slot task appeared for the channel switched on ($slotsBefore before)" moreSlots
# Cycles after the switch: the executor takes and moves each one.
counted
countBefore=$count
waitUntil "no more acquisition cycles ($countBefore -> $count)" countGrew

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "AcqExecutor Assert" "$out" && fail "the acquisition executor asserted"
echo "acquisition executor system test passed (engine starts $countBefore -> $count)"
