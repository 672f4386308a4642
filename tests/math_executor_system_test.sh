#!/usr/bin/env bash
# The math block on the booted instrument: the up-mapper "aMathUpMapper" exists as
# soon as the start-up script is through, at kernel priority 150 (POSIX 105); the
# timed-operations sender is in "Rtl_Dll"; with
# channel 1 on (its factory state), math 1 defined as "CH1" and switched on
# through a client queue of "tmgr", the math net manager creates "aMathExecutor".
# acqMgr_rollAllowsMathMeasToRun reads DBMStrue after boot and math 1 computes
# values; DBMSfalse (record 800's run flag 0) makes the following results null
# waveforms, DBMStrue brings values back.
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

# acqMgr_rollAllowsMathMeasToRun: DBMStrue (0x008B4004) from the factory.
waitFor 'isdbGetParam 0x01360070, -1, -1, 0' "index = -1, value = 0x8b4004$" "acqMgr_rollAllowsMathMeasToRun is not DBMStrue after boot"
# count LINE: the number the shell answers to LINE now.
count() {
  ask "$1"
  sed -n 's/^value = \([0-9-]*\).*/\1/p' <<<"$answer" | head -n 1
}
waitFor 'mathExecutionCount' "^value = [1-9]" "math 1 computes no values"
[ "$(count mathNullDisplayCount)" = 0 ] || fail "null waveforms while math may run"

printf '%s\n' "dbmsFalse = 0x008B0004" "f = calloc 1, 4" "memcpy f, &dbmsFalse, 4" >&3
sendSet 0x01360070 -1 4 f
waitFor 'mathNullDisplayCount' "^value = [1-9]" "no null waveform once math may not run"
# From the first null result on, every result is one: nothing is computed.
executed=$(count mathExecutionCount)
nulls=$(count mathNullDisplayCount)
moreNulls() { [ "$(count mathNullDisplayCount)" -ge $((nulls + 3)) ]; }
waitUntil "null waveforms stopped coming" moreNulls
[ "$(count mathExecutionCount)" = "$executed" ] || fail "math 1 computed values while math may not run"

printf '%s\n' "dbmsTrue = 0x008B4004" "t = calloc 1, 4" "memcpy t, &dbmsTrue, 4" >&3
sendSet 0x01360070 -1 4 t
computed() { [ "$(count mathExecutionCount)" -gt "$executed" ]; }
waitUntil "no values once math may run again" computed
noTaskStopped "math executors on the environment manager"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"
echo PASS
