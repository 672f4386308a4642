#!/usr/bin/env bash
# The resource table on the booted instrument: math 1 defined as "CH1" and switched
# on through a client queue of "tmgr" holds channel 1 beside channel 1's own user
# (count 2) and is active in the dump the shell command dumpCurrentandCkptResource
# prints; switched off, channel 1's count is 1 again and math 1 inactive. The last
# activation state (element 25, a user nothing switches on) reads 0, "tmgr" keeps
# running and no assertion fails.
# Usage: resource_table_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork resource-table-system

out=$work/board.out
startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
openClientQueue

# Math 1's expression "CH1" (a string record: the count, then the characters).
printf '%s\n' "w = 0x0031484300000003" "s = calloc 1, 132" "memcpy s, &w, 8" >&3
sendSet 0x01658068 0 132 s
printf '%s\n' "vOn = 0x00268004" "pOn = calloc 1, 4" "memcpy pOn, &vOn, 4" \
  "vOff = 0x00264004" "pOff = calloc 1, 4" "memcpy pOff, &vOff, 4" >&3

# row LABEL: "count state" of the row LABEL ("CH1", "Math1") in the working table
# of the last dump; its first math cell (math 1 reads it) before them.
row() {
  awk -v label="$1" '/\tNew State/ { fresh = 1 } /\tCheck Point State/ { fresh = 0 }
    fresh && $2 == label { print $3, $(NF - 1), $NF; exit }' <<<"$answer"
}
dump() { ask "dumpCurrentandCkptResource"; }

sendSet 0x003C8070 4 4 pOn   # wfmMgr_state, math 1 ON
dump
grep -q "Check Point State" <<<"$answer" || fail "no check-point table in the dump: $answer"
[ "$(row CH1)" = "1 2 1" ] || fail "channel 1 with math 1 on: \"$(row CH1)\", wanted read by math 1, count 2, active"
[ "$(row Math1)" = "0 1 1" ] || fail "math 1 on: \"$(row Math1)\", wanted count 1, active"

sendSet 0x003C8070 4 4 pOff  # math 1 OFF
dump
[ "$(row CH1)" = "1 1 1" ] || fail "channel 1 with math 1 off: \"$(row CH1)\", wanted count 1, active"
[ "$(row Math1)" = "0 0 0" ] || fail "math 1 off: \"$(row Math1)\", wanted count 0, inactive"

answerMatches "isdbGetParam 0x00C14050, 25, 25, 0" "^ParamID.*, value = 0$" || fail "activation state 25: $answer"
ask "i"
grep -qE "^ *tmgr " <<<"$answer" || fail "no \"tmgr\" in the task list: $answer"
noTaskStopped "after the math switched on and off"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "resource table system test passed"
