#!/usr/bin/env bash
# AVG of channel 1 with the factory average count: from the factory set-up a
# remote user defines math 1 = "AVG(CH1)", leaves its count alone and turns it
# on; after each single sequence the client finds math 1 equal to that
# sequence's channel 1 at every point.
# Usage: math_avg_factory_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork math_avg_factory

sessionBoot
sessionRun define w:':HEADer OFF' w:':MATH1:DEFine "AVG(CH1)"' w:':SELect:MATH1 ON' \
  q:':MATH1:DEFine?' q:':SELect:MATH1?'
sessionHas define '= "AVG(CH1)"' "math 1's definition did not read back"
[ "$(sessionAnswer define 2)" = 1 ] || fail "math 1 is not on"
# Its first autoscale done (mathMgr_calculateVertScaleOffset, 0x003BC070, back to
# DBMSfalse) before the client starts.
autoscaled() {
  $sessionClient "$MVL_GPIB_PORT" w:':HEADer OFF' w:':PASSWord MELVOK' "q::PARAMeter:ELEMent? #H3BC070,0" \
    >"$work/autoscale.out" 2>&1 && grep -qxF "= #H8B0004" "$work/autoscale.out"
}
waitUntil "math 1 did not finish its first autoscale" autoscaled

/usr/bin/python3 "$(dirname "$0")/math_avg_factory_client.py" "$MVL_GPIB_PORT" >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "AVG of channel 1 with the factory count is wrong"; }
noTaskStopped "after the sequences"
sessionEnd
echo "math AVG factory count system test passed: $(cat "$work/compare.out")"
