#!/usr/bin/env bash
# Persistent values survive a real restart: a persistent value set from the rtboard
# shell through a transaction manager client queue is back after rtboard was killed
# with SIGKILL and started again. The shell uses the queues' C entry points.
# Usage: paramdb_persistence_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork paramdb-persistence

# gpibMgr_address (0x158054): a persistent-only long, 1 from the factory, 0 to 30.
# First boot: a batch setting it to 7 goes through a GPIB-like queue of "tmgr"; its
# commit saves the persistent-only value. Then kill the board without an orderly exit.
out=$work/first.out
startBoard
cat >&3 <<INPUT
dbmsShowParam 0x158054
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
value = calloc 1, 8
memset value, 7, 1
tmgrReqMessAddRequest m, 0x158054, -1, 4, value
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
waitFor "dbmsShowParam 0x158054" "value 7 range" "the set did not commit"
grep -q "value 1 range 0 .. 30" "$out" || fail "gpibMgr_address did not start from its factory value"
# The commit shows the value before it has saved it; "tmgr" holds the queue until
# the batch is complete, so the lock is the end of the save.
ask "tmgrQueueLockQueue q, 0"
grep -q "^value = 0 " <<<"$answer" || fail "the queue's lock answered: $answer"
ownKill KILL $pid
wait $pid 2>/dev/null
pid=""
exec 3>&-

# Second boot: the power-up recall puts the saved value in the working area and the
# power-up transaction of "tmgr" commits it.
out=$work/second.out
bootAfterPowerup "dbmsShowParam 0x158054"
grep -q "value 7 range 0 .. 30" "$out" || fail "the saved value is not back after the restart"
grep -q "TmgrTaskInit: Last powerup failed, going to default setup" "$out" ||
  fail "the killed start did not count as a failed power-up"

echo "paramdb persistence system test passed"
