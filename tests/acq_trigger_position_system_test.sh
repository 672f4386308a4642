#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks what the trigger-position
# side shows on the running instrument: the register layer's devices are
# initialised at boot, the booted timebase has set the interpolator controls, which
# write the slow-ramp DACs from the calibration constants and select the
# calibration entry, and the shared interpolator scaling answers from the shell.
# Usage: acq_trigger_position_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-trigger-position-system
out=$work/boot.out

# 0x006C0004 is ACQrt: the normal calibration set, main interpolator.
startBoard
ask 'raxDbgRead "DAC/TrigLevel[0]"'
# The timebase sets the controls in the acquisition's task once the start-up
# script has run: the constant of set 1 (id 1013, as the boot's power-up phase
# calibration left it) over the power-on ramp (0x640).
waitFor "topScriptComplete" "value = 1 " "the start-up script did not complete"
printf '%s\n' "ramp = calloc 1, 8" "cc_query ramp, 1013" "rampValue = 0" "memcpy &rampValue, ramp, 2" >&3
ask "rampValue"
ramp=$(sed -n 's/.*value = \([0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$ramp" ] && [ "$ramp" -ne $((0x640)) ] || fail "no slow-ramp constant for set 1: $answer"
rampText=$(printf '{%d = 0x%x}' "$ramp" "$ramp")
waitFor 'raxDbgRead "DAC/TISlowRamp[1]"' "\\$rampText" "the booted timebase did not set the slow ramp $rampText"
echo tiCalVals >&3
# Stopped, as a user stops it: no set-up pass of an acquisition writes the ramp
# between the shell's write and its reads, and no transfer is under way when the
# transfer mode is asked.
stopAcquisitions
cat >&3 <<'INPUT'
raxDbgSetDac "TISlowRamp[1]", 0.5, 0
raxDbgRead "DAC/TISlowRamp[1]"
setTIcontrols 0x006C0004, 1
raxDbgRead "DAC/TISlowRamp[1]"
tiCalVals
cc_acqTICons
calcTIscaleFactor 800.0, 800.0
fudgeTImin
fudgeTImax
btlHack
acqDmaMode
acqDmafPtr
use_acq_engine
acqEngDemuxControllingAcquisitions
framesInEachDemux 10
INPUT
ask "framesInEachDemux 10"
endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -qF -- "-> raxInitializeDevices 0" "$out" || fail "the start-up script did not initialise the devices"

answered 'raxDbgRead "DAC/TrigLevel[0]"' "{2047 = 0x7ff}"   # the trigger supervisor's mid-scale
# A value put on the ramp from the shell is then overwritten by setTIcontrols (the
# last two reads; the booted set-up was waited for above, with an entry selected).
ramps=$(grep -F "DAC/TISlowRamp[1]: {" "$out" | tail -n 2)
echo "$ramps" | sed -n 1p | grep -qF "$rampText" && fail "the slow ramp did not take the shell's value"
echo "$ramps" | sed -n 2p | grep -qF "$rampText" || fail "setTIcontrols did not write the slow ramp"
answers tiCalVals | sed -n 1p | grep -q "value = 0 " && fail "no entry selected at boot"
# Entry (0, 1) lies one entry (48 bytes) past the start of the table.
base=$(answers cc_acqTICons | sed -n 's/^cc_acqTICons = \(0x[0-9a-f]*\):.*/\1/p')
[ -n "$base" ] || fail "no address of cc_acqTICons"
selected=$(answers tiCalVals | sed -n 2p | sed -n 's/.*= \(0x[0-9a-f]*\)$/\1/p')
[ $((selected)) -eq $((base + 48)) ] || fail "tiCalVals $selected is not entry (0, 1) of $base"
answered "calcTIscaleFactor 800.0, 800.0" "value = 32767"
answered fudgeTImin "value = 1"
answered fudgeTImax "value = -1.5"
answered btlHack "value = 20 "
# The digitizer's set-up made the transfer lock and both bounce buffers; with the
# acquisitions stopped no transfer is open, so the mode is inactive.
grep -qF -- "-> digitizerSetup" "$out" || fail "the start-up script did not set up the digitizer"
answered acqDmaMode "value = 0 "
answers acqDmafPtr | grep -q "value = 0 " && fail "no bounce buffer after the digitizer set-up"
# The engine's parameters: one-splat engine; the booted timebase's set-up hands
# control to demux B, the one its track/hold connection digitizes with; no dealing.
grep -qF -- "-> acqEngInit" "$out" || fail "the start-up script did not initialise the engine's parameters"
answered use_acq_engine "value = 2 "
answered acqEngDemuxControllingAcquisitions "value = 2 "
answered "framesInEachDemux 10" "value = 10 "
echo "acquisition trigger position system test passed"
