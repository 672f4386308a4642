#!/usr/bin/env bash
# Signal path compensation converging on the booted instrument: the board's back
# door gives every channel a gain error, an offset error, an attenuator error and
# DAC scalings off nominal; the compensation passes, and afterwards each channel's
# acquired sine has the amplitude and middle its volts per division call for, at
# several volts per division, where the uncalibrated channel is visibly off.
# Usage: spc_converge_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork spc-converge
out=$work/board.out

startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"

openClientQueue
. "$(dirname "$0")/spc_acquire_lib.sh"

# The errors, on every channel.
for ch in 0 1 2 3; do
  printf '%s\n' "frontEndSimSetErrors $ch, 0.08, 0.4, 0.0" \
    "frontEndSimSetAttenuatorError $ch, 1, 0.02, 0.003" \
    "frontEndSimSetDacScalingErrors $ch, 0.03, -0.04, 0.05" >&3
done
setUp
mismatches=0
checkAll uncalibrated
[ $mismatches -eq 12 ] || fail "the injected errors did not show on every uncalibrated channel"

compensate
waitFor "$internal" "$pass" "calMgr_internalCalStatus is not CALpass"

setUp
mismatches=0
checkAll compensated
[ $mismatches -eq 0 ] || fail "$mismatches channel settings are off after the compensation"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "signal path compensation convergence system test passed"
