#!/usr/bin/env bash
# Measurement display strings on the booted instrument, set through a client
# queue of "tmgr" and read with isdbGetParam: measurement 1 defined as a rise on
# channel 1 shows the rise type's display name, "Rise", with "(Ch1)"
# (measMgr_UIMeasString element 0), its stored length counting the terminating
# zero; the snapshot names (measMgr_SnapMeasString) are those of the snapshot
# table, "Period" first, and after a communications snapshot those of its table,
# "Eye Height" first. The display names are the definition's texts for
# MEASrise, MEASperiod and MEASeyeHeight. With every measurement at 0.5 s
# between runs (measMgr_timeBetweenMeas, element 0 the default), annotating
# measurement 1 runs it every 0.1 s, and moving the annotation to measurement 2
# gives 1 the default back and 2 the 0.1 s. No assertion fails.
# Usage: meas_strings_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork meas-strings-system
out=$work/board.out

# The text the shell printed below the "value =" line of the last answer asked.
text() { awk '/^  / { t = substr($0, 3) } END { printf "%s", t }' <<<"$answer"; }
# string ID ELEMENT: the committed text of a string parameter's element in $got.
string() {
  ask "isdbGetParam $1, $2, $2, 0"
  got=$(text)
}
enumValue() {   # NAME VALUE: a word holding an enumerator, pointed at by pNAME
  printf '%s\n' "$1 = $2" "p$1 = calloc 1, 4" "memcpy p$1, &$1, 4" >&3
}

startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
openClientQueue
enumValue rise 0x0025C084
enumValue ch1 0x00448004
enumValue startComm 0x011BC004
enumValue done 0x000B8004

sendSet 0x0042C070 1 4 pch1    # measMgr_source1 element 1 = WFMch1
sendSet 0x00778270 1 4 prise   # measMgr_type element 1 = MEASrise
string 0x011CC068 0
[ "$got" = "Rise(Ch1)" ] || fail "measurement 1 shows \"$got\", not \"Rise(Ch1)\": $answer"
string 0x01430068 0
[ "$got" = "Period" ] || fail "snapshot entry 0 is \"$got\", not \"Period\": $answer"

# A communications snapshot of channel 1 (on since start-up) switches the names.
sendSet 0x0046C0F0 -1 4 pstartComm   # measMgr_snapshot = MEASstartComm
string 0x01430068 0
[ "$got" = "Eye Height" ] || fail "after a communications snapshot entry 0 is \"$got\": $answer"
sendSet 0x0046C0F0 -1 4 pdone

# The rates follow the annotation.
rate() { ask "isdbGetParam 0x00648060, $1, $1, 0"; sed -n 's/^ParamID.*, value = //p' <<<"$answer" | head -n 1; }
printf '%s\n' "half = 0x3FE0000000000000" "pHalf = calloc 1, 8" "memcpy pHalf, &half, 8" \
  "one = 1" "pOne = calloc 1, 4" "memcpy pOne, &one, 4" "two = 2" "pTwo = calloc 1, 4" "memcpy pTwo, &two, 4" >&3
for m in 0 1 2; do sendSet 0x00648060 $m 8 pHalf; done
[ "$(rate 1)" = "5.0000e-01" ] || fail "measurement 1's rate was not set to 0.5: $answer"
sendSet 0x006440D4 -1 4 pOne   # measMgr_measIdxToAnnotate = 1
[ "$(rate 1)" = "1.0000e-01" ] || fail "the annotated measurement 1 does not run every 0.1 s: $answer"
sendSet 0x006440D4 -1 4 pTwo
[ "$(rate 1)" = "5.0000e-01" ] || fail "measurement 1 did not get the default back: $answer"
[ "$(rate 2)" = "1.0000e-01" ] || fail "the annotated measurement 2 does not run every 0.1 s: $answer"

noTaskStopped "after the measurement strings"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "measurement strings system test passed"
