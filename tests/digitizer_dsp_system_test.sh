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
out=$work/boot.out

timeout 90 "$rtboard" $(boot) >"$out" 2>&1 <<'INPUT'
dspR1Set 15, 22, 0x123456
dspR1Get 8, 22
dspSync 15
dspR1Get 8, 22
dspLoadNamedProgToAcqMem 2, 10
dspReadShort 2, 0
dspReadShort 2, 2
dspCommand 15, 0x500
wait4DSPsToFinish 15
freezeAcq
raxDbgRead "GTL/ACQINIT"
startHastlume
raxDbgRead "GTL/HASTLUMEEN"
raxDbgRead "GTL/ACQINIT"
gtlIIcompOn
raxDbgRead "GTL/CC_ON"
INPUT
status=$?
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"

[ "$(answers "dspR1Get 8, 22" | tr '\n' ' ')" = "value = 1193046 = 0x123456 value = 1193046 = 0x123456 " ] ||
  fail "R1 22 of demux D, before and after a sync: $(answers "dspR1Get 8, 22" | tr '\n' ' ')"
answered "dspReadShort 2, 0" "value = -10832 "   # the image mark 0xD5B0
answered "dspReadShort 2, 2" "value = 10 "
answered "wait4DSPsToFinish 15" "value = 0 "
[ "$(grep -F "GTL/ACQINIT:" "$out" | tr '\n' ' ')" = "GTL/ACQINIT: {1 = 0x1 = HI}  GTL/ACQINIT: {0 = 0x0 = LO}  " ] ||
  fail "ACQINIT after the freeze, then after the start: $(grep -F "GTL/ACQINIT:" "$out" | tr '\n' ' ')"
printed "GTL/HASTLUMEEN: {1 = 0x1 = ENABLE}" || fail "the fast-acquisition enable is off"
printed "GTL/CC_ON: {1 = 0x1 = ON}" || fail "the compensation engine is off"
echo "PASS"
