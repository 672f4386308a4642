#!/usr/bin/env bash
# The immediate measurement's period and frequency of channel 1 on the booted
# instrument, driven by a remote user through PyVISA: on the running sine of the
# simulated board, on the stopped record against numpy on its :CURVe?, and gated
# to one crossing (no period: 9.9E37 and the event 2202); no assertion fails.
# Usage: meas_timing_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas_timing

sessionBoot
/usr/bin/python3 "$(dirname "$0")/meas_timing_client.py" "$MVL_GPIB_PORT" >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "the immediate period or frequency of channel 1 is wrong"; }
noTaskStopped "after the measurements"
sessionEnd
echo "immediate timing system test passed: $(cat "$work/compare.out")"
