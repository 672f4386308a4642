#!/usr/bin/env bash
# Boots rtboard with the real start-up script and, in one settings transaction sent
# from the shell through a client queue of the transaction manager, makes the main
# trigger a video trigger on line 10 of channel 3: the video implementor's dump
# shows the settings it programs, and the sync separator's fields read back on the
# board as the video set-up wrote them (channel 3 into the separator, its line
# event, the delayed event run by the separator, the NTSC scan-rate code).
# Usage: trigger_video_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-video-system
out=$work/board.out

mainType=0x00DD82F0      # trigMgr_mainTriggerType
videoOn=0x000E80F0       # trigMgr_videoTriggerOn
videoSource=0x0010C0F0   # trigMgr_videoSource
videoLine=0x000EC0D4     # trigMgr_triggerVideoOnLine
TRIGvideoType=0x3DC004 TRIGvideoOnLine=0xF1C004 WFMch3=0x450004

# reads "DEV/NAME": the decimal value raxDbgRead answers ("NAME: {5 = 0x5}" -> 5).
reads() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\([0-9]*\) .*/\1/p' <<<"$answer" | head -n 1
}
readsAs() { [ "$(reads "$1")" = "$2" ]; }

startBoard
waitFor "getAcqTransactionId" "value = "
waitFor "trigShowItem 0x300006" "1 deliveries"   # the power-up run
openClientQueue

# One transaction, four sets.
clientBatches=$((clientBatches + 1))
cat >&3 <<INPUT
vType = calloc 1, 4
vOn = calloc 1, 4
vSource = calloc 1, 4
vLine = calloc 1, 4
w = $TRIGvideoType
memcpy vType, &w, 4
w = $TRIGvideoOnLine
memcpy vOn, &w, 4
w = $WFMch3
memcpy vSource, &w, 4
w = 10
memcpy vLine, &w, 4
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $mainType, -1, 4, vType
tmgrReqMessAddRequest m, $videoOn, -1, 4, vOn
tmgrReqMessAddRequest m, $videoSource, -1, 4, vSource
tmgrReqMessAddRequest m, $videoLine, -1, 4, vLine
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
waitUntil "\"tmgr\" did not complete the video transaction" clientBatchesComplete
waitFor "trigShowItem 0x300006" "003dc004" "the video type did not reach the trigger system"
waitFor "trigShowItem 0x300047" "00f1c004" "trigger on lines did not reach the trigger system"

# The separator's input and event, the delayed event run by it, the scan rate.
waitUntil "channel 3 does not feed the sync separator" readsAs "IIC/TvSrc" 2
waitUntil "the sync separator does not take its line event (ODDEVEN)" readsAs "IIC/TvEvent" 1
waitUntil "the delayed event is not run by the sync separator" readsAs "BTL/RUNMSRC" 1
waitUntil "the NTSC scan-rate code is not on the level DAC" readsAs "DAC/TrigLevel[0]" 3067

ask "printRTLVideoInfo"
[ "$(grep -c '^video[A-Za-z]*: ' <<<"$answer")" = 8 ] || fail "not eight settings: $answer"
for line in "videoTriggerOn:    f1c004" "videoSource:       450004" "videoTriggerLine:  a" \
            "videoFormat:       efc004"; do
  grep -qxF "$line" <<<"$answer" || fail "no \"$line\" in: $answer"
done
grep -q "^value = 0 = 0x0" <<<"$answer" || fail "printRTLVideoInfo did not answer 0: $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
