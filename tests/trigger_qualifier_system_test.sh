#!/usr/bin/env bash
# The trigger mode, the holdoff and the delayed trigger on the booted instrument,
# set through client queues of "tmgr" as the user interface does and read back from
# the trigger logic with raxDbgRead: in auto mode the long auto timer is 1 s and the
# short one 1/15 s at 1 us/div, 0.25 s at 20 ms/div and 0.5 ms while averaging;
# normal mode switches the auto trigger off and leaves the timers; the holdoff
# counter holds the actual holdoff; the delayed trigger by events runs the delayed
# event after the counted events, and switching it off leaves the main trigger only.
# Usage: trigger_qualifier_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-qualifier
out=$work/board.out

mode=0x012940F0           # trigMgr_mode
acqMode=0x00194170        # horzCmdr_acqMode
mainTDiv=0x009E4260       # horzCmdr_mainTDiv
holdoffActual=0x012800E0  # trigMgr_holdoffActualTime
delayedState=0x01370070   # trigMgr_delayedState
delayBy=0x00EC8070        # trigMgr_delayRequestedBy
eventsCount=0x00D48054    # trigMgr_delayEventsCount

# field REGISTER: the value raxDbgRead prints for one register field.
field() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | head -n 1
}
# counter REGISTER MEMBERS BITS: the field's members, least significant first, as one number.
counter() {
  local n=0 i v
  for ((i = $2 - 1; i >= 0; i--)); do
    v=$(field "$1[$i]")
    [ -n "$v" ] || { echo ""; return; }
    n=$(((n << $3) | v))
  done
  echo $n
}
# isCount REGISTER MEMBERS BITS COUNT: the counter reads COUNT.
isCount() { [ "$(counter "$1" "$2" "$3")" = "$4" ]; }
set4() {
  printf '%s\n' "w = $3" "memcpy v, &w, 4" >&3
  sendSet "$1" "$2" 4 v
}

startBoard
waitFor "getAcqTransactionId" "value = "
waitFor "triggerSimActive" "value = 1"

# Power-up: auto mode at 1 us/div; the timers count 32 ns.
waitUntil "the auto trigger is not enabled after power-up" \
  answerMatches 'raxDbgRead "GTL/AUTOTRIGEN"' "\{1 = 0x1 = ENABLE\}"
waitUntil "the long auto timer is not 1 s" isCount GTL/LNGAUTOCNTR 5 8 31250000
waitUntil "the short auto timer is not 1/15 s at 1 us/div" isCount GTL/SHAUTOCNTR 5 8 2083333
# The actual holdoff (5 us) in 3.2 ns counts.
ask "dbmsShowParam $holdoffActual"
grep -q "value 4.99999" <<<"$answer" || fail "trigMgr_holdoffActualTime is not 5 us: $answer"
[ "$(counter BTL/HOBT 8 6)" = 1562 ] || fail "the holdoff counter does not hold 5 us: $(counter BTL/HOBT 8 6)"

openClientQueue
echo "v = calloc 1, 4" >&3
set4 $acqMode -1 0x0009C004      # DIGaverage
waitUntil "the short auto timer is not 0.5 ms while averaging" isCount GTL/SHAUTOCNTR 5 8 15625
set4 $acqMode -1 0x000AC004      # DIGsample
waitUntil "the short auto timer is not back at 1/15 s" isCount GTL/SHAUTOCNTR 5 8 2083333
cat >&3 <<INPUT
td = 0x3F947AE147AE147B
tdv = calloc 1, 8
memcpy tdv, &td, 8
INPUT
sendSet $mainTDiv -1 8 tdv       # 20 ms/div
waitUntil "the short auto timer is not 0.25 s at 20 ms/div" isCount GTL/SHAUTOCNTR 5 8 7812500
isCount GTL/LNGAUTOCNTR 5 8 31250000 || fail "the long auto timer moved with the time base"

set4 $mode -1 0x00350004         # TRIGnormal
waitUntil "normal mode did not switch the auto trigger off" \
  answerMatches 'raxDbgRead "GTL/AUTOTRIGEN"' "\{0 = 0x0 = DISABLE\}"
isCount GTL/SHAUTOCNTR 5 8 7812500 || fail "normal mode rewrote the short auto timer"
isCount GTL/LNGAUTOCNTR 5 8 31250000 || fail "normal mode rewrote the long auto timer"
set4 $mode -1 0x002DC004         # TRIGauto
waitUntil "auto mode did not switch the auto trigger on again" \
  answerMatches 'raxDbgRead "GTL/AUTOTRIGEN"' "\{1 = 0x1 = ENABLE\}"

# The delayed trigger after 3 events of the delayed source.
set4 $eventsCount -1 3
set4 $delayBy -1 0x002F8004      # TRIGdelayByEvents
set4 $delayedState -1 0x00268004 # ON
waitUntil "the delayed trigger is not running" \
  answerMatches 'raxDbgRead "BTL/RUNMSRC"' "\{1 = 0x1 = RUND\}"
answerMatches 'raxDbgRead "BTL/DENSRC"' "\{2 = 0x2 = EODBE\}" || fail "the delayed event is not enabled by events: $answer"
[ "$(($(counter GTL/DBECNTR 3 8) << 4 | $(field BTL/DBEX3)))" = 3 ] || fail "the events counter does not hold 3"
set4 $delayedState -1 0x00264004 # OFF
waitUntil "switching the delayed trigger off did not leave the main trigger only" \
  answerMatches 'raxDbgRead "BTL/RUNMSRC"' "\{0 = 0x0 = RUNM\}"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "trigger qualifier system test passed"
