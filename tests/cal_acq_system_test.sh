#!/usr/bin/env bash
# Boots rtboard with the real start-up script and takes calibration acquisitions from
# the shell: with the acquisitions frozen and frames completing only when forced,
# testAcqPeakToPeak forces one acquisition,
# reads channel 1's record from acquisition memory and prints its extremes in volts,
# the power-on sine clipped at both ends; the forced acquisition leaves the
# trigger source normal again. Steady levels from the board's back door give their
# volts without clipping.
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
stopAcquisitions   # no setting the boot still delivers starts an acquisition
ask "use_acq_engine = 1"
waitFor "acqEngineState" "value = 2" "the cycle under way did not end"
ask "freezeAcq"
# Frames complete only on a trigger the firmware forces: a frame that ended by itself
# first would leave nothing to force.
ask "demuxAcqSimSetAutoFrames 0"

# report LINE: runs testAcqPeakToPeak LINE and sets min, max and status from its report.
report() {
  ask "testAcqPeakToPeak $1"
  line=$(grep -m1 '^Chan(0) min = ' <<<"$answer")
  [ -n "$line" ] || fail "testAcqPeakToPeak printed no report: $answer"
  min=$(sed -n 's/^Chan(0) min = \([^,]*\), max=.*/\1/p' <<<"$line")
  max=$(sed -n 's/.*, max=\([^,]*\),  status=.*/\1/p' <<<"$line")
  status=$(sed -n 's/.*,  status=\([-0-9]*\)$/\1/p' <<<"$line")
  echo "$line"
}

# The power-on sine (0.6 V at 100 mV/div, 6 divisions each way) is wider than the
# converters' range (5.12 divisions each way): clipped below and above, its extremes
# the range's ends.
forced=$(num triggerSimForcedTriggers)
report 0
[ "$status" = 3 ] || fail "a sine wider than the range did not report clipping both ways: $line"
[ "$min" = "-0.512" ] && [ "$max" = "0.512" ] || fail "the clipped sine's extremes are not the range's ends: $line"
[ "$(num triggerSimForcedTriggers)" -gt "$forced" ] || fail "the calibration acquisition forced no trigger"

# Steady levels 64 codes below and above the middle: no clipping, one value each,
# of equal size and opposite sign (which sign is the channel's).
ask "demuxAcqSimSetStep -1, 64, 64"
report 0
[ "$status" = 0 ] || fail "a level inside the range reported status $status: $line"
[ "$min" = "$max" ] || fail "a steady level gave two extremes: $line"
low=$min
ask "demuxAcqSimSetStep -1, 192, 192"
report 0
[ "$status" = 0 ] || fail "status $status: $line"
awk -v lo="$low" -v hi="$max" 'BEGIN { d = lo + hi; if (d < 0) d = -d; m = hi < 0 ? -hi : hi
  exit !(lo * hi < 0 && d <= 0.02 * m) }' ||
  fail "the levels 64 and 192 did not give opposite extremes ($low, $max)"

ask "demuxAcqSimClearPatterns"
ask "demuxAcqSimSetAutoFrames 1"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "calibration acquisition system test passed"
