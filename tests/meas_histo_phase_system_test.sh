#!/usr/bin/env bash
# The histogram and two-source measurements on the booted instrument, driven by a
# remote user through PyVISA (meas_histo_phase_client.py): the histogram's HITs
# against the sum of its :HIStogram:DATa? counts, and PHAse, DELay and GAIn
# between channel 1 and its copy saved in REF1; no assertion fails, no task stops.
# Usage: meas_histo_phase_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas_histo_phase

sessionBoot
/usr/bin/python3 "$(dirname "$0")/meas_histo_phase_client.py" "$MVL_GPIB_PORT" >"$work/client.out" 2>&1 ||
  { cat "$work/client.out"; fail "the histogram or two-source measurements are wrong"; }
noTaskStopped "after the measurements"
sessionEnd
echo "histogram and two-source measurements system test passed: $(cat "$work/client.out")"
