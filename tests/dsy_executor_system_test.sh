#!/usr/bin/env bash
# The display executor on the booted instrument: the display net manager creates
# "aDsyExecutor" in its startup phase; channel 1 and its trace switched on through a
# client queue of "tmgr" make the acquisitions reach slot 1 and the display draw
# them: between two reads a second apart both the acquisitions
# (acqEngineStartCount) and the drawn sets (dsyWfmSetsDrawn) have moved on, and the display
# has drawn no acquisition twice.
# Usage: dsy_executor_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-executor
on=0x00268004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aDsyExecutor"' "value = [1-9]" "no display executor after the startup phase"
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"

# wfmMgr_state element 0 (channel 1 and its trace) := ON
openClientQueue
cat >&3 <<INPUT
flag = $on
v = calloc 1, 4
memcpy v, &flag, 4
INPUT
sendSet 0x003C8070 0 4 v
waitFor "dsyTraceIsOn 0, 0" "value = 1" "the display never took the trace of channel 1 as on"

# read1 LINE: the value of the next answer to LINE (waits for it).
read1() {
  local before
  before=$(answers "$1" | grep -c "value = ")
  echo "$1" >&3
  for _ in $(seq 1 300); do
    [ "$(answers "$1" | grep -c "value = ")" -gt "$before" ] && break
    ownAlive $pid || fail "rtboard ended early"
    pause 0.1
  done
  answers "$1" | grep "value = " | tail -n 1 | sed -n 's/.*value = \([0-9]*\).*/\1/p'
}
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
wfm1=$(read1 acqEngineStartCount)
drawn1=$(read1 dsyWfmSetsDrawn)
echo "taskDelay 60" >&3
wfm2=$(read1 acqEngineStartCount)
drawn2=$(read1 dsyWfmSetsDrawn)
[ -n "$wfm1" ] && [ -n "$wfm2" ] && [ -n "$drawn1" ] && [ -n "$drawn2" ] || fail "no counts ($wfm1 $wfm2 $drawn1 $drawn2)"
[ "$wfm2" -gt "$wfm1" ] || fail "acqEngineStartCount did not keep rising ($wfm1 -> $wfm2)"
[ "$drawn2" -gt "$drawn1" ] || fail "dsyWfmSetsDrawn did not keep rising ($drawn1 -> $drawn2)"
# Each drawn set is an acquisition of its own: the display never draws one twice.
waitFor "dsyShowRepeatedDraws" "value = 0" "the display drew an acquisition twice"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "dsy:" "$out" && fail "the display executor stopped on a check"
echo "display executor system test passed (acquisitions $wfm1 -> $wfm2, sets drawn $drawn1 -> $drawn2)"
