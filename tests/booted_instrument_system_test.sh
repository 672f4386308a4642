#!/usr/bin/env bash
# The booted instrument from the board's input to the channels' records: the
# timebase's start-up up-maps the record burden (594) and the trigger-record size
# (20); a time/div set through a client queue of "tmgr" reaches the simulated
# digitizers' decimation factor, and halving the sample interval doubles the period
# of the board's sine in an acquired record.
# Usage: booted_instrument_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork booted-instrument
status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 stopped=0x006c8004 run=0x00660004 single=0x00014004

out=$work/board.out
startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"
waitFor "dbmsShowParam 0x0148C050" "value 594 " "acqMgr_recordBurden is not 594 after boot"
waitFor "dbmsShowParam 0x01490050" "value 20 " "acqMgr_sizeOfAcqTrigSpec is not 20 after boot"

# Sets through one client queue: enumerators and doubles from shell variables.
openClientQueue
printf '%s\n' "e = 0" "d = 0" "ev = calloc 1, 4" "dv = calloc 1, 8" >&3
setEnum() {     # PARAMETER ELEMENT ENUMERATOR
  printf '%s\n' "e = $3" "memcpy ev, &e, 4" >&3
  sendSet "$1" "$2" 4 ev
}
setDouble() {   # PARAMETER BIT-PATTERN (of the double)
  printf '%s\n' "d = $2" "memcpy dv, &d, 8" >&3
  sendSet "$1" -1 8 dv
}
tdiv=0x009E4260 runStop=0x00938070

# One sequence at a time, all four channels on (one digitizer each, no interleave).
setEnum 0x00014070 -1 $single   # acqMgr_stopAfter := ACQsingleSeq
for element in 1 2 3; do setEnum 0x003C8070 $element $on; done   # wfmMgr_state
ask "isdbGetParam 0x009D8054, -1, -1, 0"   # horzCmdr_mainRLen
length=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer" | head -1)
[ -n "$length" ] || fail "no record length"

number() { sed -n 's/.*value = \(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$answer" | tail -1; }
starts() { ask "acqEngineStartCount"; number; }
stoppedAfter() {   # the engine started beyond $1 and the acquisition is stopped
  local now
  now=$(starts)
  [ -n "$now" ] && [ "$now" -gt "$1" ] && answerMatches "$status" "value enumerator $stopped"
}
acquireOnce() {    # one single sequence, moved into the slots
  local before
  before=$(starts)
  setEnum $runStop -1 $run
  waitUntil "no single sequence after ${before} engine starts" stoppedAfter "$before"
}
# samples := channel 1's frame $1 as 8-bit sample codes (the stored codes' high byte).
readRecord() {
  ask "acqShowRecord 0, $1"
  grep -q "^record of channel 0 frame $1: " <<<"$answer" || fail "no record of frame $1: $answer"
  points=$(sed -n 's/^record of channel 0 frame [0-9]*: \([0-9]*\) points, \([0-9]*\) .*/\1/p' <<<"$answer")
  samples=$(awk 'NR > 1 && /^-?[0-9]/ { for (i = 1; i <= NF; ++i) { v = $i < 0 ? $i + 65536 : $i; print int(v / 256) } }' <<<"$answer")
  [ "$(wc -l <<<"$samples")" -eq "$points" ] || fail "frame $1: $(wc -l <<<"$samples") codes for $points points"
}
# The mean distance between rising crossings of the sine's middle (128).
sinePeriod() {
  awk 'NR > 1 && prev < 128 && $1 >= 128 { if (first == "") first = NR; last = NR; ++n }
       { prev = $1 }
       END { if (n < 2) print 0; else printf "%.1f\n", (last - first) / (n - 1) }' <<<"$samples"
}
decimation() { ask "demuxAcqSimDecimation $1"; number; }

# Time/div 4 us and 2 us: sample intervals of 40 us / length and half that.
declare -A period
for t in 4 2; do
  case $t in 4) bits=0x3ED0C6F7A0B5ED8D ;; 2) bits=0x3EC0C6F7A0B5ED8D ;; esac
  setDouble $tdiv $bits
  waitFor "isdbGetParam $tdiv, -1, -1, 0" "value = ${t}\.0000e-06" "time/div ${t}e-6 was not taken"
  expected=$((t * 25000 / length))   # t us x 10 divisions / length / 0.4 ns
  for k in 0 1 2 3; do
    waitFor "demuxAcqSimDecimation $k" "value = $expected " "digitizer $k's factor is not $expected at ${t} us/div"
  done
  acquireOnce
  readRecord 0
  period[$t]=$(sinePeriod)
done
# Channel 1's sine has a period of 1 us: 2500 over the factor, in samples.
awk -v a="${period[4]}" -v b="${period[2]}" 'BEGIN { exit !(a > 2 && b > 1.9 * a && b < 2.1 * a) }' ||
  fail "the period went from ${period[4]} to ${period[2]} samples when the sample interval halved"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "booted instrument system test passed (periods ${period[4]} and ${period[2]} samples)"
