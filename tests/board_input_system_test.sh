#!/usr/bin/env bash
# Boots rtboard with the real start-up script and shows the simulated board following
# the digitizer set-up made from the shell: the decimation factor it samples with
# (half the peak-detect value), the post-trigger samples the firmware's counters span
# (what digPostTrig says it realised), the channel each demultiplexer digitizes after
# a track/hold connection, a step on a channel landing in the demultiplexer the
# connection gives it.
# Usage: board_input_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork board-input-system
out=$work/board.out
startBoard
takeDigitizers

# expect LINE VALUE: LINE answers "value = VALUE ".
expect() {
  ask "$1"
  grep -q "value = $2 " <<<"$answer" || fail "$1 is not $2: $answer"
}

# Sample interval index 13 (D = 100, 40 ns): sampling, then peak detect (200 written).
ask "digAcqMode 15, 0xAC004"
ask "digSampleInterval 15, 13, 0xAC004, 1"
for k in 0 1 2 3; do expect "demuxAcqSimDecimation $k" 100; done
ask "digAcqMode 15, 0xA8004"
ask "digSampleInterval 15, 13, 0xA8004, 1"
expect "demuxAcqSimDecimation 2" 100
ask "digAcqMode 15, 0xAC004"
ask "digSampleInterval 15, 13, 0xAC004, 1"

# 250 samples at 40 ns: 157 units of 64 ns, 251.2 samples rounded up.
ask "digPostTrig 15, 250, 40e-9"
grep -q "value = 252$" <<<"$answer" || fail "the realised post-trigger length: $answer"
expect "demuxAcqSimPostTriggerSamples 0" 252

# Connection 0 (one digitizer per channel): channel 1 on B, 2 on D, 3 on A, 4 on C;
# connection 5 (channels 3 and 4 with address interleave): 3 on A and B, 4 on C and D.
ask "setConnection 15, 0"
channels=""
for k in 0 1 2 3; do ask "demuxAcqSimChannelOf $k"; channels="$channels $(sed -n 's/.*value = \([0-9]*\) .*/\1/p' <<<"$answer")"; done
[ "$channels" = " 2 0 3 1" ] || fail "connection 0 digitizes channels$channels"
ask "setConnection 12, 2"
expect "returnConnectionMode" 5
channels=""
for k in 0 1 2 3; do ask "demuxAcqSimChannelOf $k"; channels="$channels $(sed -n 's/.*value = \([0-9]*\) .*/\1/p' <<<"$answer")"; done
[ "$channels" = " 2 2 3 3" ] || fail "connection 5 digitizes channels$channels"

# Channel 3 a step (10 before the trigger, 200 from it on): a frame triggered at
# sample 100 holds it in demultiplexer A, channel 4's sine in C.
ask "demuxAcqSimSetAutoFrames 0, 2000"
ask "demuxAcqSimSetStep 2, 10, 200"
for f in 0 1 2 3; do ask "demuxAcqSimSetTriggerPoint $f, 100, 0"; done
ask "freezeAcq"
ask "resetTriggerLogic"
expect "demuxAcqSimTrigger" 1
# The board runs on its real clock: the latch holds where the acquisition stopped,
# the back door tells where the trigger is.
ask 'raxDbgRead "DEMUX[DIGA]/AGLSB"'
latched=$(sed -n 's/.*AGLSB: {\([0-9]*\) .*/\1/p' <<<"$answer")
ask "demuxAcqSimTriggerAddress 0"
trig=$(sed -n 's/.*value = \([0-9]*\) .*/\1/p' <<<"$answer")
[ -n "$latched" ] && [ "$latched" != "$trig" ] || fail "the latch holds the trigger sample $trig, not the stop" 
ask 'raxDbgRead "DEMUX[DIGA]/AGSTARTLSB"'
gate=$(sed -n 's/.*AGSTARTLSB: {\([0-9]*\) .*/\1/p' <<<"$answer")
[ -n "$trig" ] && [ -n "$gate" ] || fail "no trigger or gate address"
[ "$trig" -eq $((gate * 32 + 100)) ] || fail "trigger at $trig in the frame at block $gate"
# Codes stored with their top bit inverted: 200 as 0x48, 10 as 0x8A.
expect "demuxAcqSimPeek 0, $trig" 18504          # 200, 200
expect "demuxAcqSimPeek 0, $((trig - 2))" 35466  # 10, 10
expect "demuxAcqSimPeek 1, $trig" 18504          # B takes channel 3 too
ask "demuxAcqSimPeek 2, $trig"
grep -q "value = 18504 " <<<"$answer" && fail "channel 4's demultiplexer holds the step"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "board input system test passed"
