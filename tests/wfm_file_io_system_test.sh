#!/usr/bin/env bash
# The waveform header shell tests on the booted instrument: a vector buffer is
# made, filled and printed every tenth sample; the implicit-dimension test answers
# by data type and names an invalid one.
# Usage: wfm_file_io_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork wfm-file-io

out=$work/board.out
startBoard
waitFor "tmgrPowerupComplete" "^value = 1 " "the instrument did not finish its power-up"

ask "wfmTest_initWfmBufferVectorYT 0, 500, -5"
grep -qxF "*** ENTERING wfmTest_initWaveformBuffer..." <<<"$answer" || fail "no entering line: $answer"
[ "$(grep -c '^   \*\*\* buffer\[[0-9]*\] = -5$' <<<"$answer")" -eq 50 ] ||
  fail "not every tenth of 500 samples printed as -5: $answer"
grep -qxF "   *** buffer[10] = -5" <<<"$answer" || fail "sample 10 not printed: $answer"
grep -qxF "   *** buffer[490] = -5" <<<"$answer" || fail "sample 490 not printed: $answer"
grep -qF "buffer[11]" <<<"$answer" && fail "a sample between the tenths was printed: $answer"
grep -qxF "*** EXITING wfmTest_initWaveformBuffer..." <<<"$answer" || fail "no exiting line: $answer"

ask "wfmTest_initWfmBufferVectorYT 4, 20, 3"
grep -qxF "   *** buffer[10] = 3.000000e+00" <<<"$answer" || fail "an FP32 sample not printed with %e: $answer"

ask "wfmTest_ImpDimAnyYT 2, 1"
grep -q "^value = 3 " <<<"$answer" || fail "a vector set does not answer 3: $answer"
ask "wfmTest_ImpDimAnyYT 4, 1"
grep -qxF "   !!! ERROR: unknown or invalid waveform data type" <<<"$answer" ||
  fail "the invalid data type was not named: $answer"
grep -q "^value = 0 " <<<"$answer" || fail "the invalid data type does not answer 0: $answer"

waitFor "tmgrPowerupComplete" "^value = 1 " "the instrument did not go on after the tests"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "waveform file I/O system test passed"
