#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the mask test set-up on
# its way to the display block: two reported changes of the count reset, sent
# through a client queue of "tmgr", each give the mask test engine a new reset
# stamp (after the one of the power-up run), and the mask editor's window setting
# commits and maps without a failed assertion.
# Then the first mask tests, as a controller drives them through PyVISA
# (mask_test_client.py) with the shell beside it: channel 1's record saved into
# REF1 and counted against one segment over the whole screen gives as many hits as
# REF1 has samples with a value on the screen, each save counted from zero; a test
# of 20 waveforms on channel 1 against that segment fails at every acquisition and
# ends FAILED with acquisitions stopped; against a segment a division above channel
# 1's highest sample it ends PASSED with no failure and no hit.
# Usage: mask_test_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mask-test-system
gpibPort


# mask_proxyCountReset 0x01B0C0F0 (START 0x2B4004, DONE 0xB8004), extAppMgr_UIctrlWin
# 0x01B44070 (EXTAPPcrisvelt 0x11B4004, EXTAPPnone 0x11B8004).
resets="maskTestStampResets"
syncs="dsySyncingDoneCount"
window="isdbGetParam 0x01B44070, -1, -1, 0"

# synced N: the display executor has finished N deliveries, asked afresh.
synced() {
  ask "$syncs"
  n=$(sed -nE 's/.*value = ([0-9]+) .*/\1/p' <<<"$answer" | tail -1)
  [ -n "$n" ] && [ "$n" -ge "$1" ]
}
# await_syncs N: waits until the display executor has finished N deliveries.
await_syncs() { waitUntil "the display executor did not see $1 deliveries" synced "$1"; }

sessionBoot
openClientQueue
cat >&3 <<INPUT
start = 0x2B4004
done = 0xB8004
crisvelt = 0x11B4004
none = 0x11B8004
v1 = calloc 1, 8
memcpy v1, &start, 4
v2 = calloc 1, 8
memcpy v2, &done, 4
v3 = calloc 1, 8
memcpy v3, &crisvelt, 4
v4 = calloc 1, 8
memcpy v4, &none, 4
INPUT
# The power-up run, then each set, reach the display executor (which also takes the
# boot's own later deliveries, so the stamps are counted, not the deliveries).
await_syncs 1
waitFor "$resets" "value = 1 " "the power-up run gave no reset stamp"
sendSet 0x01B0C0F0 -1 4 v1
waitFor "$resets" "value = 2 " "the first count reset gave no new stamp"
sendSet 0x01B0C0F0 -1 4 v2
waitFor "$resets" "value = 3 " "the second count reset gave no new stamp"
sendSet 0x01B44070 -1 4 v3
answerMatches "$window" "index = -1, value = 0x11b4004$" || fail "extAppMgr_UIctrlWin is not the lower-right editor: $answer"
answerMatches "$resets" "value = 3 " || fail "the mask test engine took a reset stamp more: $answer"
# The editor closed again: hits are highlighted (and so counted) only without it.
sendSet 0x01B44070 -1 4 v4
answerMatches "$window" "index = -1, value = 0x11b8004$" || fail "the editor window did not close: $answer"

# runClient NAME STEP...: mask_test_client.py's STEP, its output in $work/NAME.out;
# a failure also says what the display held then (a template pixel in the middle of
# the screen, whether the template is shown, unhung waits, the interrupt counts).
runClient() {
  local name=$1 state="" line
  shift
  /usr/bin/python3 "$(dirname "$0")/mask_test_client.py" "$MVL_GPIB_PORT" "$@" >"$work/$name.out" 2>&1 && return
  for line in "dsySimPixelAt 3, 250, 200" "sDisplayTempl0" "dsyWaitForHWUnHang" "dsyWaitForHWEarly" "dsyWaitForHWEarlyBusy" "dsyDumpIntrStats"; do
    ask "$line"
    state+=$'\n'"$line: $answer"
  done
  fail "$(cat "$work/$name.out")$state"
}
# result NAME KEY: the value the client printed as "KEY VALUE".
result() { sed -n "s/^$2 //p" "$work/$1.out"; }

runClient whole whole
[ "$(result whole hits)" -gt 0 ] || fail "no sample of REF1 counted: $(cat "$work/whole.out")"
answerMatches "sDisplayTempl0" "value = 1 " || fail "the whole-screen segment is not in its template: $answer"

runClient failing test FAILED
[ "$(result failing waveforms)" = 20 ] || fail "the failed test: $(cat "$work/failing.out")"
# Every acquisition added hits.
[ "$(result failing failures)" = 20 ] || fail "the failed test: $(cat "$work/failing.out")"
[ "$(result failing violations)" = 1 ] || fail "the failed test: $(cat "$work/failing.out")"
[ "$(result failing tests)" = 1 ] || fail "the failed test: $(cat "$work/failing.out")"

# The same test against a segment above the signal: no acquisition adds hits.
runClient above above
runClient passing test PASSED
[ "$(result passing waveforms)" = 20 ] || fail "the passed test: $(cat "$work/passing.out")"
[ "$(result passing failures)" = 0 ] || fail "the passed test: $(cat "$work/passing.out")"
[ "$(result passing hits)" = 0 ] || fail "the passed test: $(cat "$work/passing.out")"

ask "maskTest_printWfmAcqCnt 0"
waitPrinted "AcqCounter == 0x" "maskTest_printWfmAcqCnt printed nothing"
noTaskStopped "after the mask tests"
sessionEnd
grep -q "^error:" "$out" && fail "an error line"
echo "PASS"
