#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the trigger map layer
# through the shell: settings sent through a client queue of the transaction
# manager come down to the trigger system's receivers, and each change moves the
# acquisition block's transaction identifier on.
# Usage: trig_map_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trig-map-system
out=$work/board.out

edgeSource=0x00D80070     # trigMgr_mainEdgeSource
level=0x017100DC          # trigMgr_UImainTriggerLevel
AUXtrigSrc=0001c004

transactionId() { after "getAcqTransactionId" | sed -n 's/.*value = \([0-9]*\).*/\1/p' | tail -1; }
# movedFrom ID: a fresh answer gives a transaction identifier other than ID.
movedFrom() { waitFor "getAcqTransactionId" "value = "; [ "$(transactionId)" != "$1" ]; }
# setWord PARAM WORD: one set request of a 4-byte value through the test's queue.
setWord() {
  cat >&3 <<INPUT
w = $2
memcpy v, &w, 4
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $1, -1, 4, v
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
}
# levelComesDown WORD: sets the level and waits for the trigger system to hold the
# value the database reads back, under a new transaction identifier.
levelComesDown() {
  local before readback
  waitFor "getAcqTransactionId" "value = "
  before=$(transactionId)
  setWord $level $1
  waitUntil "the level $1 did not move the transaction identifier on" movedFrom "$before"
  waitFor "isdbGetParam $level, -1, -1, 0" "value = "
  readback=$(after "isdbGetParam $level, -1, -1, 0" | sed -n 's/.*value = \([^ ]*\).*/\1/p')
  waitFor "trigShowItem 0x30000a" "as floats: ${readback//+/\\+}"
}

startBoard
waitFor "getAcqTransactionId" "value = "
waitFor "trigShowItem 0x300019" "1 deliveries"   # the power-up run
cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
v = calloc 1, 4
INPUT

waitFor "getAcqTransactionId" "value = "
booted=$(transactionId)
setWord $edgeSource 0x$AUXtrigSrc
waitFor "trigShowItem 0x300019" "2 deliveries: $AUXtrigSrc"
waitUntil "the edge source did not move the transaction identifier on" movedFrom "$booted"

levelComesDown 0x3EBD70A4   # 0.37 V
levelComesDown 0x41100000   # 9 V
waitFor "trigShowItem 0x30000a" "3 deliveries"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
