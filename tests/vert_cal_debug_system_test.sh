#!/usr/bin/env bash
# The calibrations' debugging entries on the booted instrument: spcDbgControl without
# arguments prints its usage and with an ID sets that switch (IDs past 8 wrap);
# spcDbgHelp lists the entries; vertDbgMeasureChan acquires and prints a channel's
# mean level, which follows a steady level from the board's back door;
# vertDbgCalResume with no task at a breakpoint does nothing harmful.
# Usage: vert_cal_debug_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vert-cal-debug-system
out=$work/board.out

startBoard
waitFor "getAcqTransactionId" "value = "

ask "spcDbgControl"
grep -qF "Useage: spcDbgControl(ID, indexMask, phaseMask)" <<<"$answer" || fail "no usage text: $answer"
grep -qF "ID == 8: Control enabling of SPC debug breakpoint" <<<"$answer" || fail "usage incomplete: $answer"
ask "spcDbgControl 9, 4, 1"
grep -q "value = 9 " <<<"$answer" || fail "spcDbgControl 9 answered: $answer"
ask "spcDbgHelp"
grep -qF "Useful SPC debugging functions are:" <<<"$answer" || fail "spcDbgHelp printed: $answer"
ask "vertDbgCalResume"

# Steady levels on every channel, frames completing only when forced; the executor
# stopped, so that no acquisition of its own arms or moves meanwhile.
stopAcquisitions
ask "use_acq_engine = 1"
waitFor "acqEngineState" "value = 2" "the cycle under way did not end"
ask "freezeAcq"
ask "demuxAcqSimSetAutoFrames 0"

# measure LEVEL: sets every channel to the 8-bit LEVEL and sets m to channel 1's mean.
measure() {
  ask "demuxAcqSimSetStep -1, $1, $1"
  # A frame the board had begun before the new level may still hold the signal of the
  # boot (now and then on a loaded host): its acquisition is discarded.
  ask "vertDbgMeasureChan 0"
  ask "vertDbgMeasureChan 0"
  m=$(sed -n 's/^Measurement: \([-+0-9.eE]*\)\.$/\1/p' <<<"$answer" | head -n 1)
  [ -n "$m" ] || fail "vertDbgMeasureChan printed no measurement: $answer"
  echo "level $1: $m divisions"
}
# 64 codes of 8 bits from the middle are 2.56 divisions, one sign each side.
measure 192
high=$m
measure 64
low=$m
awk -v hi="$high" -v lo="$low" 'BEGIN { a = hi < 0 ? -hi : hi; b = lo < 0 ? -lo : lo
  exit !(hi * lo < 0 && a > 2.4 && a < 2.7 && b > 2.4 && b < 2.7) }' ||
  fail "the means of levels 192 and 64 are $high and $low divisions"

ask "demuxAcqSimClearPatterns"
ask "demuxAcqSimSetAutoFrames 1"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "vertical calibration debugging system test passed"
