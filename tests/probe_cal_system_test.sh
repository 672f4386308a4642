#!/usr/bin/env bash
# Probe calibration on the booted instrument: a probe with a 2 % gain error and an
# output imbalance is hooked onto the compensation output of channel 1 (the
# simulated probe's back door); signalPathMgr_probeCalCmd[0] := START through a
# client queue of "tmgr" runs "ProbeCal", which finds the probe's termination, ends
# with the channel's status CALpass, the command back at DONE, the calibration file
# on the boot disk and the measured gain and imbalance logged. The instrument counts as compensated: its internal status is
# set to CALpass first (the compensation itself is system_spc's).
# Usage: probe_cal_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork probe-cal-system
out=$work/board.out

status="dbmsShowParam 0x013DC070"     # signalPathMgr_probeCalStatus
command="dbmsShowParam 0x013D4070"    # signalPathMgr_probeCalCmd
pass=0x00034004 start=0x002B4004

startBoard
waitUntil "no power-up transaction" answerMatches "tmgrPowerupComplete" "value = 1 "
# The calibration works on the probe the monitor identified and on the tables it
# built for it (without them the request ends at once). The first pass after the
# boot only asks for each port's code; a later pass identifies the bare input (code
# 15) and rebuilds its tables. Idle, the monitor has finished that rebuild.
probeIdentified() {
  ask "showProbeMonitor"
  grep -qE '^Ch1 code 15 .* rebuilds [1-9][0-9]* ' <<<"$answer" && grep -q "passes [1-9][0-9]*, idle" <<<"$answer"
}
waitUntil "the probe monitor did not identify channel 1's probe" probeIdentified

# The probe: 1.02 times its nominal gain, 10 mV of output imbalance, no offset DAC,
# a high-impedance probe.
ask "probeCompSimHook 0, 1.02, 0.01, 0.0, 1.7, 0"
ask "probeCompSimHooked 0"
case "$answer" in *"value = 1 "*) ;; *) fail "the simulated probe is not hooked: $answer" ;; esac
# Debug switch 2 (calibration constants) logs the results with their numbers.
ask "spcDbgControl 2, 0xF, 0xFFFFFFFF"

openClientQueue
cat >&3 <<INPUT
passValue = $pass
passBytes = calloc 1, 4
memcpy passBytes, &passValue, 4
startValue = $start
startBytes = calloc 1, 4
memcpy startBytes, &startValue, 4
INPUT
sendSet 0x00074070 -1 4 passBytes      # calMgr_internalCalStatus := CALpass
sendSet 0x013D4070 0 4 startBytes      # signalPathMgr_probeCalCmd[0] := START

# On a busy host the shell may answer only after the calibration has ended: it
# counts as started once it is underway or has logged its termination check, and
# its task must be listed unless it is over by the time the list is taken.
calStarted() { answerMatches "calIsUnderway" "value = 1 " || printed "Probe wants "; }
waitUntil "the probe calibration did not start" calStarted
calListedOrOver() {
  answerMatches "i" "ProbeCal" && return 0
  answerMatches "calIsUnderway" "value = 0 " && printed "Probe wants "
}
waitUntil "no \"ProbeCal\" in the task list" calListedOrOver
# The calibration acquires a few hundred times: up to four minutes on a busy machine.
started=$SECONDS
until answerMatches "calIsUnderway" "value = 0 "; do
  ownAlive $pid || fail "rtboard ended during the probe calibration"
  [ $((SECONDS - started)) -lt 240 ] || fail "the probe calibration did not end within 240 s"
  pause 0.2
done
printed "Setting probe gain = " || fail "the probe calibration never set a gain"
# The bare input declares no termination: the check finds the high-impedance probe.
printed "Probe wants 1Megohm termination." || fail "the termination check did not find the 1 MOhm probe"
waitFor "$command" "0x000b8004" "signalPathMgr_probeCalCmd is not DONE again"
waitFor "$status" "$pass" "signalPathMgr_probeCalStatus shows no CALpass"

gain=$(grep -o "Setting probe gain = [0-9.e+-]*" "$out" | tail -1 | awk '{print $5}')
awk -v g="$gain" 'BEGIN { exit !(g > 1.01 && g < 1.03) }' || fail "the calibrated gain $gain is not the probe's 1.02"
imbalance=$(grep -o "Setting probe imbalance = [0-9.e+-]*" "$out" | tail -1 | awk '{print $5}')
awk -v i="$imbalance" 'BEGIN { exit !(i > 0.008 && i < 0.012) }' || fail "the calibrated imbalance $imbalance is not the probe's 0.01"

# The file of port 1, named after what is plugged there, on the boot disk.
files=$(find "$work/data/c_vxboot/calCons/probe1" -name '*.cal' 2>/dev/null)
[ -n "$files" ] || { find "$work/data" | head -40; fail "no probe calibration file on the boot disk"; }
echo "calibration file: $files"

# Found again on its next attach: unplugged, then plugged again, the 1X probe's
# stored calibration is offered (its disposition asks whether to use it).
disposition="dbmsShowParam 0x013D8070"   # signalPathMgr_probeCalDisposition
firstElement() { ask "$1"; awk '/\[0\]/ { getline; print $3; exit }' <<<"$answer"; }
firstIs() { [ "$(firstElement "$1")" = "$2" ]; }
firstIs "$disposition" 0x00b04004 || fail "channel 1's disposition is not PROBEidle after the calibration"
ask "acqprocSimPlugCode 0, 51"
waitUntil "the unplugged probe was not seen" firstIs "$status" 0x00030004
# The question waits for the user interface: it sends the first GMT time.
printf '%s\n' "g = 1797379200" "gv = calloc 1, 4" "memcpy gv, &g, 4" >&3
sendSet 0x01270054 -1 4 gv   # realDateTime_currentGMTtime
ask "acqprocSimPlugCode 0, 15"
waitUntil "the replugged probe's calibration was not found again" firstIs "$disposition" 0x00afc004

endBoard

grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "probe calibration system test passed"
