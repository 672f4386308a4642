#!/usr/bin/env bash
# The booted instrument from the board's input to the channels' records: the
# timebase's start-up up-maps the record burden (594) and the trigger-record size
# (20); a time/div set through a client queue of "tmgr" reaches the simulated
# digitizers' decimation factor, and halving the sample interval doubles the period
# of the board's sine in an acquired record; a trigger position of 10 % or 90 % puts
# the triggering sample of a step on the board's input at that point of the record,
# in every frame of a segmented series; the factory internal reference leaves the
# reference reports off, and the external one, picked and reported lost and locked
# again, reaches referenceOscMgr_state.
# Usage: booted_instrument_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork booted-instrument
status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 stopped=0x006c8004 run=0x00660004 stop=0x00664004 single=0x00014004

out=$work/board.out
startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"
waitFor "dbmsShowParam 0x0148C050" "value 594 " "acqMgr_recordBurden is not 594 after boot"
waitFor "dbmsShowParam 0x01490050" "value 20 " "acqMgr_sizeOfAcqTrigSpec is not 20 after boot"
# The boot's channel tables in: one reaching a stopped acquisition previews it again
# (ACQpreviewing), which a single sequence's wait for ACQstopped would not see end.
waitUntil "the probe monitor did not finish the boot's channel tables" bootChannelTablesBuilt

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
tdiv=0x009E4260 tpos=0x009E8060 href=0x00D141E0 runStop=0x00938070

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
# samples := channel 1's frame $1 as the converters' 8-bit codes (the signed high
# byte of each record word plus the middle code 128).
readRecord() {
  ask "acqShowRecord 0, $1"
  grep -q "^record of channel 0 frame $1: " <<<"$answer" || fail "no record of frame $1: $answer"
  points=$(sed -n 's/^record of channel 0 frame [0-9]*: \([0-9]*\) points, \([0-9]*\) .*/\1/p' <<<"$answer")
  precharge=$(sed -n 's/^record of channel 0 frame [0-9]*: [0-9]* points, \([0-9]*\) .*/\1/p' <<<"$answer")
  samples=$(recordCodes <<<"$answer")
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

# A step at the trigger on channel 1: the first high sample lies at the trigger
# position of the record (after its pre-charge).
ask "demuxAcqSimSetStep 0, 10, 200"
stepAt() {   # first := the index of the first high code of $samples
  first=$(awk '$1 >= 128 { print NR - 1; exit }' <<<"$samples")
  [ -n "$first" ] || fail "no high sample in the record"
  awk '$1 < 128 { low = 1 } NR - 1 >= f && $1 < 128 { bad = 1 } END { exit !(low && !bad) }' f="$first" <<<"$samples" ||
    fail "not one step in the record (first high code at $first)"
}
checkPosition() {   # PERCENT FRAME
  local want=$((precharge + length * $1 / 100))
  stepAt
  [ $((first - want)) -le 2 ] && [ $((want - first)) -le 2 ] ||
    fail "at $1 % frame $2: the trigger is at sample $first, not near $want (pre-charge $precharge, length $length)"
}
# The trigger's time from the reference point is 0; the horizontal reference (the
# knob's horizontal position, in percent) places it in the record.
setDouble $tpos 0x0000000000000000
waitFor "isdbGetParam $tpos, -1, -1, 0" "value = 0\.0000e\+00" "trigger position time 0 was not taken"
for p in 10 90; do
  case $p in 10) bits=0x4024000000000000 shown="1\.0000e\+01" ;; 90) bits=0x4056800000000000 shown="9\.0000e\+01" ;; esac
  setDouble $href $bits
  waitFor "isdbGetParam $href, -1, -1, 0" "value = $shown" "horizontal position $p % was not taken"
  acquireOnce
  readRecord 0
  checkPosition $p 0
done

# A segmented series of 3 frames: each frame's trigger at 10 %.
setDouble $href 0x4024000000000000
setEnum 0x00078070 -1 $on   # acqMgr_trevanishMode := ON
printf '%s\n' "e = 3" "memcpy ev, &e, 4" >&3
sendSet 0x00B180D4 -1 4 ev   # trevanish_count := 3
acquireOnce
for f in 0 1 2; do
  readRecord $f
  checkPosition 10 $f
done

# The factory reference is the internal one: no reference reports. The external
# one, once picked, reported lost and locked again.
ask "acqprocSimReportReference 0"
grep -q "value = 0 " <<<"$answer" || fail "the internal reference left the clock reference reports on: $answer"
setEnum 0x01848070 -1 0x00D18004   # referenceOscMgr_source := REFOSCexternal
waitUntil "picking the external reference did not turn the clock reference reports on" \
  answerMatches "acqprocSimReportReference 0" "value = 1 "
waitFor "dbmsShowParam 0x0184C0F0" "value enumerator 0x00d24004" "referenceOscMgr_state is not REFOSClost"
ask "acqprocSimReportReference 1"
waitFor "dbmsShowParam 0x0184C0F0" "value enumerator 0x00d20004" "referenceOscMgr_state is not REFOSClocked"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "booted instrument system test passed (periods ${period[4]} and ${period[2]} samples)"
