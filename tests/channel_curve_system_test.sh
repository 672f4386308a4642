#!/usr/bin/env bash
# Channel 1's record as a remote user reads it on the booted instrument: single
# sequences read by :WFMPre? and :CURVe? over the GPIB port (channel_curve_client.py),
# turned into volts and seconds with the preamble and compared with the board's
# input by its definition (0.6 V amplitude around 0 V, 1 us period), and its time
# axis against the trigger (channel 1, rising, 0 V): at 200 mV/div and at 1 V/div at
# 10 us/div (a record whose bytes were taken in the wrong code format would wrap at
# the converter's middle code), at 1 us/div, at 2 us/div (where a trigger placed
# outside the record left old points at its end) and at 100 us/div (five points a
# period, a tenth of the 10 us/div row's rate).
# Usage: channel_curve_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork channel-curve
gpibPort

sessionBoot
client="/usr/bin/python3 $(dirname "$0")/channel_curve_client.py"
# VOLTS/DIV and SECONDS/DIV as asked (500 ns/div comes out as 1 us/div, 5000 points).
for setting in "0.2 10E-6" "1.0 10E-6" "0.2 500E-9" "0.2 2E-6" "0.2 100E-6"; do
  $client "$MVL_GPIB_PORT" $setting >"$work/curve.out" 2>&1 ||
    { cat "$work/curve.out"; fail "channel 1's record at $setting"; }
  cat "$work/curve.out"
done
sessionEnd
echo "channel curve system test passed"
