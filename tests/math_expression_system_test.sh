#!/usr/bin/env bash
# Math 1's expression on the booted instrument: mathWfmMgr_exprMath element 0
# written "CH1+" through a client queue of "tmgr" is refused (it reads back its
# previous text and no program is stored), written "CH1" it is taken and a
# program handle is stored; "CH1+" once more leaves "CH1".
# Usage: math_expression_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-expression-system
expr="isdbGetParam 0x01658068, 0, 0, 0"      # mathWfmMgr_exprMath[0]
program="isdbGetParam 0x00C08054, 0, 0, 0"   # mathWfmMgr_parsedExprMathPtr[0]
# The text the shell printed below the last LINE's "value =" line.
text() {
  awk -v line="-> $1" '$0 == line { inside = 1; t = ""; next }
    inside && /^-> / { inside = 0 }
    inside && /^  / { t = substr($0, 3) }
    END { printf "%s", t }' "$out"
}

out=$work/board.out
startBoard
echo "$expr" >&3
for _ in $(seq 1 100); do
  sleep 0.2
  after "$expr" | grep -q "ParamID" && break
  kill -0 $pid 2>/dev/null || fail "rtboard ended early"
done
after "$expr" | grep -q "ParamID" || fail "no expression after boot"
echo "q = 0" >&3
echo "m = 0" >&3
echo "tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1" >&3

# send WORD: one request with the expression of a string record whose first eight
# bytes are WORD (the count, then up to four characters; the rest is zero).
send() {
  cat >&3 <<INPUT
w = $1
s = calloc 1, 132
memcpy s, &w, 8
tmgrReqMessAddRequest m, 0x01658068, 0, 132, s
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
}
# settle WANT: waits until the expression reads WANT.
settle() {
  for _ in $(seq 1 50); do
    echo "$expr" >&3
    sleep 0.2
    [ "$(text "$expr")" = "$1" ] && return 0
    kill -0 $pid 2>/dev/null || fail "rtboard ended early"
  done
  return 1
}

send 0x2B31484300000004   # "CH1+"
sleep 1
settle "" || fail "\"CH1+\" was taken: $(text "$expr")"
echo "$program" >&3
sleep 0.3
after "$program" | grep -q "^ParamID.*, value = 0$" || fail "a program was stored for \"CH1+\""

send 0x0031484300000003   # "CH1"
settle "CH1" || fail "\"CH1\" was not taken: $(text "$expr")"
echo "$program" >&3
sleep 0.3
after "$program" | grep -q "^ParamID.*, value = [1-9][0-9]*$" || fail "no program handle for \"CH1\""

send 0x2B31484300000004   # "CH1+" again
sleep 1
settle "CH1" || fail "\"CH1+\" replaced \"CH1\": $(text "$expr")"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "math expression system test passed"
