#!/usr/bin/env bash
# Math 1's expression on the booted instrument: mathWfmMgr_exprMath element 0
# written "CH1+" through a client queue of "tmgr" is refused (it reads back its
# previous text and no definition is stored), written "CH1" it is taken and its
# token stack's handle is stored; "CH1+" once more leaves "CH1".
# Usage: math_expression_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-expression-system
expr="isdbGetParam 0x01658068, 0, 0, 0"      # mathWfmMgr_exprMath[0]
program="isdbGetParam 0x00C0C054, 0, 0, 0"   # mathWfmMgr_tokenStackPtr[0]
# The text the shell printed below the "value =" line of the last answer asked.
text() { awk '/^  / { t = substr($0, 3) } END { printf "%s", t }' <<<"$answer"; }

out=$work/board.out
startBoard
waitFor "$expr" "ParamID" "no expression after boot"
openClientQueue

# send WORD: one request with the expression of a string record whose first eight
# bytes are WORD (the count, then up to four characters; the rest is zero); returns
# once "tmgr" completed the batch, so a refused text has been refused by then.
send() {
  printf '%s\n' "w = $1" "s = calloc 1, 132" "memcpy s, &w, 8" >&3
  sendSet 0x01658068 0 132 s
}
# reads WANT: the expression reads WANT.
reads() { ask "$expr"; [ "$(text)" = "$1" ]; }

send 0x2B31484300000004   # "CH1+"
reads "" || fail "\"CH1+\" was taken: $(text)"
ask "$program"
grep -q "^ParamID.*, value = 0$" <<<"$answer" || fail "a definition was stored for \"CH1+\""

send 0x0031484300000003   # "CH1"
reads "CH1" || fail "\"CH1\" was not taken: $(text)"
ask "$program"
grep -q "^ParamID.*, value = [1-9][0-9]*$" <<<"$answer" || fail "no definition handle for \"CH1\""

send 0x2B31484300000004   # "CH1+" again
reads "CH1" || fail "\"CH1+\" replaced \"CH1\": $(text)"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "math expression system test passed"
