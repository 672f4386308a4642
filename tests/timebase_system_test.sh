#!/usr/bin/env bash
# The main time base on the booted instrument: after the power-up pass the node
# block is set and the time/div is one of the 37 rows; a time/div of 3 us/div sent
# from the shell through a client queue of "tmgr" is taken as the next row up,
# 4 us/div.
# Usage: timebase_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork timebase-system
tdiv="isdbGetParam 0x009E4260, -1, -1, 0"    # horzCmdr_mainTDiv
node="isdbGetParam 0x009E0058, -1, -1, 0"    # horzCmdr_mainTBnode
rows="2.0000e-10 2.5000e-10 5.0000e-10 1.0000e-09 1.2500e-09 2.0000e-09 5.0000e-09
  1.0000e-08 2.0000e-08 4.0000e-08 8.0000e-08 2.0000e-07 4.0000e-07 1.0000e-06 2.0000e-06
  4.0000e-06 1.0000e-05 2.0000e-05 4.0000e-05 1.0000e-04 2.0000e-04 4.0000e-04 1.0000e-03
  2.0000e-03 4.0000e-03 1.0000e-02 2.0000e-02 4.0000e-02 1.0000e-01 2.0000e-01 4.0000e-01
  1.0000e+00 2.0000e+00 4.0000e+00 1.0000e+01 2.0000e+01 4.0000e+01"

out=$work/board.out
startBoard
# The committed values are the factory ones until "tmgr" committed its power-up.
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"
ask "$node"
nodeAnswer=$answer
ask "$tdiv"
booted=$(sed -n 's/.*value = \([^ ]*\).*/\1/p' <<<"$answer")
[ -n "$booted" ] || fail "no time/div after boot"
echo " $rows " | tr -s ' \n' '  ' | grep -q " $booted " || fail "time/div $booted after boot is no row"
grep -q "value = " <<<"$nodeAnswer" || fail "no node block after boot"
grep -q "value = 0 0 " <<<"$nodeAnswer" && fail "the node block is 0 after boot"

# horzCmdr_mainTDiv = 3e-6 (the double's bit pattern in a 64-bit shell variable).
cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
td = 0x3EC92A737110E454
value = calloc 1, 8
memcpy value, &td, 8
tmgrReqMessAddRequest m, 0x009E4260, -1, 8, value
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
waitFor "$tdiv" "value = 4\.0000e-06" "3e-6 s/div did not read back as 4e-6"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "time-base system test passed"
