#!/usr/bin/env bash
# Measurement results reach the database on the booted instrument. Nothing writes
# a channel slot at boot, so the measured waveform is math 1 defined as "2" (a
# static program, executed at every transaction without a read); measurement 1
# (mean of math 1), switched on through a client queue of "tmgr", is run by the
# math block, read by the up-mapper on the slow up-map list and published on the
# slow up-data queue: after the slow list's end of transmission measMgr_value and
# measMgr_errorState at element 1 are the maximum 2 and the validity 1 (good)
# instead of their factory values (9.9e37 and 14, not measured), and the other
# elements are untouched.
# Usage: math_up_mapper_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-up-mapper-system
out=$work/board.out

# elementValue LINE ELEMENT: the value the last answer to LINE gave the element.
elementValue() {
  after "$1" | awk -v e="[$2]" '$1 == e { getline; print $2; exit }'
}

startBoard
printf '%s\n' i >&3
waitFor 'i' "^aMathUpMappe " "no aMathUpMapper in the task list"
printf '%s\n' 'dbmsShowParam 0x007A8060' 'dbmsShowParam 0x00730054' >&3
waitFor 'dbmsShowParam 0x00730054' "measMgr_errorState" "no measMgr_errorState"
[ "$(elementValue 'dbmsShowParam 0x007A8060' 1)" = "9.8999999999999993e+37" ] || fail "measurement 1's value is not its factory value at boot"
[ "$(elementValue 'dbmsShowParam 0x00730054' 1)" = 14 ] || fail "measurement 1 is measured at boot"

openClientQueue
# mathWfmMgr_exprMath element 0 = "2": a string record, the count then the text.
printf '%s\n' "w = 0x0000003200000001" "s = calloc 1, 132" "memcpy s, &w, 8" >&3
sendSet 0x01658068 0 132 s
# wfmMgr_state element 4 (math 1) = ON.
printf '%s\n' "on = 0x00268004" "v = calloc 1, 8" "memcpy v, &on, 4" >&3
sendSet 0x003C8070 4 4 v
# Measurement 1: measMgr_source1 = WFMmath1, measMgr_type = MEASmax, every
# 0.5 s (measMgr_timeBetweenMeas: its executor runs on the timer's slow list
# instead of reading math 1's static slot again and again), then
# measMgr_displayState = ON.
printf '%s\n' "m1 = 0x00484004" "src = calloc 1, 8" "memcpy src, &m1, 4" >&3
sendSet 0x0042C070 1 4 src
printf '%s\n' "max = 0x00228084" "t = calloc 1, 8" "memcpy t, &max, 4" >&3
sendSet 0x00778270 1 4 t
printf '%s\n' "half = 0x3FE0000000000000" "h = calloc 1, 8" "memcpy h, &half, 8" >&3
sendSet 0x00648060 1 8 h
sendSet 0x00998070 1 4 v
waitFor 'mathNetMgrShow' "^target  5: executor" "measurement 1's target is not in use"
printf '%s\n' 'taskDelay 60' >&3
waitFor 'dbmsShowParam 0x00730054' "^       value 1 " "measurement 1's error state never reached the database"
printf '%s\n' 'dbmsShowParam 0x007A8060' >&3
waitFor 'dbmsShowParam 0x007A8060' "measMgr_value" "no measMgr_value"
value1=$(elementValue 'dbmsShowParam 0x007A8060' 1)
[ "$value1" = 2 ] || fail "measurement 1's value is $value1, not the maximum of math 1 (2)"
[ "$(elementValue 'dbmsShowParam 0x00730054' 1)" = 1 ] || fail "measurement 1 is not measured"
[ "$(elementValue 'dbmsShowParam 0x00730054' 2)" = 14 ] || fail "measurement 2 changed"
[ "$(elementValue 'dbmsShowParam 0x007A8060' 2)" = "9.8999999999999993e+37" ] || fail "measurement 2's value changed"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "mathmeas_Assert" "$out" && fail "a math state machine broke its protocol"
grep -q "^error:" "$out" && fail "an error line"
echo PASS
