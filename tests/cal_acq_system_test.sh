#!/usr/bin/env bash
# Boots rtboard with the real start-up script and takes calibration acquisitions from
# the shell: with the acquisitions frozen, testAcqPeakToPeak forces one acquisition,
# reads channel 1's record from acquisition memory and prints its extremes in volts,
# those of the simulated sine around its middle; the forced acquisition leaves the
# trigger source normal again.
# Usage: cal_acq_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork cal-acq-system
out=$work/board.out

num() {
  ask "$1"
  sed -n 's/^value = \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | head -n 1
}

startBoard
waitFor "getAcqTransactionId" "value = "
ask "use_acq_engine = 1"
waitFor "acqEngineState" "value = 2" "the cycle under way did not end"
ask "freezeAcq"

forced=$(num triggerSimForcedTriggers)
ask "testAcqPeakToPeak 0"
line=$(grep -m1 '^Chan(0) min = ' <<<"$answer")
[ -n "$line" ] || fail "testAcqPeakToPeak printed no report: $answer"
min=$(sed -n 's/^Chan(0) min = \([^,]*\), max=.*/\1/p' <<<"$line")
max=$(sed -n 's/.*, max=\([^,]*\),  status=.*/\1/p' <<<"$line")
status=$(sed -n 's/.*,  status=\([-0-9]*\)$/\1/p' <<<"$line")
[ "$status" = 0 ] || fail "peak to peak status $status: $line"
awk -v lo="$min" -v hi="$max" 'BEGIN { exit !(lo < 0 && hi > 0 && hi - lo > 0) }' ||
  fail "the extremes are not those of a sine around the middle: $line"
[ "$(num triggerSimForcedTriggers)" -gt "$forced" ] || fail "the calibration acquisition forced no trigger"
echo "$line"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "calibration acquisition system test passed"
