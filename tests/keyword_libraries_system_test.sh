#!/usr/bin/env bash
# The math and measurement vocabulary in the booted firmware: the start-up
# script's line builds the keyword libraries without an error line or a failed
# assertion, the first code generator made is the number element's (the shell's
# generator display names it "SCALER"), the library roots are set and no task is
# stopped.
# Usage: keyword_libraries_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork keyword-libraries-system
out=$work/board.out

grep -qx "MathMeasCreateTheMathandMeasurementLibraries" "$startup/startup.cmd" ||
  fail "the start-up script does not build the libraries"

startBoard
ask "MathMeasDisplayCodeGenerator 0"
grep -q "SCALER" <<<"$answer" || fail "generator 0 is not the number element's: $answer"
for root in popnelmMathMeasScalerLibRoot popnelmMathMeasOperandLibRoot popnelmMathMeasUserConstLibRoot \
  poprelmMathMeasOperatorLibRoot poprelmMathMeasUnaryOperatorLibRoot pfunelmMathMeasFunctionLibRoot \
  pfunelmMathMeasApplyFunctionLibRoot pitelmMathMeasIteratorLibRoot; do
  ask "$root"
  v=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
  [ -n "$v" ] && [ "$v" != 0 ] || fail "$root is not set after the start-up: $answer"
done
noTaskStopped "after the start-up"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"
echo PASS
