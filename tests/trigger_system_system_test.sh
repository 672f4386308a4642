#!/usr/bin/env bash
# The trigger system on the booted instrument, driven through client queues of
# "tmgr" as the user interface does: the trigger status the acquisition executor
# posts is TRIGtriggered while the board triggers and TRIGsave once stopped; a
# set-level-to-50% request that arrives as TRIGstep1 ends with DONE in the database
# and the main trigger level at the middle of channel 1's sine (0 V); a forced
# trigger request is acknowledged with DONE.
# Usage: trigger_system_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-system-events
out=$work/board.out

runStop=0x00938070      # acqMgr_runStop
gainReq=0x0066405C      # signalPathMgr_gainReq
mainLevel=0x00DD405C    # trigMgr_mainTriggerLevel
mainInit50=0x00DD00F0   # trigMgr_mainTriggerInit50
mainForced=0x00DCC070   # trigMgr_mainTriggerForced
status=0x01298070       # trigMgr_status

level() { ask "dbmsShowParam $mainLevel"; sed -n 's/.* value \([-0-9.e+]*\) range.*/\1/p' <<<"$answer" | head -n 1; }
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
levelNear() { local v; v=$(level); [ -n "$v" ] && near "$v" "$1" "$2"; }
set4() {
  printf '%s\n' "w = $3" "memcpy v, &w, 4" >&3
  sendSet "$1" "$2" 4 v
}

startBoard
waitFor "getAcqTransactionId" "value = "
waitFor "triggerSimActive" "value = 1"
# The executor's slow timer posts what the trigger logic latched.
waitFor "dbmsShowParam $status" "value enumerator 0x00ab0004" "the running board's status is not TRIGtriggered"

openClientQueue
echo "v = calloc 1, 4" >&3
set4 $runStop -1 0x00664004      # ACQstop: the search owns the trigger hardware
waitFor "dbmsShowParam $status" "value enumerator 0x00c38004" "the stopped board's status is not TRIGsave"
set4 $gainReq 0 0x3E4CCCCD       # channel 1 at 0.2 V/div: the sine inside the level DAC's range
set4 $mainLevel -1 0x3E99999A    # 0.3 V
waitUntil "trigMgr_mainTriggerLevel did not take 0.3 V" levelNear 0.3 0.001

set4 $mainInit50 -1 0x01548004   # TRIGstep1
waitFor "dbmsShowParam $mainInit50" "value enumerator 0x000b8004" "the init-50 request did not end with DONE"
waitUntil "TRIGstep1 did not move trigMgr_mainTriggerLevel to the sine's midpoint (0 V)" levelNear 0.0 0.02
after "dbmsShowParam $mainInit50" | grep -q "value enumerator 0x000b8004" || fail "trigMgr_mainTriggerInit50 is not DONE"

set4 $mainForced -1 0x002B4004   # START
waitFor "dbmsShowParam $mainForced" "value enumerator 0x000b8004" "the forced trigger was not acknowledged"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "trigger system events system test passed"
