#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the simulated board's
# demultiplexers from the shell: a word poked into acquisition memory is what the DSP
# reads back through its port, an R1 register keeps its 24-bit value, and a frame
# armed by the trigger logic's reset completes on request and is counted.
# Usage: demux_acq_board_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork demux-acq-board-system
out=$work/boot.out

timeout 90 "$rtboard" $(boot) >"$out" 2>&1 <<'INPUT'
demuxAcqSimPoke 1, 0x2000, 0x1234
demuxAcqSimPeek 1, 0x2000
dspReadShort 2, 0x2000
toPd 2, 0x0D00
toPd 2, 21
toPd 2, 0x12
toPd 2, 0x3456
toPd 2, 0x0E00
toPd 2, 21
raxDbgRead "DEMUX[DIGB]/DSPPD"
raxDbgRead "DEMUX[DIGB]/DSPPD"
demuxAcqSimSetAutoFrames 0, 2000
freezeAcq
demuxAcqSimFramesAcquired
resetTriggerLogic
demuxAcqSimTrigger
demuxAcqSimTrigger
demuxAcqSimFramesAcquired
INPUT
status=$?
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"

answered "demuxAcqSimPeek 1, 0x2000" "value = 4660 "
answered "dspReadShort 2, 0x2000" "value = 4660 "
dsppd=$(grep -F "DEMUX[DIGB]/DSPPD:" "$out")
echo "$dsppd" | sed -n 1p | grep -qF "0x12}" || fail "the R1 value's high part: $dsppd"
echo "$dsppd" | sed -n 2p | grep -qF "0x3456}" || fail "the R1 value's low part: $dsppd"
before=$(answers demuxAcqSimFramesAcquired | sed -n 1p | sed -n 's/^value = \([0-9]*\) .*/\1/p')
after=$(answers demuxAcqSimFramesAcquired | sed -n 2p | sed -n 's/^value = \([0-9]*\) .*/\1/p')
[ -n "$before" ] && [ -n "$after" ] || fail "no frame counts"
triggers=$(answers demuxAcqSimTrigger | tr '\n' ' ')
[ "$(answers demuxAcqSimTrigger | sed -n 1p | cut -d' ' -f3)" = 1 ] || fail "no frame armed by the reset: $triggers"
[ "$(answers demuxAcqSimTrigger | sed -n 2p | cut -d' ' -f3)" = 0 ] || fail "a second frame without arming: $triggers"
[ $((after - before)) -eq 1 ] || fail "frames $before then $after"
echo "PASS"
