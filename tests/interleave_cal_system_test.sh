#!/usr/bin/env bash
# The interleave calibration on the booted instrument: an illegal mode is refused,
# right after power-up with the acquisitions running and the vertical task busy;
# measuring the four-way mode 7 on the simulated board's calibration oscillator
# shows each pipe's hidden timing error (less the pipes' mean, as a late pipe's
# negative error); the calibration then converges in every mode, and the same
# measurement finds every pipe within the tolerance; a hidden error beyond what the
# phase DAC can correct stops its constant at the end of the range (logged) and
# fails the calibration with the mode it could not converge.
# Usage: interleave_cal_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork interleave-cal-system
out=$work/board.out

# askLong LIMIT LINE: ask with a longer limit, for a whole calibration.
askLong() {
  local limit=$1 mark="# answered $BASHPID.$(date +%s%N)" start=$SECONDS
  printf '%s\n%s\n' "$2" "$mark" >&3
  until grep -qxF -- "-> $mark" "$out"; do
    ownAlive $pid || fail "rtboard ended early (asking: $2)"
    [ $((SECONDS - start)) -lt "$limit" ] || fail "no answer within ${limit}s to: $2"
    pause 0.2
  done
  answer=$(awk -v line="-> $2" -v mark="-> $mark" '$0 == mark { printf "%s", text; exit }
    $0 == line { text = ""; inside = 1; next }
    inside { text = text $0 "\n" }' "$out")
}
# Number of "value = N".
valueOf() { grep -oE 'value = -?[0-9]+' <<<"$1" | head -n 1 | grep -oE -- '-?[0-9]+$'; }
# The ps column of mode 7's pipe table (eight lines "pipe offset amp phase ps name").
psColumn() { awk '/^Pipe#/ { t = 1; next } t && /^ +[0-7] +/ { print $5; if (++n == 8) exit }' <<<"$1"; }
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && d >= -t) }'; }

startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"

# Right after power-up, the start-up acquisitions running: the measurement stops
# them itself and refuses the illegal mode. Its set-up of the channels runs in the
# shell's task while the vertical task applies channel settings; each round sends a
# volts/div change of every channel first so that both change the channels at once.
engineStarts() { ask "acqEngineStartCount"; grep -oE 'value = [0-9]+' <<<"$answer" | head -n 1 | cut -d' ' -f3; }
first=$(engineStarts)
acquiring() { local now; now=$(engineStarts); [ -n "$now" ] && [ -n "$first" ] && [ "$now" -gt "$first" ]; }
waitUntil "the start-up acquisitions do not run" acquiring
openClientQueue
printf '%s\n' "gain0 = calloc 1, 4" "gain1 = calloc 1, 4" "g = 0x3F000000" "memcpy gain0, &g, 4" \
  "g = 0x3F800000" "memcpy gain1, &g, 4" >&3   # 0.5 and 1 V/div
for round in $(seq 0 59); do
  clientBatches=$((clientBatches + 1))
  printf '%s\n' "tmgrQueueLockQueue q, 0" "tmgrReqMessClearList m, 0" >&3
  for ch in 0 1 2 3; do   # signalPathMgr_gainReq
    echo "tmgrReqMessAddRequest m, 0x0066405C, $ch, 4, gain$((round % 2))" >&3
  done
  printf '%s\n' "tmgrReqMessSetRequestType m, 0" "tmgrQueueSendTransRequest q" >&3
  ask "testInterleave 25, 1"
  printed "Exception in task" && fail "testInterleave 25 with the board busy faulted (round $round)"
  grep -q "Illegal interleave mode!!" <<<"$answer" || fail "mode 25 was not refused (round $round)"
  [ "$(valueOf "$answer")" = 1 ] || fail "testInterleave 25 did not answer 1 (round $round)"
  waitUntil "\"tmgr\" did not complete the volts/div change of round $round" clientBatchesComplete
done

waitFor "wfmMemInitialized" "value = 1 " "the waveform memory was not initialised"
# As the compensation calls it: the acquisitions stopped (the board up to its
# stopped state first).
stopAcquisitions

# Mode 7: channel 1 on all eight pipes; pipe j on phase DAC slot 1, 5, 3, 7, 0, 4, 2, 6.
askLong 120 "testInterleave 7, 1"
[ "$(valueOf "$answer")" = 0 ] || fail "testInterleave 7 did not answer 0"
measured=$(psColumn "$answer")
[ "$(wc -l <<<"$measured")" -eq 8 ] || fail "no pipe table for mode 7: $answer"
delays=""
for slot in 1 5 3 7 0 4 2 6; do
  ask "calOscSimPipeDelay $slot"
  delays="$delays $(grep -oE 'value = -?[0-9.e+-]+' <<<"$answer" | head -n 1 | cut -d' ' -f3)"
done
mean=$(awk -v d="$delays" 'BEGIN { n = split(d, a, " "); for (i = 1; i <= n; ++i) s += a[i]; print s / n }')
j=1
for m in $measured; do
  d=$(awk -v d="$delays" -v j=$j 'BEGIN { split(d, a, " "); print a[j] }')
  want=$(awk -v d="$d" -v mean="$mean" 'BEGIN { print mean - d }')
  near "$m" "$want" 0.5 || fail "pipe $((j - 1)) measured $m ps, its hidden error less the mean is $want"
  j=$((j + 1))
done
spread=$(awk -v d="$delays" 'BEGIN { n = split(d, a, " "); lo = hi = a[1]; for (i = 2; i <= n; ++i) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }; print hi - lo }')
awk -v s="$spread" 'BEGIN { exit !(s > 5) }' || fail "the board's pipes are aligned before any calibration ($spread ps)"

# The calibration: every mode converges.
askLong 900 "interleaveCal 1"
grep -q "failed to converge" <<<"$answer" && fail "a mode did not converge: $answer"
[ "$(valueOf "$answer")" = 0 ] || fail "interleaveCal did not answer 0: $answer"
askLong 120 "testInterleave 7, 1"
for m in $(psColumn "$answer"); do
  near "$m" 0 2.5 || fail "after the calibration a pipe of mode 7 is $m ps off"
done

# A pipe 700 ps late needs 3150 counts more than its DAC can give: its constant stops
# at 4095 (logged), the four-way modes cannot converge, the run fails.
ask "calOscSimSetTimingError 0, 700"
ask "interleaveDebug = 0"
askLong 1200 "interleaveCal 1"
[ "$(valueOf "$answer")" = 1 ] || fail "interleaveCal with an uncorrectable pipe did not answer 1"
grep -q "Interleave calibration failed to converge for mode 7." <<<"$answer" || fail "mode 7 did not report its failure"
waitPrinted "clipped: " "no clip of an interleave constant was logged"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "interleave calibration system test passed"
