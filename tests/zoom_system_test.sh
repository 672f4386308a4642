#!/usr/bin/env bash
# The zoom buttons on the booted instrument: zoomMgr_UIhorzButton set to START
# through a client queue of "tmgr" turns zoom on, puts the button back to DONE and
# gives zoom 1 a horizontal factor of at least 2.
# Usage: zoom_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork zoom-system
state="isdbGetParam 0x00BA8070, -1, -1, 0"     # zoomMgr_state
button="isdbGetParam 0x01070070, -1, -1, 0"    # zoomMgr_UIhorzButton
factor="isdbGetParam 0x00E940F4, 0, 0, 0"      # zoomMgr_horzScale[0]
on=0x268004 off=0x264004 done=0xb8004
out=$work/board.out
startBoard
waitFor "$state" "value = $off\$" "zoom is not off after boot"

# zoomMgr_UIhorzButton = START (0x002B4004).
cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
start = 0x002B4004
press = calloc 1, 4
memcpy press, &start, 4
tmgrReqMessAddRequest m, 0x01070070, -1, 4, press
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
waitFor "$state" "value = $on\$" "the horizontal button did not turn zoom on"
waitFor "$button" "value = $done\$" "the button did not go back to DONE"
waitFor "$factor" "^ParamID.*value = " "no horizontal factor of zoom 1"
f=$(after "$factor" | sed -n 's/^ParamID.*, value = \([0-9]*\)$/\1/p' | tail -1)
[ -n "$f" ] && [ "$f" -ge 2 ] || fail "zoom 1's horizontal factor is \"$f\", not at least 2"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "zoom system test passed"
