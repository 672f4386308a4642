#!/usr/bin/env bash
# The slot conversions on the booted instrument: the shell reaches them by name, a
# slot outside the table fails its assertion in the call's own task, which stays
# suspended while the shell and the instrument's tasks go on.
# Usage: wfm_slot_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork wfm-slot

out=$work/board.out
startBoard
waitFor "slotIdToDbWfmEnum 8" "^value = 6995972 " "math 4's code is not 6995972"
waitFor "slotIdFromDbWfmEnum 6995972" "^value = 8 " "code 6995972 is not slot 8"
waitFor "slotIdToWaveformIndex 22" "^value = 20 " "the histogram's index is not 20"
# The measurement slots: measurement 8 at 19, the immediate measurement at 21.
waitFor "slotIdToWaveformIndex 21" "^value = 19 "
waitFor "slotIdToWaveformIndex 13" "^value = 21 "
# Out-arguments through shell variables: slot 21 is measurement 8.
ask "t = 0"
ask "n = 0"
ask "slotIdToIdAndNumber 21, &t, &n"
waitFor "t" "value = 4 " "slot 21's kind is not WFM_SLOT_MEAS"
waitFor "n" "value = 8 " "slot 21's number is not 8"
waitFor "slotIdFromIdAndNumber 4, 8" "^value = 21 "

# Slot 13 has no database code: the call's task is suspended with the assertion,
# and the very next line is answered.
ask "slotIdToDbWfmEnum 13"
grep -qF "slotIdToDbWfmEnum: task tShellCall" <<<"$answer" && grep -qF "suspended" <<<"$answer" ||
  fail "the failing call's task was not reported suspended: $answer"
waitPrinted "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 1256"
waitFor "slotIdToWaveformIndex 1" "^value = 0 " "the shell did not answer after the failed call"

# Only that call's task is suspended; the transaction manager keeps serving.
ask "i"
suspended=$(grep -E "SUSPEND|\+S" <<<"$answer")
[ "$(grep -c . <<<"$suspended")" -eq 1 ] || fail "other tasks than the call's are suspended: $suspended"
grep -qE "^tShellCall " <<<"$suspended" || fail "the suspended task is not the call's: $suspended"
waitFor "tmgrPowerupComplete" "^value = 1 " "the transaction manager did not complete its power-up"

endBoard
[ "$(grep -c "Assertion failed" "$out")" -eq 1 ] || fail "assertions other than slot 13's failed"
echo "waveform slot system test passed"
