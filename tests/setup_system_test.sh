#!/usr/bin/env bash
# A set-up saved on the booted instrument: a save to slot 3 sent from the shell
# through a client queue of "tmgr" makes slot 3 "User" (its label and state) and
# writes its file; after an orderly stop and a new boot on the same data root the
# slot is still "User".
# Usage: setup_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork setup-system
# The label of slot 3 (setupMgr_setupLabels element 2) and the state of slot 3
# (setupMgr_status element 3; SETUPuser 0x2b0004, SETUPfactory 0x2a8004).
label3="isdbGetParam 0x00490068, 2, 2, 0"
state3="isdbGetParam 0x00508070, 3, 3, 0"

# First boot: setupMgr_save (0x00504070) = SETUP3 (0x0028C004) through a client queue.
out=$work/first.out
startBoard
cat >&3 <<INPUT
$label3
$state3
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
slot = 0x0028C004
value = calloc 1, 8
memcpy value, &slot, 4
tmgrReqMessAddRequest m, 0x00504070, -1, 4, value
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
waitFor "$label3" "^  User$" "the save did not label slot 3 \"User\""
echo "$state3" >&3
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^  Factory$" "$out" || fail "slot 3 was not labelled \"Factory\" from the factory"
after "$state3" | grep -q "value = 0x2b0004" || fail "the save did not make slot 3's state SETUPuser"
[ -s "$work/data/nvram/Qrs3.DBS" ] || fail "no file of slot 3 on the NVRAM disk"

# Second boot on the same data root.
out=$work/second.out
bootAfterPowerup "$label3" "$state3"
grep -q "Assertion failed" "$out" && fail "an assertion failed after the restart"
after "$label3" | grep -q "^  User$" || fail "slot 3's label is not \"User\" after the restart"
after "$state3" | grep -q "value = 0x2b0004" || fail "slot 3's state is not SETUPuser after the restart"
echo "set-up system test passed"
