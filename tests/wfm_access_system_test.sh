#!/usr/bin/env bash
# The waveform functions on the booted instrument: the shell makes a single vector
# set, lays out its curve, asks its sizes, lends it a block of curve storage and
# dumps it through the immediate log; a block too small is reported and fails its assertion in the call's own
# task, which stays suspended while the shell goes on; a previewed waveform becomes
# normal; segmented sets are duplicated with their frames.
# Usage: wfm_access_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork wfm-access

# number LINE: the value the shell answered LINE with (decimal).
number() { sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | head -n 1; }

out=$work/board.out
startBoard
ask "h = wfmCreateWaveformSet 0, 2, 1, 1"
handle=$(number)
[ -n "$handle" ] && [ "$handle" != 0 ] || fail "no set was made: $answer"
ask "setWaveformSizeAndOffsets h, 0, 16, 500, 16, 0, 0, 0, 0"
waitFor "wfmGetSizeOfCurveBufferToAllocateInBytes h" "^value = 1064 " "the curve does not need 1064 bytes"
waitFor "wfmGetRecordLength h" "^value = 500 " "the record is not 500 points long"
waitFor "wfmIsBufferNeeded h" "^value = 1 " "a vector set needs no buffer"
waitFor "wfmGetCurveDataOffsetInBytes h" "^value = 32 " "the data do not start after 16 points of 2 bytes"

# Curve storage from the shell's heap: the curve fills the block exactly.
ask "b = calloc 1, 1064"
block=$(number)
[ -n "$block" ] && [ "$block" != 0 ] || fail "no block: $answer"
ask "wfmSetAllCurveBufferPtrs h, b, 1064"
ask "wfmGetCurveBufferStartPtr h"
[ "$(number)" = "$block" ] || fail "the curve does not start at the block ($block): $answer"
ask "wfmGetCurveBufferEndPtr h"
[ "$(number)" = "$((block + 1064))" ] || fail "the curve does not end 1064 bytes on: $answer"

# The set's dump: the set's lines, then its vector record's, each a line of the
# immediate log (">> " in front), all written before the call returns.
ask "wfmDataDump h"
dumpLine() { printf '>> %15s %20s == %15s' "$@"; }
grep -qxF -- "$(dumpLine WFM_FACADE setType WFMSET_SINGLE)" <<<"$answer" ||
  fail "the dump did not name the set's kind in the log: $answer"
grep -qxF -- "$(dumpLine SCOPEDATA type WFMDATA_VECTOR)" <<<"$answer" ||
  fail "the dump did not name the record's kind in the log: $answer"
grep -qxF -- "$(dumpLine Curve stateFlags.flagValid WFM_CURVEFLAG_NO)" <<<"$answer" ||
  fail "the dump did not list the record's curve in the log: $answer"
unlogged=$(grep -F " == " <<<"$answer" | grep -v "^>> ")
[ -z "$unlogged" ] || fail "dump lines outside the immediate log: $unlogged"

# One byte short: the report names curve 0 of waveform 0 and the limit, the call's
# task is suspended and the shell answers the next line.
ask "wfmSetAllCurveBufferPtrs h, b, 1063"
grep -qF "wfmSetAllCurveBufferPtrs: task tShellCall" <<<"$answer" && grep -qF "suspended" <<<"$answer" ||
  fail "the failing call's task was not reported suspended: $answer"
waitPrinted "wfmSetAllCurveBufferPtrs()"
waitPrinted "curveIndex = 0"
waitPrinted "$(printf 'maxPointer = %x' $((block + 1063)))" "the report does not name the block's end"
waitPrinted "Assertion failed: blockHoldsCurve"
waitFor "wfmGetRecordLength h" "^value = 500 " "the shell did not answer after the failed call"

# A previewed waveform of 1000 points of 1 ns triggered at 500 ns becomes normal
# once, its horizontal reference at the middle (floating-point arguments reach the
# function as doubles).
ask "setWaveformSizeAndOffsets h, 0, 0, 1000, 0, 0, 0, 0, 0"
ask "wfmSetImplicitDimensionScale h, 1e-9"
ask "wfmSetTriggerPosition h, 5e-7"
ask "wfmSetImplicitDimensionUserViewPointDensity h, 1, 0, 0"
ask "wfmMakeWfmNotPreviewed h"
waitFor "wfmGetAccumulatedWfmCnt h, 0" "^value = 1 " "the previewed waveform did not become normal"
near() { awk -v v="$(sed -n 's/^value = \([-0-9.e+]*\).*/\1/p' <<<"$answer" | head -n 1)" -v w="$1" \
  'BEGIN { d = v - w; if (d < 0) d = -d; exit !(v != "" && d <= 1e-9 * (w < 0 ? -w : w)) }'; }
ask "wfmGetHorizontalReference h, 0, 0"
near 50 || fail "the horizontal reference is not 50: $answer"
ask "wfmGetImplicitDimensionUserViewScale h, 0, 0"
near 5e-8 || fail "the user-view scale is not 50 ns: $answer"

ask "wfmHdrDelete h"
ask "free b"

# A segmented set's duplicate keeps its 4 frames of 1064 bytes; one that reports no
# frames is duplicated with one.
ask "s = wfmCreateWaveformSet 1, 2, 1, 4"
ask "setWaveformSizeAndOffsets s, 0, 16, 500, 16, 0, 0, 0, 0"
ask "wfmSetNumberOfTrevanishs s, 4"
ask "d = wfmHdrDuplicate s"
waitFor "wfmGetSizeOfCurveBufferToAllocateInBytes d" "^value = 4256 " "the duplicate does not hold 4 frames"
ask "wfmSetNumberOfTrevanishs s, 0"
ask "e = wfmHdrDuplicate s"
waitFor "wfmGetSizeOfCurveBufferToAllocateInBytes e" "^value = 1064 " "the duplicate of no frames does not hold one"
ask "wfmHdrDelete e"
ask "wfmHdrDelete d"
ask "wfmHdrDelete s"
waitFor "tmgrPowerupComplete" "^value = 1 " "the instrument did not go on after the set was deleted"
endBoard
[ "$(grep -c "Assertion failed" "$out")" -eq 1 ] || fail "assertions other than the short block's failed"
echo "waveform access system test passed"
