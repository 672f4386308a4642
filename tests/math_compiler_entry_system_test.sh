#!/usr/bin/env bash
# The statement compiler in the booted firmware, through the shell's compile
# display: a math statement shows its code blocks and identifiers, and the
# identifiers lead to the statement's own operators with the product before the
# sum, as the precedence of the language orders them; AVG of a channel compiles
# too; a statement cut after its operator and a spectrum of a reference are
# refused with their messages and positions. Afterwards the shell answers, no
# task (the constraint task "tmgr" and the shell's call tasks among them) is
# stopped and no assertion failed.
# Usage: math_compiler_entry_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-compiler-entry-system
out=$work/board.out

valueOf() { sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$1" | tail -n 1; }

# The keyword each identifier of the program's first block belongs to, in order.
elementsOfProgram() {
  local ids id names=""
  ids=$(sed -n 's/.*program block 0: mode [0-9]*, identifiers\(.*\)$/\1/p' <<<"$1" | head -n 1)
  [ -n "$ids" ] || fail "no identifiers of block 0 in: $1"
  for id in $ids; do
    grep -q "ID = $id\$" <<<"$1" || fail "identifier $id is not in the code block summary: $1"
    ask "MathMeasDisplayCodeGenerator $id"
    names+=" $(sed -n 's/.*ELEMENT NAME - \([^,]*\), LIB.*/\1/p' <<<"$answer" | head -n 1)"
  done
  echo "$names "
}

startBoard

ask 'mathmeasCompileShow "MATH1=CH1+CH2*2"'
shown=$answer
[ "$(valueOf "$shown")" = 0 ] || fail "MATH1=CH1+CH2*2 does not compile: $shown"
grep -q "CODE BLOCK SUMMARY:" <<<"$shown" || fail "no code block summary: $shown"
grep -qE "(Threaded|NonThreaded) ID = [0-9]+" <<<"$shown" || fail "no identifiers in the summary: $shown"
grep -q "2 source(s), 1 constant(s)" <<<"$shown" || fail "not two sources and one constant: $shown"
names=$(elementsOfProgram "$shown")
times=${names%% \* *}
plus=${names%% + *}
[ "$times" != "$names" ] && [ "$plus" != "$names" ] || fail "no product or sum among the identifiers:$names"
[ ${#times} -lt ${#plus} ] || fail "the sum is computed before the product:$names"
grep -q " = " <<<"$names" || fail "no store among the identifiers:$names"

ask 'mathmeasCompileShow "MATH1=AVG(CH1)"'
shown=$answer
[ "$(valueOf "$shown")" = 0 ] || fail "MATH1=AVG(CH1) does not compile: $shown"
grep -q "CODE BLOCK SUMMARY:" <<<"$shown" || fail "no code block summary for AVG: $shown"
grep -qE "(Threaded|NonThreaded) ID = [0-9]+" <<<"$shown" || fail "no identifiers for AVG: $shown"
names=""
for id in $(sed -n 's/.*program block [0-9]*: mode [0-9]*, identifiers\(.*\)$/\1/p' <<<"$shown"); do
  ask "MathMeasDisplayCodeGenerator $id"
  names+=" $(sed -n 's/.*ELEMENT NAME - \([^,]*\), LIB.*/\1/p' <<<"$answer" | head -n 1)"
done
grep -q " AVG" <<<"$names" || fail "AVG's code is not in the program:$names"

ask 'mathmeasCompileShow "MATH1=CH1+"'
shown=$answer
[ "$(valueOf "$shown")" = -1 ] || fail "MATH1=CH1+ is not refused: $shown"
grep -q 'error 1: "Failed to recognize a token" at 10$' <<<"$shown" || fail "no unknown token at 10 first: $shown"
last=$(grep 'error [0-9]*: ' <<<"$shown" | tail -n 1)
grep -q '"Missing or invalid expression"' <<<"$last" || fail "the last error is not the statement's: $shown"
grep -q "non-recoverable" <<<"$shown" || fail "the refusal is recoverable: $shown"

ask 'mathmeasCompileShow "MATH1=SPECTRALMAG(REF1)"'
shown=$answer
[ "$(valueOf "$shown")" = -1 ] || fail "a spectrum of REF1 is not refused: $shown"
grep -q '"SPECTRAL: single argument expected (Ch or Math)"' <<<"$shown" || fail "no spectral message: $shown"
grep -q "error code 67" <<<"$shown" || fail "not the spectral syntax error's code: $shown"

noTaskStopped "after the compiles"
grep -qE '^ *tmgr ' <<<"$answer" || fail "no tmgr in the task list: $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"
echo PASS
