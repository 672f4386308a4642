#!/usr/bin/env bash
# The frame checks on the booted instrument: no frame aborter is registered (only the
# communication trigger types register one), so every frame the engine acquires is
# good and each input is moved: with a channel switched on, the executor keeps
# writing acquisitions (the creation time advances only for an input with good
# frames). Auto-triggered frames are latched as such for the trigger status and are
# moved as well.
# Usage: frame_checks_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork frame-checks
on=0x00268004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"

created() {   # stamp := currTimeOfCreation, asked afresh
  ask "currTimeOfCreation"
  stamp=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer")
}
movedMore() { created; [ -n "$stamp" ] && [ "$stamp" -gt "$stampBefore" ]; }

# wfmMgr_state element 1 (channel 2) := ON
openClientQueue
cat >&3 <<INPUT
flag = $on
v = calloc 1, 4
memcpy v, &flag, 4
INPUT
sendSet 0x003C8070 1 4 v
created
stampBefore=${stamp:-0}
waitUntil "no acquisition was moved (creation time stays $stampBefore)" movedMore

# Every frame auto-triggered: the trigger logic latches it, and the frames still move.
ask "demuxAcqSimSetFrameKind 0, 1"
waitFor "trigLastAcqAutoTriggered" "value = 1" "the last acquisition is not latched as auto-triggered"
created
stampBefore=$stamp
waitUntil "auto-triggered acquisitions were not moved (creation time stays $stampBefore)" movedMore
ask "demuxAcqSimSetFrameKind 0, 0"
waitFor "trigLastAcqAutoTriggered" "value = 0" "a triggered acquisition is still latched as auto-triggered"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "Target area irrational" "$out" && fail "a frame aborter examined a window"
echo "frame checks system test passed"
