#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the trigger graph the
# acquisition block builds: one settings transaction from a client queue moves the
# main edge source to channel 3 with a new level; the level reaches channel 3's
# main comparator, the horizontal trigger-position consumer runs again, and the
# trigger status comes up from the executor's slow timer. Then the track/hold
# connections on the board and the skew in the log.
# Usage: trigger_factory_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-factory
out=$work/board.out

mainEdgeSource=0x00D80070   # trigMgr_mainEdgeSource
uiLevel=0x017100DC          # trigMgr_UImainTriggerLevel (float, volts)
WFMch3=0x00450004

# num LINE: the number the shell answered (a variable answers "NAME = ADDR: value = N").
num() {
  ask "$1"
  sed -n 's/^\(.*: \)\?value = \([-+0-9.eE]*\).*/\2/p' <<<"$answer" | head -n 1
}
reg() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | head -n 1
}
regIs() { [ "$(reg "$1")" = "$2" ]; }
regAbove() { local v; v=$(reg "$1"); [ -n "$v" ] && [ "$v" -gt "$2" ]; }
advanced() { [ "$(num "$1")" -gt "$2" ]; }

startBoard
waitFor "getAcqTransactionId" "value = "

# The start-up script no longer initialises the trigger hardware itself: the
# block's init does, through the facade.
grep -qx "initializeTriggerHW" "$startup/startup.cmd" && fail "the start-up script still calls initializeTriggerHW"
waitUntil "the main hysteresis is not at its power-on 2250" regIs "DAC/MainTrigHysteresis[0]" 2250

# The trigger status leaves its factory value once the slow timer sends it.
# (dbmsShowParam prints the enumerator's code; TRIGsave is 0x00c38004.)
statusUp() {
  ask "dbmsShowParam 0x01298070"
  grep -q "trigMgr_status" <<<"$answer" && grep -q "value enumerator 0x" <<<"$answer" &&
    ! grep -q "value enumerator 0x00c38004" <<<"$answer"
}
waitUntil "trigMgr_status kept its factory value TRIGsave" statusUp

# TrigLevel[0] is alpha's level (channels 1 and 2), TrigLevel[1] gamma's (3 and 4).
waitUntil "channel 1's main comparator is not at mid-scale after boot" regIs "DAC/TrigLevel[0]" 2047
gammaBefore=$(reg "DAC/TrigLevel[1]")
changesBefore=$(num horizTriggerChanges)

# One transaction: the main edge source on channel 3 and a level of 0.2 V.
openClientQueue
printf '%s\n' "src = calloc 1, 4" "lvl = calloc 1, 4" "w = $WFMch3" "memcpy src, &w, 4" \
  "w = 0x3E4CCCCD" "memcpy lvl, &w, 4" >&3
clientBatches=$((clientBatches + 1))
cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $mainEdgeSource, -1, 4, src
tmgrReqMessAddRequest m, $uiLevel, -1, 4, lvl
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
waitUntil "\"tmgr\" did not complete the source and level transaction" clientBatchesComplete

waitUntil "0.2 V on channel 3 did not move gamma's level DAC above mid-scale" regAbove "DAC/TrigLevel[1]" 2100
[ "$(reg "DAC/TrigLevel[1]")" != "$gammaBefore" ] || fail "gamma's level DAC did not move"
[ "$(reg "DAC/TrigLevel[0]")" = 2047 ] || fail "alpha's level DAC moved with a source on channel 3"
waitUntil "the trigger-position consumer did not run on the trigger change" advanced horizTriggerChanges "$changesBefore"

# Track/hold connections: channels 3 and 4 in address interleave, then one
# digitizer per channel; the board's track/holds follow, and the HF trims are
# the mode's set.
ask "setConnection 12, 2"
grep -q "^value = 5 " <<<"$answer" || fail "setConnection 12, 2 answered: $answer"
for th in 0 1 2 3; do
  [ "$(num "demuxAcqSimTrackHoldChannel 0, $th")" = 2 ] || fail "converter 0 track/hold $th does not sample channel 3"
  [ "$(num "demuxAcqSimTrackHoldChannel 1, $th")" = 3 ] || fail "converter 1 track/hold $th does not sample channel 4"
done
[ "$(num "returnConnectionMode")" = 5 ] || fail "the connection mode is not 5"
[ "$(num "hfTrimMap 5")" = 1 ] && [ "$(num "hfTrimMap 8")" = 0 ] || fail "hfTrimMap does not pick set 0 for mode 8 only"
ask "setConnection 15, 0"
[ "$(num "demuxAcqSimTrackHoldChannel 0, 2")" = 2 ] && [ "$(num "demuxAcqSimTrackHoldChannel 1, 0")" = 1 ] ||
  fail "one digitizer per channel did not route the track/holds back"
[ "$(reg "DAC/DigHFTrim[0]")" = 2048 ] || fail "the HF trim DAC is not its calibration default"

# The skew as the log shows it.
ask "displaySkew"
waitPrinted "Skew equals " "displaySkew logged nothing"

# No segmented acquisition ran: no frame count was sent up.
[ "$(num trevanishAcqFrames)" = -1 ] || fail "a frame count was sent before any segmented acquisition"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
