#!/usr/bin/env bash
# Boots rtboard with the real start-up script and switches the main trigger's type
# through a client queue of the transaction manager, as a front panel would: the
# pulse types start on glitch and a runt class reprograms the pulse hardware, the
# logic type programs the pattern class, and the trigger system's selectors stay
# alive because the database refuses a pulse class outside their tree.
# Usage: trigger_types_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-types-system
out=$work/board.out

mainType=0x00DD82F0      # trigMgr_mainTriggerType
pulseClass=0x00DC0070    # trigMgr_mainPulseTriggerClass
TRIGpulse=0x8EC004 TRIGlogic=0x8D0004 TRIGrunt=0x8F0004 TRIGedge=0x8C0004

# reads "DEV/NAME": the decimal value raxDbgRead answers ("NAME: {5 = 0x5}" -> 5).
reads() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\([0-9]*\) .*/\1/p' <<<"$answer" | head -n 1
}
readsAs() { [ "$(reads "$1")" = "$2" ]; }
# setWord PARAM WORD: one set request of a 4-byte value through the test's queue,
# waited for until "tmgr" completed its batch (a send while the batch before is
# still queued is refused).
setWord() {
  printf '%s\n' "w = $2" "memcpy v, &w, 4" >&3
  sendSet "$1" -1 4 v
}

startBoard
waitFor "getAcqTransactionId" "value = "
waitFor "trigShowItem 0x300006" "1 deliveries"   # the power-up run
openClientQueue
echo "v = calloc 1, 4" >&3

# Pulse: the glitch class routes the extended event (EVNTE, 2) to the main event.
setWord $mainType $TRIGpulse
waitUntil "the glitch type did not program the main event's source" readsAs "BTL/MEVNTHSRC" 2
# Runt, occurs: the runt comparator pair (RUNT, 3).
setWord $pulseClass $TRIGrunt
waitFor "trigShowItem 0x300007" "008f0004"
waitUntil "the runt type did not program the main event's source" readsAs "BTL/MEVNTHSRC" 3

# A class the pulse selector has no type for is refused by the database: the
# executor keeps running and the next change still arrives.
setWord $pulseClass $TRIGedge
setWord $mainType $TRIGlogic
waitFor "trigShowItem 0x300006" "008d0004"
waitUntil "the pattern type did not program the main event's source" readsAs "BTL/MEVNTHSRC" 5
ask "trigShowItem 0x300007"
grep -q "008f0004" <<<"$answer" || fail "the pulse class changed: $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
