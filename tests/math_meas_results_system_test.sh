#!/usr/bin/env bash
# Measurement results and math autoscale on the booted instrument, driven by a
# remote user through PyVISA from the factory set-up (channel 1 on, the simulated
# test signal): measurement 1 = peak-to-peak of CH1 and on, math 1 = "CH1*2"
# and on, and through the service group math 1's autoscale request; after one
# single sequence the client compares :MEASUrement:MEAS1:VALue? with max - min
# of CH1's curve and :MATH1:SCAle? with (max - min) / 6 of math 1's curve, and
# the request reads DBMSfalse again; no assertion fails.
# Usage: math_meas_results_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork math_meas_results

sessionBoot
# mathMgr_calculateVertScaleOffset (0x003BC070) element 0 = DBMStrue.
sessionRun define w:':HEADer OFF' w:':PASSWord MELVOK' \
  w:':MEASUrement:MEAS1:TYPe PK2Pk' w:':MEASUrement:MEAS1:SOUrce1 CH1' w:':MEASUrement:MEAS1:STATE ON' \
  q:':MEASUrement:MEAS1:TYPe?' q:':MEASUrement:MEAS1:STATE?' \
  w:':MATH1:DEFine "CH1*2"' w:':SELect:MATH1 ON' q:':MATH1:DEFine?' \
  w:':PARAMeter:ELEMent #H3BC070,0,#H8B4004' q:':PARAMeter:ELEMent? #H3BC070,0'
sessionHas define "= PK2PK" "measurement 1's type did not read back"
sessionHas define '= "CH1*2"' "math 1's definition did not read back"
sessionHas define "= #H8B4004" "the autoscale request did not read back"

/usr/bin/python3 "$(dirname "$0")/math_meas_results_client.py" "$MVL_GPIB_PORT" >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "measurement 1 or math 1's autoscale is wrong"; }
noTaskStopped "after the measurement"
sessionEnd
echo "measurement results system test passed: $(cat "$work/compare.out")"
