#!/usr/bin/env bash
# Run/Stop on the booted instrument: a front-panel Run/Stop request sent from the
# shell through a client queue of "tmgr" stops the acquisition, a second one runs
# it again; the acquisition count reads "0"; each change reaches the acquisition
# block, whose transaction identifier moves on.
# Usage: acquisition_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acquisition-system
runStop="isdbGetParam 0x00938070, -1, -1, 0"     # acqMgr_runStop
count="isdbGetParam 0x01560168, -1, -1, 0"       # acqMgr_UIacqCount
acqRun=0x660004 acqStop=0x664004
transactionId() {   # now := the acquisition block's transaction identifier, asked afresh
  ask "getAcqTransactionId"
  now=$(sed -n 's/.*value = \([0-9-]*\).*/\1/p' <<<"$answer")
}
# movedFrom ID: the acquisition block's transaction identifier is no longer ID (the
# mapping run that delivers a commit comes after the commit).
movedFrom() {
  transactionId
  [ -n "$now" ] && [ "$now" != "$1" ]
}

out=$work/board.out
startBoard
waitFor "$runStop" "value = $acqRun" "not running after boot"
waitFor "$count" "value =" "no acquisition count"
after "$count" | grep -A1 "value =$" | grep -qx "  0" || fail "the acquisition count does not read 0"

openClientQueue
transactionId
first=$now
[ -n "$first" ] || fail "no transaction identifier of the acquisition block"

pressRunStop
waitFor "$runStop" "value = $acqStop" "Run/Stop did not stop the acquisition"
waitUntil "the stop did not reach the acquisition block ($first)" movedFrom "$first"
stopped=$now

pressRunStop
waitFor "$runStop" "value = $acqRun" "a second Run/Stop did not run the acquisition"
waitUntil "the run did not reach the acquisition block ($stopped)" movedFrom "$stopped"
running=$now

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "acquisition system test passed ($first -> $stopped -> $running)"
