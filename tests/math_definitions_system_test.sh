#!/usr/bin/env bash
# Math definitions compiled in order on the booted instrument, set through a
# client queue of "tmgr": math 1 = "CH1+CH2" switched on is taken, compiled into a
# program and computed; "CH1+" is refused (the text reads back "CH1+CH2") with the
# error system's syntax index 4; "MATH1*2", a math in its own definition, is
# refused with index 0; with math 2 = "MATH1" on, math 1 = "MATH2" (the two read
# each other) is refused with error 99. An immediate rise on channel 1, started,
# compiles slot 0, and an immediate executor runs it and is stopped. "tmgr" keeps
# running and no assertion fails. A snapshot on channel 1 compiles slot 0 anew;
# one on channel 3, which is off, is refused with 102.
# Usage: math_definitions_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-definitions-system
out=$work/board.out

# The text the shell printed below the "value =" line of the last answer asked.
text() { awk '/^  / { t = substr($0, 3) } END { printf "%s", t }' <<<"$answer"; }
# long ID ELEMENT: the value of a long parameter's element.
long() {
  ask "isdbGetParam $1, $2, $2, 0"
  sed -n 's/^ParamID.*, value = \(-\{0,1\}[0-9]*\)$/\1/p' <<<"$answer" | head -n 1
}
# expression MATH TEXT: mathWfmMgr_exprMath element MATH (0-3) = TEXT, a string
# record of the count and then the characters; returns once "tmgr" completed the
# batch, so a refused text has been refused by then.
expressions=0
expression() {
  expressions=$((expressions + 1))
  local e=e$expressions n=${#2}
  printf '%s\n' "$e = calloc 1, 132" "memcpy $e, \"XXXX$2\", $((n + 4))" "n$e = $n" "memcpy $e, &n$e, 4" >&3
  sendSet 0x01658068 "$1" 132 "$e"
}
reads() { ask "isdbGetParam 0x01658068, $1, $1, 0"; [ "$(text)" = "$2" ]; }
syntaxIndex() { long 0x01558054 -1; }
# The error the last refused transaction posted: the reporter's first queue slot.
firstError() {
  ask "dbgPrintQueue"
  awk -F'\t' '$1 == "0" { print $2 + 0; exit }' <<<"$answer"
}

startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
openClientQueue
printf '%s\n' "vOn = 0x00268004" "pOn = calloc 1, 4" "memcpy pOn, &vOn, 4" >&3

# Taken and, once on, compiled in order into a program that the math block runs.
expression 0 "CH1+CH2"
reads 0 "CH1+CH2" || fail "\"CH1+CH2\" was not taken: $(text)"
[ "$(long 0x00C0C054 0)" != 0 ] || fail "no token stack for \"CH1+CH2\""
[ "$(long 0x00C08054 0)" = 0 ] || fail "math 1 compiled while off"
sendSet 0x003C8070 4 4 pOn   # wfmMgr_state, math 1 ON
program=$(long 0x00C08054 0)
[ -n "$program" ] && [ "$program" != 0 ] || fail "math 1 switched on has no program"
waitFor 'mathExecutionCount' "^value = [1-9]" "math 1 computes no values"

# Refused: a syntax error at the definition's fifth character.
expression 0 "CH1+"
reads 0 "CH1+CH2" || fail "\"CH1+\" replaced \"CH1+CH2\": $(text)"
[ "$(syntaxIndex)" = 4 ] || fail "\"CH1+\": syntax index $(syntaxIndex), not 4"
[ "$(firstError)" = 68 ] || fail "\"CH1+\": error $(firstError), not 68"
[ "$(long 0x00C08054 0)" = "$program" ] || fail "the refused \"CH1+\" replaced math 1's program"

# Refused: math 1 in its own definition, reported at the definition's start.
expression 0 "MATH1*2"
reads 0 "CH1+CH2" || fail "\"MATH1*2\" replaced \"CH1+CH2\": $(text)"
[ "$(syntaxIndex)" = 0 ] || fail "\"MATH1*2\": syntax index $(syntaxIndex), not 0"

# Refused: two maths that read each other.
expression 1 "MATH1"
sendSet 0x003C8070 5 4 pOn   # math 2 ON
reads 1 "MATH1" || fail "math 2 = \"MATH1\" was not taken: $(text)"
[ "$(long 0x00C08054 1)" != 0 ] || fail "math 2 switched on has no program"
expression 0 "MATH2"
reads 0 "CH1+CH2" || fail "math 1 = \"MATH2\" was taken while math 2 reads math 1: $(text)"
[ "$(firstError)" = 99 ] || fail "math 1 = \"MATH2\": error $(firstError), not 99"

# An immediate rise on channel 1, started, compiles slot 0 in order.
printf '%s\n' "rise = 0x0025C084" "pRise = calloc 1, 4" "memcpy pRise, &rise, 4" \
  "ch1 = 0x00448004" "pCh1 = calloc 1, 4" "memcpy pCh1, &ch1, 4" \
  "start = 0x002B4004" "pStart = calloc 1, 4" "memcpy pStart, &start, 4" >&3
sendSet 0x00778270 0 4 pRise    # measMgr_type element 0 = MEASrise
sendSet 0x0042C070 0 4 pCh1     # measMgr_source1 element 0 = WFMch1
[ "$(long 0x00AAC054 0)" = 0 ] || fail "slot 0 has a program before the immediate rise started"
answerMatches "mathSdtDebug = 1" "value = " || fail "mathSdtDebug: $answer"
sendSet 0x00E54070 -1 4 pStart  # measMgr_doImmedMeas = START
[ "$(long 0x00AAC054 0)" != 0 ] || fail "the immediate rise compiled no program into slot 0"
# The math block ran it in an immediate executor of its own (target slot 13),
# which it stops once its one execution is over.
waitPrinted "MathExec Immed 13: stopSlotUse: stopProc Begin" "no immediate executor ran the compiled slot 0"
answerMatches "mathSdtDebug = 0" "value = " || fail "mathSdtDebug: $answer"

# A snapshot on channel 1 prepares slot 0 anew; on channel 3, which is off, it is
# refused with 102 and slot 0 keeps its program.
immediate=$(long 0x00AAC054 0)
printf '%s\n' "done = 0x000B8004" "pDone = calloc 1, 4" "memcpy pDone, &done, 4" \
  "ch3 = 0x00450004" "pCh3 = calloc 1, 4" "memcpy pCh3, &ch3, 4" >&3
sendSet 0x0046C0F0 -1 4 pStart  # measMgr_snapshot = START
snapshot=$(long 0x00AAC054 0)
[ "$snapshot" != 0 ] && [ "$snapshot" != "$immediate" ] || fail "the snapshot compiled no program into slot 0"
sendSet 0x0046C0F0 -1 4 pDone
sendSet 0x0042C070 0 4 pCh3     # measMgr_source1 element 0 = WFMch3
sendSet 0x0046C0F0 -1 4 pStart
[ "$(firstError)" = 102 ] || fail "a snapshot of channel 3: error $(firstError), not 102"
[ "$(long 0x00AAC054 0)" = "$snapshot" ] || fail "the refused snapshot replaced slot 0's program"

ask "i"
grep -qE "^ *tmgr " <<<"$answer" || fail "no \"tmgr\" in the task list: $answer"
noTaskStopped "after the math definitions"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "math definitions system test passed"
