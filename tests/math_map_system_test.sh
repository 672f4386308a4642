#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the math and measurement
# mapper area through the shell: the power-up run passes every math and
# measurement mapping function with the factory values (no failed assertion), the
# math block receives it (every measurement record and the histogram record carry
# the clear request), and a set sent through a client queue of "tmgr" reaches the
# block's measurement environment.
# Usage: math_map_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-map-system
out=$work/boot.out


startBoard


# The power-up run stamps a clear request into every measurement record; the block
# takes it once it has fetched the list.
waitFor "mathNetMgrShow" "^slot 8: .*cleared 1$" "the math block did not receive the power-up run"
for k in 0 1 2 3 4 5 6 7 8; do
  after "mathNetMgrShow" | grep -qE "^slot $k: high 0\.900, low 0\.100, direction 1/1, cleared 1$" ||
    fail "slot $k's environment does not hold the factory values"
done
after "mathNetMgrShow" | grep -qE "^histogram: cleared 1" || fail "the histogram was not cleared at power-up"

# measMgr_delayDirection 0x00744070 element 2 = MEASbackwards (0x00434004), through
# a client queue: slot 2's second source searches backwards, its first forwards.
cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
back = 0x00434004
v = calloc 1, 8
memcpy v, &back, 4
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, 0x00744070, 2, 4, v
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
waitFor "mathNetMgrShow" "^slot 2: .*direction 1/-1," "the backwards direction did not reach slot 2"
after "mathNetMgrShow" | grep -qE "^slot 3: .*direction 1/1," || fail "slot 3 changed with slot 2"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"
grep -qF -- "-> MathMeasMapHookup" "$out" || fail "the start-up script did not hook the math area up"
echo "PASS"
