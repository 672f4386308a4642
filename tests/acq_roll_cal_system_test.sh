#!/usr/bin/env bash
# Roll mode on the booted instrument. A slow time base selected through a
# transaction-manager client queue makes the acquisition roll: the status parameter
# shows ACQrolling, the copy task "copyBregsData" runs at priority 75 and the
# demultiplexers are in roll (run-ignore, go strobe and B-register roll set). The
# board's ring (1 ms a sample through its back door) scrolls into channel 1's slot
# on the FIFO path, then, with enableFifo 0 and the roll stopped and run again, on
# the point-available interrupt path without a copy task. The ring reads into the
# file "acqMemData" under the data root. Back at a fast time base the roll
# horizontal mode gives the demultiplexers back to normal acquisition and real-time
# frames are acquired again.
# Usage: acq_roll_cal_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-roll-cal
status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 running=0x006c4004 rolling=0x006bc004 stopped=0x006c8004
acqRun=0x00660004 acqStop=0x00664004

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning"

# number LINE: the value of LINE's answer.
number() { ask "$1"; sed -n 's/.*value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }
# filled: the roll record is full (its unfilled points down to 0 or below).
filled() { local n; n=$(number rollUnfillsInWfm); [ -n "$n" ] && [ "$n" -le 0 ]; }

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

ask "demuxRollSimSetDecimation 2500000"   # 1000 samples a second: no sample lost per tick

openClientQueue
cat >&3 <<INPUT
flag = $on
w = calloc 1, 4
memcpy w, &flag, 4
INPUT
sendSet 0x003C8070 1 4 w   # channel 1 on: the roll executor has a slot to write

# ---- horzCmdr_mainTDiv := 1 s (the double's bit pattern).
cat >&3 <<INPUT
td = 0x3FF0000000000000
tdv = calloc 1, 8
memcpy tdv, &td, 8
INPUT
sendSet 0x009E4260 -1 8 tdv
waitFor "$status" "value enumerator $rolling" "the acquisition status is not ACQrolling"
waitFor 'taskNameToId "copyBregsData"' "value = [1-9]" "no copy task in roll mode"
# i: NAME (cut to 12 characters) ENTRY TID PRI STATUS. A restart of the roll (a
# later batch of the set-up) ends the copy task and spawns a new one: asked again
# until the list holds one.
copyTaskListed() {
  ask "i"
  priority=$(awk '$1 == "copyBregsDat" { print $4; exit }' <<<"$answer")
  [ -n "$priority" ]
}
waitUntil "i never lists the copy task" copyTaskListed
[ "$priority" = 75 ] || fail "the copy task runs at priority '$priority', not 75"
waitUntil "the demultiplexers are not in roll" demuxBits 0x1

# ---- FIFO path: the copy task's buckets fill the record.
[ "$(number isUsingFifo)" = 1 ] || fail "a fast roll does not take the FIFO path"
waitUntil "the FIFO path never filled the roll record" filled
waitFor "dsyDrawnSamplesOfSlot 1" "value = [1-9]" "the display never drew channel 1's roll slot"

# The ring into a file: 64 words from demultiplexer 1's first sample.
ask "readAcqMemToFile 1, 0, 64"
grep -q "didx=1, startAddr= 0x0, counts = 0x3f" <<<"$answer" || fail "no read header: $answer"
memFile=$(find "$work/data" -iname acqMemData | head -n 1)
[ -n "$memFile" ] || fail "no acqMemData under the data root"
[ "$(grep -o '0x[0-9a-f]*' "$memFile" | tail -n +3 | wc -l)" = 63 ] || fail "acqMemData does not hold 63 words"

# ---- Interrupt path: stopped, the FIFO off, run again: no copy task, the
# point-available interrupts bring the samples.
runStop() {
  cat >&3 <<INPUT
rs = $1
memcpy rsv, &rs, 4
INPUT
  sendSet 0x00938070 -1 4 rsv   # acqMgr_runStop
}
echo "rsv = calloc 1, 4" >&3
runStop $acqStop
waitFor "$status" "value enumerator $stopped" "the roll did not stop"
waitFor 'taskNameToId "copyBregsData"' "value = -1" "the copy task outlived the stop"
ask "enableFifo = 0"
ask "rollUnfillsInWfm = 99999"   # the set-up of the next run puts the record length back
runStop $acqRun
waitFor "$status" "value enumerator $rolling" "the acquisition status is not ACQrolling after the run"
[ "$(number isUsingFifo)" = 0 ] || fail "the roll still takes the FIFO path"
waitUntil "the interrupt path never filled the roll record" filled
[ "$(number 'taskNameToId "copyBregsData"')" = -1 ] || fail "a copy task runs on the interrupt path"

# ---- Back to 1 us/div: roll left, the demultiplexers acquire normally again.
ask "enableFifo = 1"
cat >&3 <<INPUT
td = 0x3EB0C6F7A0B5ED8D
memcpy tdv, &td, 8
INPUT
sendSet 0x009E4260 -1 8 tdv
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "the real-time executor is not back at 1 us/div"
waitFor "$status" "value enumerator $running" "the acquisition status is not ACQrunning after roll"
waitUntil "the demultiplexers are still in roll" demuxBits 0x0
frames=$(number demuxAcqSimFramesAcquired)
moreFrames() { local n; n=$(number demuxAcqSimFramesAcquired); [ -n "$n" ] && [ "$n" -gt $((frames + 2)) ]; }
waitUntil "no real-time frame after roll" moreFrames

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "AcqExecutor Assert" "$out" && fail "an acquisition executor asserted"
echo "roll system test passed"
