#!/usr/bin/env bash
# The immediate measurement's amplitude, peak-to-peak, RMS and mean of channel 1's
# sine on the booted instrument, driven by a remote user through PyVISA: near the
# sine's own values while acquiring, and with acquisitions stopped equal to numpy's
# integrals of the curve that :CURVe? reads (meas_amplitude_client.py); no
# assertion fails and no task stops.
# Usage: meas_amplitude_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas_amplitude

sessionBoot
/usr/bin/python3 "$(dirname "$0")/meas_amplitude_client.py" "$MVL_GPIB_PORT" >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "the immediate amplitude measurements of channel 1 are wrong"; }
noTaskStopped "after the measurements"
sessionEnd
echo "immediate amplitude system test passed: $(cat "$work/compare.out")"
