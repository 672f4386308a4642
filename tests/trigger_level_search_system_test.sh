#!/usr/bin/env bash
# Level searches on the booted instrument. Acquisition stopped and channel 1 at
# 0.2 V/div (its 0.6 V sine spans +-3 divisions; the comparators' power-on gain,
# 0.036 of the level DAC a division, puts that at 0.392-0.608 of the DAC):
# setLevelTo50Percent from the shell returns the fraction midway between the
# extremes that the peak searches find and leaves the main level DAC there; a
# set-level-to-50% request sent through a client queue of "tmgr", with the edge
# type active, moves trigMgr_mainTriggerLevel from 0.3 V to the sine's midpoint,
# 0 V.
# Usage: trigger_level_search_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-level-search
out=$work/board.out

gainReq=0x0066405C      # signalPathMgr_gainReq
mainLevel=0x00DD405C    # trigMgr_mainTriggerLevel
mainInit50=0x00DD00F0   # trigMgr_mainTriggerInit50
showLevel="dbmsShowParam $mainLevel"

# number LINE: the value the shell printed for LINE, as a plain number.
number() { ask "$1"; sed -n 's/^value = \([-0-9.e+]*\).*/\1/p' <<<"$answer" | head -n 1; }
# level: the main trigger level the database holds, in volts.
level() { ask "$showLevel"; sed -n 's/.* value \([-0-9.e+]*\) range.*/\1/p' <<<"$answer" | head -n 1; }
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }
levelNear() { local v; v=$(level); [ -n "$v" ] && near "$v" "$1" "$2"; }
# set PARAM ELEMENT WORD: one 4-byte set through the client queue.
set4() {
  printf '%s\n' "w = $3" "memcpy v, &w, 4" >&3
  sendSet "$1" "$2" 4 v
}

startBoard
waitFor "getAcqTransactionId" "value = "
openClientQueue
echo "v = calloc 1, 4" >&3
stopAcquisitions   # the searches own the trigger hardware and read its latches
set4 $gainReq 0 0x3E4CCCCD       # channel 1 at 0.2 V/div
waitFor "triggerSimActive" "value = 1"
# The front end takes the new gain through the acquisition pass: wait until the
# maximum moves out to 3 divisions.
top=""
inRange() { top=$(number "findMinMaxPeak 1, 0x448004, 45"); near "$top" 0.608 0.02; }
waitUntil "channel 1's maximum never reached 3 divisions (last $top)" inRange
top=$(number "findMinMaxPeak 1, 0x448004, 45")
near "$top" 0.608 0.02 || fail "channel 1's maximum at $top, not near 0.608"
bottom=$(number "findMinMaxPeak 0, 0x448004, 45")
near "$bottom" 0.392 0.02 || fail "channel 1's minimum at $bottom, not near 0.392"

mid=$(number "setLevelTo50Percent 0x448004, 45")
[ -n "$mid" ] || fail "setLevelTo50Percent answered no value"
expected=$(awk -v a="$top" -v b="$bottom" 'BEGIN { print (a + b) / 2 }')
near "$mid" "$expected" 0.005 || fail "50% level $mid, not midway between $bottom and $top"
code=$(number "triggerSimDac 32")   # TrigLevel 0: the main comparator of channels 1 and 2
want=$(awk -v m="$mid" 'BEGIN { printf "%d", m * 4095 }')
[ "$code" = "$want" ] || fail "TrigLevel 0 holds $code, not the 50% level's $want"

# The request through the database, with the edge type (the factory default) on.
set4 $mainLevel -1 0x3E99999A    # 0.3 V
waitUntil "trigMgr_mainTriggerLevel did not take 0.3 V" levelNear 0.3 0.001
set4 $mainInit50 -1 0x002B4004   # START
waitUntil "init-50 did not move trigMgr_mainTriggerLevel to the sine's midpoint (0 V)" levelNear 0.0 0.02

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "trigger level search system test passed (50% at $mid between $bottom and $top)"
