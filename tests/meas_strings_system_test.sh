#!/usr/bin/env bash
# Measurement display strings on the booted instrument, set through a client
# queue of "tmgr" and read with isdbGetParam: measurement 1 defined as a rise on
# channel 1 shows the rise type's display name, "Rise", with "(Ch1)"
# (measMgr_UIMeasString element 0), its stored length counting the terminating
# zero; the snapshot names (measMgr_SnapMeasString) are those of the snapshot
# table, "Period" first, and after a communications snapshot those of its table,
# "Eye Height" first. The display names are the definition's texts for
# MEASrise, MEASperiod and MEASeyeHeight. No assertion fails.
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

noTaskStopped "after the measurement strings"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "measurement strings system test passed"
