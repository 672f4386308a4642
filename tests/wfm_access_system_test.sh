#!/usr/bin/env bash
# The waveform functions on the booted instrument: the shell makes a single vector
# set, lays out its curve, asks its sizes, lends it a block of curve storage, dumps
# and deletes it; a block too small is reported and fails its assertion in the call's
# own task, which stays suspended while the shell goes on.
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

# The set's dump: the set's lines, then its vector record's.
ask "wfmDataDump h"
waitPrinted "WFMSET_SINGLE" "the dump did not name the set's kind"
waitPrinted "WFMDATA_VECTOR" "the dump did not name the record's kind"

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

ask "wfmHdrDelete h"
ask "free b"
waitFor "tmgrPowerupComplete" "^value = 1 " "the instrument did not go on after the set was deleted"
endBoard
[ "$(grep -c "Assertion failed" "$out")" -eq 1 ] || fail "assertions other than the short block's failed"
echo "waveform access system test passed"
