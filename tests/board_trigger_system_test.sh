#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the simulated board's trigger
# model from the shell: the comparator chips loaded bit by bit through their port as
# the firmware's commit does, the board triggering the running acquisitions at the
# source's rising middle crossing and, with the inverted event line, at the falling
# one; with the engine idle, a frame armed by resetTriggerLogic completes at once when
# FTRIGREG is written, and triggerStatusReset clears the status the events latched.
# Usage: board_trigger_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork board-trigger-system
out=$work/board.out

# num LINE: the number the shell answered for LINE ("value = 54 = 0x36" -> 54).
num() {
  ask "$1"
  sed -n 's/^value = \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | head -n 1
}
advanced() { [ "$(num "$1")" -ge $(($2 + $3)) ]; }
eventsPass() {
  local from
  from=$(num triggerSimMainEvents)
  waitUntil "the board fired no $1 main events" advanced triggerSimMainEvents "$from" "$1"
}
phaseBetween() { local p; p=$(num triggerSimMainPhase); [ "$p" -ge "$1" ] && [ "$p" -le "$2" ]; }

# A byte into the comparator port, most significant bit first (the port takes
# register bit 7), then the comparator strobe DSTRB0 (word 192 bit 0) low and high.
shiftComparatorByte() {
  local b
  for b in 7 6 5 4 3 2 1 0; do ask "triggerSimSetRegister 200, $(( (($1 >> b) & 1) << 7 ))"; done
}
strobeComparators() {
  local latch
  latch=$(num "triggerSimRegister 192")
  ask "triggerSimSetRegister 192, $((latch & ~1))"
  ask "triggerSimSetRegister 192, $((latch | 1))"
}

startBoard
waitFor "getAcqTransactionId" "value = "
waitFor "triggerSimRegister 0x45" "value = "

# Chip 0 on channel 1 (output on, INPUT1, DC, Schmitt), chip 2 off; chip 1 on channel
# 1, chip 3 off (the delayed pair carries bit 1 and an inverted bit 2).
shiftComparatorByte 0x30; shiftComparatorByte 0xA0; strobeComparators
shiftComparatorByte 0x36; shiftComparatorByte 0xA6; strobeComparators
[ "$(num "triggerSimComparator 0")" = 9 ] || fail "chip 0 holds $(num "triggerSimComparator 0"), not INPUT1 with the Schmitt trigger"
waitUntil "the board's trigger model did not take over" answerMatches triggerSimActive "value = 1 "

# MSRC EVNT1: the running acquisitions trigger at the rising middle crossing.
word8=$(num "triggerSimRegister 8")
ask "triggerSimSetRegister 8, $(( (word8 & ~7) | 4 ))"
eventsPass 3
waitUntil "the board does not trigger at the rising middle crossing" phaseBetween -5 5
# NOTEVNT1: half a period on.
ask "triggerSimSetRegister 8, $(( (word8 & ~7) | 6 ))"
eventsPass 3
waitUntil "the inverted line does not trigger at the falling crossing" phaseBetween 495 505
ask "triggerSimSetRegister 8, $(( (word8 & ~7) | 4 ))"
eventsPass 3

# The engine idle and frames completed only on request.
stopAcquisitions   # no setting the boot still delivers starts an acquisition
ask "use_acq_engine = 1"
waitFor "acqEngineState" "value = 2" "the cycle under way did not end"
ask "demuxAcqSimSetAutoFrames 0, 2000"
ask "freezeAcq"

# The board's own trigger logic is driven and looked at from here on; the stopped
# executor's slow timer leaves its latches alone.
# A frame armed by the trigger logic's reset completes as soon as FTRIGREG is written.
forced=$(num triggerSimForcedTriggers)
frames=$(num demuxAcqSimFramesAcquired)
ask "resetTriggerLogic"
ask "triggerSimSetRegister 0xEE, 1"
[ "$(num triggerSimForcedTriggers)" = $((forced + 1)) ] || fail "FTRIGREG forced no trigger"
[ "$(num demuxAcqSimFramesAcquired)" = $((frames + 1)) ] || fail "the forced trigger completed no frame"

# A triggered frame latches the main event's status; triggerStatusReset clears the
# latches. The end of the holdoff (EPTHO, bit 5) is no latch: it stays until the
# logic is armed again.
ask "freezeAcq"
ask "resetTriggerLogic"
[ "$(num demuxAcqSimTrigger)" = 1 ] || fail "no frame armed"
[ $(( $(num "triggerSimRegister 0x44") & 0x6B )) -eq $((0x6B)) ] || fail "the main event latched no status"
ask "triggerStatusReset"
[ "$(num "triggerSimRegister 0x44")" = 32 ] || fail "triggerStatusReset left the status $(num "triggerSimRegister 0x44")"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "board trigger system test passed"
