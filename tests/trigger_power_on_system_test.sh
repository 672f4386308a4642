#!/usr/bin/env bash
# The trigger logic's power-on values on the booted instrument, seen from the shell
# and through the simulated board's own words: after the boot the counter enable
# (GTL word 0xF5 bit 1) still holds what the board powered up with, since nothing
# gives it a value; the device initialisation, run again from the shell with the
# acquisitions stopped, clears BTL word 8 whole (MTRIGCTRL after its MSRC field),
# clears RUNEN and leaves the counter enable as it found it.
# Usage: trigger_power_on_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-power-on

# num LINE: the number the shell answered for LINE ("value = 54 = 0x36" -> 54).
num() {
  ask "$1"
  sed -n 's/^value = \([-0-9]*\).*/\1/p' <<<"$answer" | head -n 1
}
# reads NAME EXPECTED: raxDbgRead of the register answers EXPECTED.
reads() {
  ask "raxDbgRead \"$1\""
  grep -qF "{$2 = " <<<"$answer" || fail "$1 is not $2: $answer"
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
# The board powers word 0xF5 up with the auto-trigger enable alone (bit 4).
word=$(num "triggerSimRegister 0xF5")
[ $((word & 2)) -eq 0 ] || fail "the board's counter enable is set after the boot (word 0xF5 = $word)"
reads "GTL/COUNTEREN" 0

stopAcquisitions
ask 'raxDbgWrite "BTL/MTRIGCTRL", 63'
ask 'raxDbgWrite "GTL/RUNEN", 1'
ask 'raxDbgWrite "GTL/COUNTEREN", 0'
[ "$(num "triggerSimRegister 8")" = 63 ] || fail "BTL word 8 did not take 63"
ask "raxInitializeDevices 0"
[ "$(num "triggerSimRegister 8")" = 0 ] || fail "the device initialisation left BTL word 8 at $(num "triggerSimRegister 8")"
word=$(num "triggerSimRegister 0xF5")
[ $((word & 0x22)) -eq 0 ] || fail "the device initialisation set the counter enable or RUNEN (word 0xF5 = $word)"
reads "GTL/COUNTEREN" 0
reads "GTL/RUNEN" 0
noTaskStopped "after the device initialisation"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "trigger power-on system test passed"
