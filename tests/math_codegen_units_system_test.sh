#!/usr/bin/env bash
# The compiler's code generators, keyword elements and units strategies in the
# booted firmware: the start-up script runs clean with them, the generator
# display is published to the shell, no assertion failed and no task is stopped.
# Usage: math_codegen_units_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-codegen-units-system
out=$work/board.out

startBoard
ask 'lkup "MathMeasDisplayCodeGenerator"'
grep -q "MathMeasDisplayCodeGenerator" <<<"$answer" || fail "the generator display is not published: $answer"
# The libraries' prototypes are made at start-up.
ask "ptcbMathMeasVectorPlus"
v=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
[ -n "$v" ] && [ "$v" != 0 ] || fail "the start-up made no prototypes: $answer"
noTaskStopped "after the start-up"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"
echo PASS
