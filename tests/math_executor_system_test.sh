#!/usr/bin/env bash
# The math block on the booted instrument: the up-mapper "aMathUpMapper" exists as
# soon as the start-up script is through, at kernel priority 150 (POSIX 105); the
# timed-operations sender is in "Rtl_Dll"; with
# channel 1 on (its factory state), math 1 defined as "CH1" and switched on
# through a client queue of "tmgr", the math net manager creates "aMathExecutor".
# Usage: math_executor_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-executor-system
out=$work/board.out

startBoard
printf '%s\n' 'taskNameToId "aMathUpMapper"' 'taskNameToId "aMathExecutor"' i >&3
waitFor 'i' "^aMathUpMappe " "no aMathUpMapper in the task list"
case "$(value 'taskNameToId "aMathUpMapper"')" in
  "value = -1"*|"") fail "no task aMathUpMapper right after the start-up" ;;
esac
case "$(value 'taskNameToId "aMathExecutor"')" in
  "value = -1"*) ;;
  *) fail "a math executor before any math was switched on" ;;
esac
# The math block's init entered the timed-operations sender in "Rtl_Dll".
printf '%s\n' 'rtl = dlopen "Rtl_Dll", 0' 'dlsym rtl, "sendSdlSignalMathMeasDoTimedOps"' >&3
waitFor 'dlsym rtl, "sendSdlSignalMathMeasDoTimedOps"' "^value = [1-9]" "no sendSdlSignalMathMeasDoTimedOps in Rtl_Dll"
# i: NAME (cut to 12 characters) ENTRY TID PRI STATUS
priority=$(awk '$1 == "aMathUpMappe" { p = $4 } END { print p }' "$out")
[ "$priority" = 150 ] || fail "aMathUpMapper at kernel priority $priority, not 150"

openClientQueue
# mathWfmMgr_exprMath element 0 = "CH1": a string record, the count then the text.
printf '%s\n' "w = 0x0031484300000003" "s = calloc 1, 132" "memcpy s, &w, 8" >&3
sendSet 0x01658068 0 132 s
# wfmMgr_state element 4 (math 1) = ON.
printf '%s\n' "on = 0x00268004" "v = calloc 1, 8" "memcpy v, &on, 4" >&3
sendSet 0x003C8070 4 4 v
waitFor 'taskNameToId "aMathExecutor"' "^value = [0-9]" "no aMathExecutor once math 1 was switched on"
waitFor 'mathNetMgrShow' "^target  0: executor" "math 1's target is not in use"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"
echo PASS
