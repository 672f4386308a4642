#!/usr/bin/env bash
# The eye levels of channel 1's pixel map on the booted instrument: with the fast
# raster on (acqMgr_zvhState ON through a client queue) channel 1's slot holds the
# simulated board's 500 x 200 map, which the shell reads for its lowest and
# highest lit rows and its vertical scale. A remote user on the GPIB port
# (PyVISA, meas_eye_levels_client.py) measures it as a pulse: PTOP lies above
# PBASe and both inside the lit rows' span; EXTINCTRATIO, whose base lies more
# than a row below zero, answers no value with event 2229, and EYEHeight, which
# a pulse's pixel map does not offer, no value with event 2225. No assertion
# fails and no task stops.
# Usage: meas_eye_levels_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas-eye-levels
number() { ask "$1"; sed -n 's/.*value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }

sessionBoot
openClientQueue
printf '%s\n' "flag = 0x00268004" "w = calloc 1, 4" "memcpy w, &flag, 4" >&3
sendSet 0x003C8070 1 4 w          # wfmMgr_state element 1: channel 1 on
sendSet 0x01118070 -1 4 w         # acqMgr_zvhState: fast raster on
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = [1-9]" "no fast-raster executor with the fast-raster mode on"
lit() { local n; n=$(number "zvhSlotLitPixels 0"); [ -n "$n" ] && [ "$n" -ge 500 ]; }
waitUntil "channel 1's slot holds no trace" lit

# The input: a pulse of 0.4 V from -0.2 V, 200 samples a period with 20-sample edges, half of it high.
ask "mathmeasDbgPixmapRows 1"
rows=$(grep "^mathmeasDbgPixmapRows: slot 1 rows " <<<"$answer" | tail -n 1)
[ -n "$rows" ] || fail "no lit rows of channel 1's map: $answer"
readPeriodPs
periodPs=$((2 * periodPs))
answerMatches "boardSignal 0, 1, 400, -200, $periodPs, 0, 500, 100, 0" "value = 0 " || fail "boardSignal: $answer"
pulse() {
  ask "mathmeasDbgPixmapRows 1"
  rows=$(grep "^mathmeasDbgPixmapRows: slot 1 rows " <<<"$answer" | tail -n 1)
  /usr/bin/python3 -c 'import sys; w = sys.argv[1].split(); sys.exit(0 if 20 <= int(w[4]) and int(w[5]) <= 179 else 1)' \
    "$rows"
}
waitUntil "channel 1's map never showed the pulse inside the screen: $rows" pulse
# Stopped, the slot keeps one map for the shell and every measurement alike.
sessionRun stop w:':HEADer OFF;:ACQuire:STATE STOP' q:'*OPC?'
stopped() { sessionRun state q:':ACQuire:STATE?'; [[ "$(sessionAnswer state 1)" =~ (^|[[:space:]])0$ ]]; }
waitUntil "the acquisitions did not stop" stopped
ask "taskDelay 30"
waitUntil "channel 1's map went with the stop: $rows" pulse
/usr/bin/python3 "$(dirname "$0")/meas_eye_levels_client.py" "$MVL_GPIB_PORT" "$rows" >"$work/levels.out" 2>&1 ||
  { cat "$work/levels.out"; fail "the eye levels of channel 1's pixel map are wrong"; }
ask "mathmeasDbgPixmapRows 1"
[ "$(grep "^mathmeasDbgPixmapRows: slot 1 rows " <<<"$answer" | tail -n 1)" = "$rows" ] ||
  fail "the stopped map changed during the measurements: $rows, then $answer"
noTaskStopped "after the measurements"
sessionEnd
echo "eye levels system test passed: $(cat "$work/levels.out")"
