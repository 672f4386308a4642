#!/usr/bin/env bash
# The utility block on the booted instrument: the utility net manager creates
# "aDiagExecutor" and then "aSaveRecallWfmExecutor" in its startup phase. The
# diagnostic mode switched on through a client queue of "tmgr" stops the
# acquisition and display executors; a diagnostic request then runs once in the
# diagnostic executor; switched off, the display executor is back at once and the
# acquisition executor with the next acquisition batch.
# Usage: util_block_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork util-block
on=0x00268004 off=0x00264004
testRequest=0x008A0004   # DIAGtestRequest: request word 2

out=$work/board.out
startBoard
waitFor 'taskNameToId "aSaveRecallWfmExecutor"' "value = [1-9]" "no save/recall executor after the startup phase"
waitFor 'taskNameToId "aDsyExecutor"' "value = [1-9]" "no display executor after the startup phase"
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
# taskId NAME: the task id the shell gives for NAME.
taskId() { ask "taskNameToId \"$1\""; sed -n 's/^value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }
diagId=$(taskId aDiagExecutor)
srId=$(taskId aSaveRecallWfmExecutor)
[ -n "$diagId" ] && [ -n "$srId" ] || fail "no task ids ($diagId $srId)"
[ "$diagId" -gt 0 ] && [ "$diagId" -lt "$srId" ] || fail "aDiagExecutor ($diagId) was not created before aSaveRecallWfmExecutor ($srId)"

openClientQueue
cat >&3 <<INPUT
onWord = $on
offWord = $off
req = $testRequest
vOn = calloc 1, 4
memcpy vOn, &onWord, 4
vOff = calloc 1, 4
memcpy vOff, &offWord, 4
vReq = calloc 1, 4
memcpy vReq, &req, 4
INPUT
# sendSet2 P1 E1 V1 P2 E2 V2: two 4-byte sets in one batch (the mapper then hands
# the utility block both items in one list, the mode first).
sendSet2() {
  clientBatches=$((clientBatches + 1))
  cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $1, $2, 4, $3
tmgrReqMessAddRequest m, $4, $5, 4, $6
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
  waitUntil "\"tmgr\" did not complete the batch setting $1 and $4" clientBatchesComplete
}
# diag_mode (0x00CB00F0) ON with diag_calDiagRequest (0x00C8C0F0) DIAGtestRequest:
# both executors stop, then the diagnostics manager starts and runs the request once
# (the boot's power-up sequence ran it already).
shellNumber calDiagManagerRuns
runs=$((number + 1))
sendSet2 0x00CB00F0 -1 vOn 0x00C8C0F0 -1 vReq
waitFor 'taskNameToId "aAcqExecutor"' "value = -1" "the acquisition executor still runs in diagnostic mode"
waitFor 'taskNameToId "aDsyExecutor"' "value = -1" "the display executor still runs in diagnostic mode"
waitFor "calDiagManagerRuns" "value = $runs " "the diagnostic request did not run"
answerMatches "calDiagManagerActive" "value = 1 " || fail "the diagnostics manager did not start"
answerMatches "calDiagLastRequest" "value = 2 " || fail "the run did not take the test request"

# diag_mode OFF with the request back to DIAGnoRequest: the hardware is set up
# again, the manager ends and the display executor is back at once.
noRequest=0x00888004
echo "noReq = $noRequest" >&3
echo "vNoReq = calloc 1, 4" >&3
echo "memcpy vNoReq, &noReq, 4" >&3
sendSet2 0x00CB00F0 -1 vOff 0x00C8C0F0 -1 vNoReq
waitFor "calDiagHwReinits" "value = 1 " "the hardware was not set up again after diagnostics"
waitFor 'taskNameToId "aDsyExecutor"' "value = [1-9]" "the display executor did not come back"
waitFor "calDiagManagerActive" "value = 0 " "the diagnostics manager did not end"
# The next acquisition batch (wfmMgr_state of channel 1 ON) brings the acquisition
# executor back.
sendSet 0x003C8070 0 4 vOn
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "the acquisition executor did not come back"

# A request outside diagnostic mode runs nothing, and the net manager goes on: the
# mode switched on again stops the display executor again.
sendSet 0x00C8C0F0 -1 4 vReq
waitPrinted "UtilNetMgr: diagRequest is made, but utilDiagMode=False" "a request outside diagnostic mode was not refused"
sendSet 0x00CB00F0 -1 4 vOn
waitFor 'taskNameToId "aDsyExecutor"' "value = -1" "the net manager did not go on after the refused request"
answerMatches "calDiagManagerRuns" "value = $runs " || fail "the manager ran more than once"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -qE "UtilNetMgr: DIAG_READY|UtilNetMgr:processChanges|diagRequest not 0 or 1" "$out" && fail "the utility net manager stopped on a check"
echo "utility block system test passed"
