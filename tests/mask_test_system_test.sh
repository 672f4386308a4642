#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the mask test set-up on
# its way to the display block: two reported changes of the count reset, sent
# through a client queue of "tmgr", each give the mask test engine a new reset
# stamp (after the one of the power-up run), and the mask editor's window setting
# commits and maps without a failed assertion.
# Usage: mask_test_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork mask-test-system
out=$work/boot.out


# mask_proxyCountReset 0x01B0C0F0 (START 0x2B4004, DONE 0xB8004), extAppMgr_UIctrlWin
# 0x01B44070 (EXTAPPcrisvelt 0x11B4004).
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

startBoard
openClientQueue
cat >&3 <<INPUT
start = 0x2B4004
done = 0xB8004
crisvelt = 0x11B4004
v1 = calloc 1, 8
memcpy v1, &start, 4
v2 = calloc 1, 8
memcpy v2, &done, 4
v3 = calloc 1, 8
memcpy v3, &crisvelt, 4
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
echo "$resets" >&3
echo "i" >&3
endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
after "i" | grep -E "^tmgr " | grep -q SUSPEND && fail "tmgr is suspended"
after "$resets" | grep -q "value = 3 " || fail "the mask test engine took a reset stamp more"
echo "PASS"
