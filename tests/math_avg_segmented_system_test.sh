#!/usr/bin/env bash
# AVG and MAX of channel 1 over a segmented acquisition of five frames on the
# booted instrument, set up by a remote user: segmented mode on with five
# frames, math 1 = "AVG(CH1)" with an average count of 4, math 2 = "MAX(CH1)",
# both on. The client reads every frame on its own: after a single sequence
# each frame of both maths is that frame of channel 1 (a start clears every
# frame's accumulation); acquiring continuously, no frame's maximum falls;
# stopped, every frame of channel 1 lies under its maximum and the mean is no
# copy of it; no assertion fails.
# Usage: math_avg_segmented_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork math_avg_segmented

sessionBoot
sessionRun define w:':HEADer OFF' w:':HORizontal:TREVanish:STATE ON;:HORizontal:TREVanish:COUNt 5' \
  w:':MATH1:DEFine "AVG(CH1)"' w:':MATH1:NUMAVg 4' w:':MATH2:DEFine "MAX(CH1)"' \
  q:':HORizontal:TREVanish:STATE?;:HORizontal:TREVanish:COUNt?' q:':MATH1:DEFine?' q:':MATH1:NUMAVg?' \
  q:':MATH2:DEFine?'
sessionHas define '= 1;5' "segmented acquisition of five frames is not on"
sessionHas define '= "AVG(CH1)"' "math 1's definition did not read back"
sessionHas define "= 4" "math 1's average count did not read back"
sessionHas define '= "MAX(CH1)"' "math 2's definition did not read back"

# Each math autoscales when it starts (mathMgr_calculateVertScaleOffset,
# 0x003BC070, back to DBMSfalse when done); the client starts once both are done.
autoscaled() {
  $sessionClient "$MVL_GPIB_PORT" w:':HEADer OFF' w:':PASSWord MELVOK' "q::PARAMeter:ELEMent? #H3BC070,$1" \
    >"$work/autoscale.out" 2>&1 && grep -qxF "= #H8B0004" "$work/autoscale.out"
}
sessionRun on w:':SELect:MATH1 ON;:SELect:MATH2 ON' q:':SELect:MATH1?' q:':SELect:MATH2?'
for n in 1 2; do
  [ "$(sessionAnswer on "$n")" = 1 ] || fail "math $n is not on"
  waitUntil "math $n did not finish its first autoscale" autoscaled $((n - 1))
done

/usr/bin/python3 "$(dirname "$0")/math_avg_segmented_client.py" "$MVL_GPIB_PORT" 5 >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "AVG or MAX of a segmented channel 1 is wrong"; }
noTaskStopped "after the sequence and the run"
sessionEnd
echo "math AVG/MAX over segments system test passed: $(cat "$work/compare.out")"
