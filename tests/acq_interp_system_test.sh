#!/usr/bin/env bash
# Interpolated real-time acquisitions on the booted instrument: the digitizer's
# set-up made the four coefficient tables; a time per division finer than the
# digitizer's sample interval, set through a transaction-manager client queue,
# makes the trigger-position update interpolate: the acquisition record then shows
# isInterp 1 with the L and D of the delivered ratio, and acquisitions go on being
# moved into the slot through the interpolating mover without a failed assertion.
# Usage: acq_interp_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-interp-system
out=$work/board.out
on=0x00268004

startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
grep -qF -- "-> digitizerSetup" "$out" || fail "the start-up script did not set up the digitizer"
ask "acqSinxFilter"
grep -q "value = 0 " <<<"$answer" && fail "no coefficient table after the digitizer set-up: $answer"
waitFor "acqInterpParams" "value = [1-9]" "the timebase did not initialise the acquisition record"

# number LINE: the integer value of LINE's answer.
number() { ask "$1"; sed -n 's/.*value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }
# field NAME: NAME's value in the last printInterpParams.
field() { sed -n "s/^ interpParams->$1= \(.*\)$/\1/p" <<<"$answer" | tail -n 1; }

openClientQueue
# Channel 1 on (wfmMgr_state element 1), so that its slot is acquired.
cat >&3 <<INPUT
flag = $on
w = calloc 1, 4
memcpy w, &flag, 4
INPUT
sendSet 0x003C8070 1 4 w

# Real time with interpolation rather than equivalent time (acqMgr_repet := ACQit),
# then horzCmdr_mainTDiv := 400 ps (the double's bit pattern; the node in use makes
# it 500 ps), far finer than the digitizer's sample interval over a division.
cat >&3 <<INPUT
rp = 0x016DC004
r = calloc 1, 4
memcpy r, &rp, 4
INPUT
sendSet 0x0000C270 -1 4 r
cat >&3 <<INPUT
td = 0x3DFB7CDFD9D7BDBB
tdv = calloc 1, 8
memcpy tdv, &td, 8
INPUT
sendSet 0x009E4260 -1 8 tdv
waitFor "printInterpParams &acqInterpArgs" " interpParams->isInterp= 1" \
  "the acquisition record does not interpolate at 400 ps/div"
ratio=$(field interpFactorFloat)
L=$(field horZoomFactor)
D=$(field decRatio)
[ -n "$ratio" ] && [ -n "$L" ] && [ -n "$D" ] || fail "no ratio, L or D in: $answer"
# The L and D findIntDivisorFromFloat gives for the delivered ratio (limit 400).
ask "l = 0"
ask "findIntDivisorFromFloat &l, 400, $ratio"
expectD=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
expectL=$(number "l")
[ "$D" = "$expectD" ] && [ "$L" = "$expectL" ] ||
  fail "ratio $ratio: L $L, D $D, but findIntDivisorFromFloat gives $expectL, $expectD"
[ "$L" -gt 1 ] || fail "ratio $ratio does not interpolate (L $L)"

# Acquisitions go on through an interpolating mover: with two digitizers
# interleaved the sub-sample deskew is allowed, so the deskew filter's mover
# interpolates (it points the filter record's output into the slot); otherwise the
# acquisition mover sets the record's output length.
moverRan() {
  ask "printInterpFilterParams acqDeskewParams"
  grep -qE "^ Params->outputPtr= 0x[1-9a-f]" <<<"$answer" && return 0
  ask "printInterpParams &acqInterpArgs"
  grep -qE "^ interpParams->outputLength= [1-9]" <<<"$answer"
}
waitUntil "no interpolating mover ran" moverRan
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "overrun the bridge" "$out" && fail "the mover's bridge overran"
echo "acquisition interpolation system test passed (ratio $ratio, L $L, D $D)"
