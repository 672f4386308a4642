#!/usr/bin/env bash
# Segmented acquisition on the booted instrument: the power-up mapping passes the
# segmented-frame and fast-raster layers, and a frame count of 200000 sent from the
# shell through a client queue of "tmgr" reads back capped, and reaches the
# acquisition block as committed.
# Usage: trevanish_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trevanish-system
count="isdbGetParam 0x00B180D4, -1, -1, 0"   # trevanish_count
# countChanged: the frame count, asked afresh ($v), is no longer its factory value.
countChanged() {
  ask "$count"
  v=$(sed -n 's/^ParamID = .*, value = \([0-9-]*\)$/\1/p' <<<"$answer" | tail -1)
  [ -n "$v" ] && [ "$v" != 1 ]
}

out=$work/board.out
startBoard
waitFor "$count" ", value = 1$" "the frame count does not read its factory value after boot"
waitFor "showTrevanishReceived" "fast raster [1-9]" "the power-up mapping did not reach the fast-raster receiver"
# The frame count's receiver may take its delivery after the fast raster's.
waitFor "showTrevanishReceived" "frame count 1 \(" "the power-up frame count did not reach the block"

cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
frames = 200000
n = calloc 1, 4
memcpy n, &frames, 4
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, 0x00B180D4, -1, 4, n
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
waitUntil "the frame count did not change" countChanged
[ "$v" -le 100000 ] && [ "$v" -ge 1 ] || fail "a count of 200000 reads back as $v"
waitFor "showTrevanishReceived" "frame count $v \\(" "the committed count $v did not reach the block"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS (a count of 200000 reads back as $v)"
