#!/usr/bin/env bash
# AVG, MAX, MIN and FILTER of channel 1 on the booted instrument, set up by a
# remote user through the math commands from the factory set-up: math 1 =
# "AVG(CH1)" with an average count of 4, math 2 = "MAX(CH1)", math 3 =
# "FILTER(CH1)" (its rise time set by the client), math 4 = "MIN(CH1)", all on.
# A start of the acquisition clears accumulations: after each of three single
# sequences the client checks every point of math 1, 2 and 4 against that
# sequence's channel 1 and math 3 against the double boxcar it computes from
# it; acquiring continuously, the maximum only grows and the minimum only falls
# at every point; no assertion fails.
# Usage: math_avg_max_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork math_avg_max

sessionBoot
sessionRun define w:':HEADer OFF' \
  w:':MATH1:DEFine "AVG(CH1)"' w:':MATH1:NUMAVg 4' w:':MATH2:DEFine "MAX(CH1)"' w:':MATH3:DEFine "FILTER(CH1)"' \
  w:':MATH4:DEFine "MIN(CH1)"' \
  q:':MATH1:DEFine?' q:':MATH1:NUMAVg?' q:':MATH2:DEFine?' q:':MATH3:DEFine?' q:':MATH4:DEFine?'
sessionHas define '= "AVG(CH1)"' "math 1's definition did not read back"
sessionHas define "= 4" "math 1's average count did not read back"
sessionHas define '= "MAX(CH1)"' "math 2's definition did not read back"
sessionHas define '= "FILTER(CH1)"' "math 3's definition did not read back"
sessionHas define '= "MIN(CH1)"' "math 4's definition did not read back"

# All four on at once: each autoscales when it starts, the four measuring
# together (mathMgr_calculateVertScaleOffset, 0x003BC070, back to DBMSfalse
# when done); the client starts once every one is done.
autoscaled() {
  $sessionClient "$MVL_GPIB_PORT" w:':HEADer OFF' w:':PASSWord MELVOK' "q::PARAMeter:ELEMent? #H3BC070,$1" \
    >"$work/autoscale.out" 2>&1 && grep -qxF "= #H8B0004" "$work/autoscale.out"
}
sessionRun on w:':SELect:MATH1 ON;:SELect:MATH2 ON;:SELect:MATH3 ON;:SELect:MATH4 ON' \
  q:':SELect:MATH1?' q:':SELect:MATH2?' q:':SELect:MATH3?' q:':SELect:MATH4?'
for n in 1 2 3 4; do
  [ "$(sessionAnswer on "$n")" = 1 ] || fail "math $n is not on"
  waitUntil "math $n did not finish its first autoscale" autoscaled $((n - 1))
done

/usr/bin/python3 "$(dirname "$0")/math_avg_max_client.py" "$MVL_GPIB_PORT" 9 >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "AVG, MAX, MIN or FILTER of channel 1 is wrong"; }
noTaskStopped "after the sequences and the run"
sessionEnd
echo "math AVG/MAX/MIN/FILTER system test passed: $(cat "$work/compare.out")"
