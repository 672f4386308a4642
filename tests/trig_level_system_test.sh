#!/usr/bin/env bash
# Trigger levels on the booted instrument: with the main edge source on the
# auxiliary input (sent from the shell through a client queue of "tmgr"), the main
# level written as 0.37 V reads back 0.4 V and 9 V reads back 8 V, and each change
# moves the acquisition block's transaction identifier on.
# Usage: trig_level_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trig-level-system
out=$work/board.out

edgeSource=0x00D80070   # trigMgr_mainEdgeSource
level=0x017100DC        # trigMgr_UImainTriggerLevel
readLevel="isdbGetParam $level, -1, -1, 0"

transactionId() { after "getAcqTransactionId" | sed -n 's/.*value = \([0-9]*\).*/\1/p' | tail -1; }
# movedFrom ID: a fresh answer gives a transaction identifier other than ID.
movedFrom() { waitFor "getAcqTransactionId" "value = "; [ "$(transactionId)" != "$1" ]; }
# change PARAM WORD: one set request of a 4-byte value through the test's queue;
# waits for the acquisition block to take a new transaction.
change() {
  local before
  waitFor "getAcqTransactionId" "value = "
  before=$(transactionId)
  cat >&3 <<INPUT
w = $2
memcpy v, &w, 4
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $1, -1, 4, v
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
  waitUntil "setting $1 to $2 did not move the transaction identifier on" movedFrom "$before"
}

startBoard
waitFor "getAcqTransactionId" "value = "
cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
v = calloc 1, 4
INPUT

change $edgeSource 0x0001C004   # AUXtrigSrc
change $level 0x3EBD70A4        # 0.37 V
waitFor "$readLevel" "value = 4\.0000e-01"
change $level 0x41100000        # 9 V
waitFor "$readLevel" "value = 8\.0000e\+00"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "trigger-level system test passed"
