#!/usr/bin/env bash
# The first compiled math waveform on the booted instrument, driven by a remote
# user through PyVISA from the factory set-up (sample mode, real-time, channel 1
# on): math 1's definition "CH1*2" written through the service group, math 1 on,
# one single sequence; the task list shows "aMathExecutor", and math 1's record is
# twice channel 1's at every point, both in volts from their own preambles. Math
# 1's acquisition counter stays while acquisitions are stopped, though math 1
# runs again, and follows each acquisition after RUN; no assertion fails.
# Usage: math_waveform_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork math_waveform

sessionBoot
# mathWfmMgr_exprMath (0x01658068), element 0: math 1's definition.
sessionRun define w:':HEADer OFF' w:':PASSWord MELVOK' w:':PARAMeter:ELEMent #H1658068,0,"CH1*2"' \
  q:':PARAMeter:ELEMent? #H1658068,0' w:':SELect:MATH1 ON' q:':SELect:MATH1?'
grep -q 'CH1\*2' "$work/define.out" || { cat "$work/define.out"; fail "math 1's definition did not read back"; }
sessionHas define "= 1" "math 1 is not on"
waitFor 'taskNameToId "aMathExecutor"' "^value = [0-9]" "no math executor once math 1 was switched on"

/usr/bin/python3 "$(dirname "$0")/math_waveform_client.py" "$MVL_GPIB_PORT" >"$work/compare.out" 2>&1 ||
  { cat "$work/compare.out"; fail "math 1 is not twice channel 1"; }

# The target's acquisition counter: with acquisitions stopped, executions that a
# channel 1 position change brings leave it as it was; after RUN it moves on with
# each new acquisition of channel 1.
shellValue() { ask "$1"; sed -n 's/^value = \(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$answer" | tail -n 1; }
executionsAbove() { [ "$(shellValue mathExecutionCount)" -gt "$1" ]; }
counterStopped=$(shellValue "mathAcqCounter 0")
[ "$counterStopped" -ge 0 ] || fail "math 1 has no acquisition counter after the sequence"
executions=$(shellValue mathExecutionCount)
sessionRun position w:':CH1:POSition 0.5' q:'*OPC?'
waitUntil "math 1 did not run again after channel 1's position changed" executionsAbove "$executions"
[ "$(shellValue "mathAcqCounter 0")" = "$counterStopped" ] ||
  fail "math 1's acquisition counter moved with acquisitions stopped: $counterStopped, now $(shellValue "mathAcqCounter 0")"
# Both counters are the low 31 bits of sequence tags, which wrap: compared unequal.
channelMovedFrom() { local c; c=$(shellValue "acqRecordCounter 0"); [ -n "$c" ] && [ "$c" != "$1" ]; }
mathMovedFrom() { local c; c=$(shellValue "mathAcqCounter 0"); [ -n "$c" ] && [ "$c" != "$1" ]; }
sessionRun run w:':ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN' q:'*OPC?'
mathCounter=$counterStopped
for round in 1 2 3; do
  channel=$(shellValue "acqRecordCounter 0")
  waitUntil "channel 1 acquired nothing in round $round" channelMovedFrom "$channel"
  waitUntil "math 1's acquisition counter did not follow acquisition $round" mathMovedFrom "$mathCounter"
  mathCounter=$(shellValue "mathAcqCounter 0")
done
sessionRun stop w:':ACQuire:STATE STOP' q:'*OPC?'

ask "i"
grep -qE "^ *aMathExecuto" <<<"$answer" || fail "no aMathExecutor in the task list: $answer"
noTaskStopped "after the math waveform"
sessionEnd
echo "math waveform system test passed: $(cat "$work/compare.out")"
