#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the trigger comparators on
# the running instrument: one settings transaction, sent from the shell through a
# client queue of the transaction manager, puts the main edge on channel 3 at 0.1 V;
# the gamma comparator then holds the level DAC of channel 3 at the count of its
# level formula (gain constant x ((level - offset) / volts per division + position)
# + 0.5 of the 12-bit DAC). The comparator's shell commands are published.
# Usage: trigger_comparator_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-comparator
out=$work/board.out

mainEdgeSource=0x00D80070   # trigMgr_mainEdgeSource
uiLevel=0x017100DC          # trigMgr_UImainTriggerLevel (float, volts)
WFMch3=0x00450004
acqGain=0x00C6405C          # signalPathMgr_acqGain (V/div, one a channel)
acqPosition=0x00C6805C      # signalPathMgr_acqPosition (divisions)
offset=0x0054C05C           # signalPathMgr_offset (volts)

# reg NAME: the register's value as raxDbgRead prints it ("{21 = 0x15}" -> 21).
reg() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | head -n 1
}
regIs() { [ "$(reg "$1")" = "$2" ]; }
# channel3 PARAM: the third element of a per-channel float parameter.
channel3() {
  ask "dbmsShowParam $1"
  sed -n 's/^ *value \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | sed -n 3p
}

startBoard
waitFor "getAcqTransactionId" "value = "
# The comparator's shell commands, each with the value it already has.
for command in "setAuxScale 1.0" "setLineOffset 0.0" "writeNoise 0, 0, 390" "updateTrigCal" \
  "toggleTrigDebugLoop" "toggleTrigDebugLoop"; do
  ask "$command"
  grep -q "^value = " <<<"$answer" || fail "the shell did not run $command: $answer"
done
ask "trigDebugLoop"
grep -q "value = 1 " <<<"$answer" || fail "trigDebugLoop is not back at 1: $answer"
ask "trigComparatorDebug"
grep -q "value = 0 " <<<"$answer" || fail "trigComparatorDebug does not start at 0: $answer"

# A known gain constant for gamma's channel 3 (its offsets are 0 from the factory).
ask 'cc_setFloat "CC_TRIGgamma3dcGain", 0.06'
grep -q "^value = 1 " <<<"$answer" || fail "the gain constant was not stored: $answer"

openClientQueue
clientBatches=$((clientBatches + 1))
cat >&3 <<INPUT
source = calloc 1, 4
sourceValue = $WFMch3
memcpy source, &sourceValue, 4
level = calloc 1, 4
levelWord = 0x3DCCCCCD
memcpy level, &levelWord, 4
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $mainEdgeSource, -1, 4, source
tmgrReqMessAddRequest m, $uiLevel, -1, 4, level
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
waitUntil "\"tmgr\" did not complete the edge transaction" clientBatchesComplete
waitFor "dbmsShowParam $mainEdgeSource" "value enumerator 0x00450004" "the main edge is not on channel 3"

gain=$(channel3 $acqGain)
position=$(channel3 $acqPosition)
volts=$(channel3 $offset)
[ -n "$gain" ] && [ -n "$position" ] && [ -n "$volts" ] || fail "channel 3's vertical setting unreadable ($gain, $position, $volts)"
expected=$(awk -v a="$gain" -v p="$position" -v o="$volts" \
  'BEGIN { f = 0.06 * ((0.1 - o) / a + p) + 0.5; if (f < 0) f = 0; if (f > 1) f = 1; printf "%d", f * 4095 }')
near() { local v; v=$(reg "DAC/TrigLevel[1]"); [ -n "$v" ] && [ $((v - expected)) -ge -1 ] && [ $((v - expected)) -le 1 ]; }
waitUntil "gamma's level DAC is $(reg "DAC/TrigLevel[1]"), not the formula's $expected (V/div $gain, position $position, offset $volts)" near

echo "gamma's level DAC $(reg "DAC/TrigLevel[1]"), formula $expected (V/div $gain, position $position, offset $volts)"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
