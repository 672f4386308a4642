#!/usr/bin/env bash
# The factory instrument's immediate measurements of channel 1, driven by a remote
# user through PyVISA from a fresh data root: channel 1 on at 200 mV and 2 us a
# division, then frequency, period, rise, fall, both widths, peak-to-peak,
# amplitude, mean and RMS, each against numpy on the :CURVe? record and against
# the simulated board's sine, with the units of its type and no measurement event
# in the queue; no task stops, no assertion fails.
# Usage: meas_factory_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas_factory

sessionBoot
/usr/bin/python3 "$(dirname "$0")/meas_factory_client.py" "$MVL_GPIB_PORT" >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "the factory measurements of channel 1 are wrong"; }
noTaskStopped "after the measurements"
sessionEnd
echo "factory measurement system test passed: $(cat "$work/compare.out")"
