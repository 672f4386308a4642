#!/usr/bin/env bash
# The compiler's status, tokens, semantic analysis and program assembly in the
# booted firmware: the start-up script runs clean with them (the libraries they
# read are not built yet), the code dump's switch is published to the shell,
# starts off and can be set and cleared there, no assertion failed and no task
# is stopped.
# Usage: math_program_assembly_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-program-assembly-system
out=$work/board.out

valueOf() { sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$1" | head -n 1; }

startBoard
ask 'lkup "mathmeasCodeDump"'
grep -q "mathmeasCodeDump" <<<"$answer" || fail "the code dump switch is not published: $answer"
ask "mathmeasCodeDump"
[ "$(valueOf "$answer")" = 0 ] || fail "the code dump is not off after the start-up: $answer"
for v in 1 0; do
  ask "mathmeasCodeDump = $v"
  ask "mathmeasCodeDump"
  [ "$(valueOf "$answer")" = "$v" ] || fail "mathmeasCodeDump set to $v reads: $answer"
done
noTaskStopped "after setting the code dump"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"
echo PASS
