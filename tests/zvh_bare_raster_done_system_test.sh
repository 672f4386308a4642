#!/usr/bin/env bash
# Fast raster on the booted instrument with a display controller that ends its
# transfers bare (the transfer's end alone, its clear/copy/decay end in an interrupt
# of its own): the display interrupt logs "Bare Prellux int, no CCD pair!" once, not
# with every transfer; transfers that end paired again and then bare once more log
# it once more. The fast raster keeps drawing and every task keeps running.
# Usage: zvh_bare_raster_done_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork zvh-bare-raster-done
on=0x00268004
line="Bare Prellux int, no CCD pair!"

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
number() { ask "$1"; sed -n 's/.*value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }
logged() { grep -cF -- "$line" "$out"; }
# transfers N: N more raster sets than now have been drawn.
transfers() {
  local from
  from=$(number dsySimRasterSetCount)
  [ -n "$from" ] || fail "no raster set count"
  setsDrawn() { local n; n=$(number dsySimRasterSetCount); [ -n "$n" ] && [ "$n" -ge $((from + $1)) ]; }
  waitUntil "the fast raster does not draw ($from sets, $failWhere)" setsDrawn "$1"
}

openClientQueue
cat >&3 <<INPUT
flag = $on
w = calloc 1, 4
memcpy w, &flag, 4
INPUT
sendSet 0x003C8070 1 4 w          # wfmMgr_state element 1: channel 1 on
sendSet 0x01118070 -1 4 w         # acqMgr_zvhState: fast raster on
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = [1-9]" "no fast-raster executor with the fast-raster mode on"
failWhere="paired ends"
transfers 10
[ "$(logged)" = 0 ] || fail "transfers that end paired were logged as bare"

failWhere="bare ends"
ask "dsySimRasterDoneSplit 1"
waitPrinted "$line" "a bare transfer end was not logged"
transfers 20
[ "$(logged)" = 1 ] || fail "bare transfer ends were logged $(logged) times, not once"

failWhere="paired ends again"
ask "dsySimRasterDoneSplit 0"
transfers 20
[ "$(logged)" = 1 ] || fail "transfers that end paired again were logged as bare"

failWhere="bare ends again"
ask "dsySimRasterDoneSplit 1"
bareAgain() { [ "$(logged)" -ge 2 ]; }
waitUntil "bare transfer ends after paired ones were not logged again" bareAgain
transfers 20
[ "$(logged)" = 2 ] || fail "bare transfer ends after paired ones were logged $(logged) times in all, not twice"
ask "dsySimRasterDoneSplit 0"
failWhere=""

noTaskStopped "after the bare transfer ends"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "fast raster bare transfer end system test passed"
