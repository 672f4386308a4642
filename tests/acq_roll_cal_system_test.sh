#!/usr/bin/env bash
# Roll mode on the booted instrument. A slow time base selected through a
# transaction-manager client queue makes the acquisition roll: the status parameter
# shows ACQrolling, the copy task "copyBregsData" runs at priority 75 and the
# demultiplexers are in roll (run-ignore, go strobe and B-register roll set). Back at
# a fast time base the roll horizontal mode gives them back to normal acquisition
# and the real-time executor runs again.
# Usage: acq_roll_cal_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-roll-cal
status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 running=0x006c4004 rolling=0x006bc004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning"

# demuxBits VALUE: RUNIGN, FGO and BREGROLL read VALUE on every demultiplexer.
demuxBits() {
  local inst reg
  for inst in DIGB DIGC DIGD; do
    for reg in RUNIGN FGO BREGROLL; do
      ask "raxDbgRead \"DEMUX[$inst]/$reg\""
      grep -qE "= $1( = [A-Z]+)?\}" <<<"$answer" || return 1
    done
  done
}

openClientQueue
cat >&3 <<INPUT
flag = $on
w = calloc 1, 4
memcpy w, &flag, 4
INPUT
sendSet 0x003C8070 1 4 w   # channel 1 on: the roll executor has a slot to write

# horzCmdr_mainTDiv := 1 s (the double's bit pattern).
cat >&3 <<INPUT
td = 0x3FF0000000000000
tdv = calloc 1, 8
memcpy tdv, &td, 8
INPUT
sendSet 0x009E4260 -1 8 tdv
waitFor "$status" "value enumerator $rolling" "the acquisition status is not ACQrolling"
waitFor 'taskNameToId "copyBregsData"' "value = [1-9]" "no copy task in roll mode"
ask "i"
# i: NAME (cut to 12 characters) ENTRY TID PRI STATUS
priority=$(awk '$1 == "copyBregsDat" { print $4; exit }' <<<"$answer")
[ "$priority" = 75 ] || fail "the copy task runs at priority '$priority', not 75"
waitUntil "the demultiplexers are not in roll" demuxBits 0x1

# Back to 1 us/div: roll left, the demultiplexers acquire normally again.
cat >&3 <<INPUT
td = 0x3EB0C6F7A0B5ED8D
memcpy tdv, &td, 8
INPUT
sendSet 0x009E4260 -1 8 tdv
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "the real-time executor is not back at 1 us/div"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning after roll"
waitUntil "the demultiplexers are still in roll" demuxBits 0x0

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "AcqExecutor Assert" "$out" && fail "an acquisition executor asserted"
echo "roll system test passed"
