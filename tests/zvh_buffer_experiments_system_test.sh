#!/usr/bin/env bash
# The fast raster set-up's buffer-size experiments on the booted board, switched
# from the shell as an engineer would: with trigPosDebug 1, offsetBufsize and
# offsetBufCount are added to the selected buffer row's size and maps per bank, and
# with resetBufsize 1 as well, oldBufsize and oldBufCounts replace them; the set-up
# prints the figures and programs the demuxes from them (buffer stop = size / 16 - 1,
# acquisition stop = size / 32 + 8408 - 1 in real time, maps per bank = count).
# With trigPosDebug 0 the switches change nothing.
# Usage: zvh_buffer_experiments_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork zvh-buffer-experiments

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
stopAcquisitions   # nothing but the shell sets the demuxes up from here on

# setUp WHAT SIZE COUNT: the 40 us/div sample raster of channel 1 (row 18: one map a
# bank) with a queue length of 6336 bytes programs a buffer of SIZE bytes and COUNT maps.
setUp() {
  local what=$1 size=$2 count=$3 reg want
  ask "setupDemuxForZvh 18, 0, 1, 6336, 5000"
  for reg in BUFFSTOP AGSTOPLSB BUFSPERBANK; do
    case $reg in
      BUFFSTOP) want=$((size / 16 - 1)) ;;
      AGSTOPLSB) want=$((size / 32 + 8408 - 1)) ;;
      BUFSPERBANK) want=$count ;;
    esac
    answerMatches "raxDbgRead \"DEMUX[DIGA]/$reg\"" "\\{$want = " || fail "$what: $reg is not $want: $answer"
  done
}
ask "offsetBufsize = 3200"
ask "offsetBufCount = 1"
ask "oldBufsize = 1600"
ask "oldBufCounts = 3"
ask "resetBufsize = 1"
setUp "switches off" 6336 1
printed "+++oldBufsize" && fail "the set-up printed the experiment without trigPosDebug"
ask "resetBufsize = 0"
ask "trigPosDebug = 1"
setUp "offsets" 9536 2
printed "+++oldBufsize = 1600  offsetBufsize = 3200 usedBuf1 = 9536 " || fail "offsets: the sizes were not printed"
printed "   oldBufCounts = 3  offsetBufCount = 1 usedBuf0 = 2 " || fail "offsets: the counts were not printed"
ask "resetBufsize = 1"
setUp "reset" 1600 3
printed "usedBuf1 = 1600 " || fail "reset: the size was not printed"
noTaskStopped "after the set-ups"
endBoard
echo PASS
