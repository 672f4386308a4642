#!/usr/bin/env bash
# Boots rtboard with the real start-up script and follows display settings from the
# shell into the display block's receivers: a set through a client queue of "tmgr"
# travels through the display map layer to the net manager, whose received
# global-modes record takes the new word and whose transaction identifier becomes
# that of the set's transmission (non-zero, new for each set). Without a mask the
# mask display answers -1.
# Usage: dsy_receivers_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-receivers
out=$work/boot.out

# dsyMgr_trigTState 0x0048C070 (OFF 0x264004, ON 0x268004): the first word of the
# global-modes record (item 0x100001).
trigT="isdbGetParam 0x0048C070, -1, -1, 0"
received="memcpy &word, DsyModesRTLPtr, 4"
# receivedWordIs VALUE: the received record's first word, read now, is VALUE (decimal).
receivedWordIs() {
  ask "$received"
  ask "word"
  grep -qE "value = $1( |$)" <<<"$answer"
}

startBoard
openClientQueue
cat >&3 <<INPUT
word = 0
off = 0x264004
on = 0x268004
v1 = calloc 1, 8
memcpy v1, &off, 4
v2 = calloc 1, 8
memcpy v2, &on, 4
INPUT
# The power-up run reaches the display executor first.
waitFor "dsySyncingDoneCount" "value = [1-9]" "the power-up run did not reach the display executor"
ask "getDsyTransactionId"
first=$(sed -n 's/^value = \([0-9]*\).*/\1/p' <<<"$answer" | head -1)
[ -n "$first" ] || fail "no transaction identifier in: $answer"

sendSet 0x0048C070 -1 4 v1
waitFor "$trigT" "index = -1, value = 0x264004$" "dsyMgr_trigTState did not become OFF"
waitUntil "the received global-modes record did not take OFF" receivedWordIs 2506756
ask "getDsyTransactionId"
second=$(sed -n 's/^value = \([0-9]*\).*/\1/p' <<<"$answer" | head -1)
[ -n "$second" ] && [ "$second" != 0 ] || fail "the display's transaction identifier is 0 after a set: $answer"
[ "$second" != "$first" ] || fail "the set's transmission left the transaction identifier at $first"

sendSet 0x0048C070 -1 4 v2
waitFor "$trigT" "index = -1, value = 0x268004$" "dsyMgr_trigTState did not become ON"
waitUntil "the received global-modes record did not take ON" receivedWordIs 2523140
ask "getDsyTransactionId"
third=$(sed -n 's/^value = \([0-9]*\).*/\1/p' <<<"$answer" | head -1)
[ -n "$third" ] && [ "$third" != 0 ] && [ "$third" != "$second" ] ||
  fail "the second set left the transaction identifier at $second: $answer"

# The mask settings arrived at power-up: the mask display exists and shows no mask
# (OFF is 0x264004); its source is a waveform, not the -1 of no mask display.
answerMatches "dsyMaskDisplayState ptrMask" "^value = $((0x264004)) " || fail "the mask display state: $answer"
answerMatches "dsyMaskSource ptrMask" "^value = [1-9][0-9]* " || fail "the mask display's source: $answer"
# The display net manager is not an executor host for VTI: nothing set one.
answerMatches "dsyGetDsyVtiExecutor" "^value = 0 " || fail "a VTI executor is set: $answer"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "RtlDataList" "$out" && fail "a receiver list complained"
echo "PASS"
