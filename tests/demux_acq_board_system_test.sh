#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the simulated board's
# demultiplexers from the shell: a word poked into acquisition memory is what the DSP
# reads back through its port, an R1 register keeps its 24-bit value, and a frame
# armed by the trigger logic's reset completes on request and is counted, and the
# back door's pattern, time-stamp counter and auto trigger are what that frame latched;
# seeded random trigger phases repeat with their seed.
# Usage: demux_acq_board_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork demux-acq-board-system
out=$work/board.out
startBoard
# The booted instrument acquires on its own: nothing but this test may touch the
# demultiplexers (a setting the boot still delivers would set them up again).
takeDigitizers

ask "demuxAcqSimPoke 1, 0x2000, 0x1234"
ask "demuxAcqSimPeek 1, 0x2000"
grep -q "value = 4660 " <<<"$answer" || fail "the poked word: $answer"
ask "dspReadShort 2, 0x2000"
grep -q "value = 4660 " <<<"$answer" || fail "the word through the DSP port: $answer"
# R1 entry 21 through the pointer register 0x1F: written at P1, read at P2.
for word in 0x1F00 0x1515 0x2412 0x3456 0x1F00 21 0xA400; do ask "toPd 2, $word"; done
ask 'raxDbgRead "DEMUX[DIGB]/DSPPD"'
grep -qF "0x12}" <<<"$answer" || fail "the R1 value's high part: $answer"
ask 'raxDbgRead "DEMUX[DIGB]/DSPPD"'
grep -qF "0x3456}" <<<"$answer" || fail "the R1 value's low part: $answer"

framesNow() { ask "demuxAcqSimFramesAcquired"; frames=$(sed -n 's/.*value = \([0-9]*\) .*/\1/p' <<<"$answer"); }
ask "demuxAcqSimSetAutoFrames 0, 2000"
ask "freezeAcq"
framesNow
before=$frames
ask "resetTriggerLogic"
ask "demuxAcqSimTrigger"
grep -q "value = 1 " <<<"$answer" || fail "no frame armed by the reset: $answer"
ask "demuxAcqSimTrigger"
grep -q "value = 0 " <<<"$answer" || fail "a second frame without arming: $answer"
framesNow
[ -n "$before" ] && [ -n "$frames" ] || fail "no frame counts"
[ $((frames - before)) -eq 1 ] || fail "frames $before then $frames"

# The back door's frame set-up: a pattern (sample t after the trigger is
# 16 + t), the trigger at sample 100, the frame's time-stamp counter, an auto trigger.
# The pattern goes on the channel demultiplexer B digitizes (the connection the
# booted timebase chose).
ask "demuxAcqSimChannelOf 1"
channelB=$(sed -n 's/.*value = \([0-9]*\) .*/\1/p' <<<"$answer")
[ -n "$channelB" ] || fail "no channel of demultiplexer B: $answer"
ask "demuxAcqSimSetPattern $channelB, 16, 1, 0"
for f in 0 1 2 3; do ask "demuxAcqSimSetFrameTimeStamp $f, 0x123456789abc"; done
for f in 0 1 2 3; do ask "demuxAcqSimSetTriggerPoint $f, 100, 400"; done
ask "demuxAcqSimSetAutoTriggeredCycles 1"
ask "freezeAcq"
ask "resetTriggerLogic"
ask "demuxAcqSimTrigger"
grep -q "value = 1 " <<<"$answer" || fail "no frame for the pattern: $answer"
ask 'raxDbgRead "DEMUX[DIGB]/AGSTARTLSB"'
gate=$(sed -n 's/.*AGSTARTLSB: {\([0-9]*\) .*/\1/p' <<<"$answer")
# The board runs on its real clock: the latch holds where the acquisition stopped,
# the back door tells where the trigger is.
ask 'raxDbgRead "DEMUX[DIGB]/AGLSB"'
latched=$(sed -n 's/.*AGLSB: {\([0-9]*\) .*/\1/p' <<<"$answer")
ask "demuxAcqSimTriggerAddress 1"
trig=$(sed -n 's/.*value = \([0-9]*\) .*/\1/p' <<<"$answer")
[ -n "$latched" ] && [ "$latched" != "$trig" ] || fail "the latch holds the trigger sample $trig, not the stop" 
[ -n "$gate" ] && [ -n "$trig" ] || fail "no gate or trigger address"
[ "$trig" -eq $((gate * 32 + 100)) ] || fail "trigger at $trig in the frame at block $gate"
# Samples 16 and 17 at the trigger, 15 just before it (the low byte of the word before),
# each stored with its top bit inverted: 0x90 0x91 and 0x8E 0x8F.
ask "demuxAcqSimPeek 1, $trig"
grep -q "value = 37009 " <<<"$answer" || fail "the pattern at the trigger: $answer"
ask "demuxAcqSimPeek 1, $((trig - 2))"
grep -q "value = 36495 " <<<"$answer" || fail "the pattern before the trigger: $answer"
ask 'raxDbgRead "DEMUX[DIGB]/TIMESTAMP"'
for w in "\[0\]: {39612 " "\[1\]: {22136 " "\[2\]: {4660 "; do
  grep -q "TIMESTAMP$w" <<<"$answer" || fail "the time stamp, least significant word first: $answer"
done
ask "readAutoTrigFlag"
grep -q "value = 1 " <<<"$answer" || fail "the auto trigger of an auto-triggered cycle: $answer"

# Seeded random phases: the interpolator counts of three frames, the same again after
# the same seed, others after another seed.
tiCounts() {   # phases := the interpolator counts of three frames triggered now
  phases=""
  for n in 1 2 3; do
    ask "freezeAcq"
    ask "resetTriggerLogic"
    ask "demuxAcqSimTrigger"
    grep -q "value = 1 " <<<"$answer" || fail "no frame for a random phase: $answer"
    ask 'raxDbgRead "GTL/MTICOUNTH"'
    local high=$(sed -n 's/.*MTICOUNTH: {\([0-9]*\) .*/\1/p' <<<"$answer")
    ask 'raxDbgRead "GTL/MTICOUNTL"'
    local low=$(sed -n 's/.*MTICOUNTL: {\([0-9]*\) .*/\1/p' <<<"$answer")
    [ -n "$high" ] && [ -n "$low" ] || fail "no interpolator count: $answer"
    phases="$phases $((high * 256 + low))"
  done
}
ask "demuxAcqSimReset"
ask "demuxAcqSimSetAutoFrames 0, 2000"
ask "demuxAcqSimSetRandomPhases 1, 5"
tiCounts
first=$phases
ask "demuxAcqSimSetRandomPhases 1, 5"
tiCounts
[ "$phases" = "$first" ] || fail "the same seed, other phases: $first then $phases"
ask "demuxAcqSimSetRandomPhases 1, 6"
tiCounts
[ "$phases" != "$first" ] || fail "another seed, the same phases: $phases"

endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
