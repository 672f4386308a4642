#!/usr/bin/env bash
# A measurement slot's running statistics and the copy of a standard mask into
# the user mask on the booted instrument, driven by a remote user through
# PyVISA: MEAS1 FREQuency with statistics ALL averages 1 MHz on the simulated
# board's sine, and OC3 copied into the user mask answers its first segment in
# seconds and volts as computed from the standard-mask table and the scales read
# back; no assertion fails.
# Usage: meas_header_mask_edit_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas_header_mask_edit

sessionBoot
/usr/bin/python3 "$(dirname "$0")/meas_header_mask_edit_client.py" "$MVL_GPIB_PORT" \
  "$(dirname "$0")/../firmware/masks/standard_masks.cpp" >"$work/client.out" 2>&1 ||
  { cat "$work/client.out"; fail "the statistics or the copied user mask are wrong"; }
noTaskStopped "after the statistics and the mask copy"
sessionEnd
echo "measurement header and mask edit system test passed: $(cat "$work/client.out")"
