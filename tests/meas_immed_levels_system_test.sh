#!/usr/bin/env bash
# The immediate measurement's top, base and mid-level crossings of channel 1 on
# the booted instrument, driven by a remote user through PyVISA from the factory
# set-up (channel 1 on, the simulated test signal): after one single sequence the
# client compares HIGH, LOW, PCROss and NCROss with the MINMax and HIStogram
# methods against numpy on the curve and preamble of the same record, then the
# same on a step the simulated board makes of channel 1; no assertion fails.
# Usage: meas_immed_levels_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas_immed_levels

sessionBoot
/usr/bin/python3 "$(dirname "$0")/meas_immed_levels_client.py" "$MVL_GPIB_PORT" >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "the immediate levels or crossings of channel 1 are wrong"; }
# A step at the trigger on channel 1: two levels, one rising edge.
ask "demuxAcqSimSetStep 0, 64, 192"
/usr/bin/python3 "$(dirname "$0")/meas_immed_levels_client.py" "$MVL_GPIB_PORT" step >"$work/step.out" 2>&1 ||
  { cat "$work/step.out"; fail "the immediate levels or crossings of the step on channel 1 are wrong"; }
noTaskStopped "after the measurements"
sessionEnd
echo "immediate levels system test passed: $(cat "$work/compare.out"); step: $(cat "$work/step.out")"
