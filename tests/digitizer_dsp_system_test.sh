#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the digitizer DSPs and the
# trigger logic's acquisition strobes from the shell: an R1 register broadcast to all
# DSPs reads back from demux D, the acquisition engine's program image lands at address
# 0 of demux B's memory, a started program is waited for until the DSPs are idle, and
# the fast-acquisition start leaves its enable on and the acquisition released.
# Usage: digitizer_dsp_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork digitizer-dsp-system
out=$work/board.out
startBoard
# The booted instrument acquires on its own: let the one-splat cycle under way end and
# leave the engine with nothing to run (the per-frame engine was never prepared), so
# that only this test drives the DSPs and the strobes.
takeDigitizers

ask "dspR1Set 15, 22, 0x123456"
ask "dspR1Get 8, 22"
grep -q "value = 1193046 = 0x123456" <<<"$answer" || fail "R1 22 of demux D: $answer"
ask "dspSync 15"
ask "dspR1Get 8, 22"
grep -q "value = 1193046 = 0x123456" <<<"$answer" || fail "R1 22 of demux D after a sync: $answer"
ask "dspLoadNamedProgToAcqMem 2, 10"
ask "dspReadShort 2, 0"
grep -q "value = -10832 " <<<"$answer" || fail "the image mark 0xD5B0: $answer"
ask "dspReadShort 2, 2"
grep -q "value = 10 " <<<"$answer" || fail "the program number: $answer"
ask "dspCommand 15, 0x500"
ask "wait4DSPsToFinish 15"
grep -q "value = 0 " <<<"$answer" || fail "the DSPs did not finish: $answer"
ask "freezeAcq"
ask 'raxDbgRead "GTL/ACQINIT"'
grep -qF "GTL/ACQINIT: {1 = 0x1 = HI}" <<<"$answer" || fail "ACQINIT after the freeze: $answer"
ask "startHastlume"
ask 'raxDbgRead "GTL/HASTLUMEEN"'
grep -qF "GTL/HASTLUMEEN: {1 = 0x1 = ENABLE}" <<<"$answer" || fail "the fast-acquisition enable is off: $answer"
ask 'raxDbgRead "GTL/ACQINIT"'
grep -qF "GTL/ACQINIT: {0 = 0x0 = LO}" <<<"$answer" || fail "ACQINIT after the start: $answer"
ask "gtlIIcompOn"
ask 'raxDbgRead "GTL/CC_ON"'
grep -qF "GTL/CC_ON: {1 = 0x1 = ON}" <<<"$answer" || fail "the compensation engine is off: $answer"

endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
