#!/usr/bin/env bash
# The execution timer on the booted instrument: after the start-up its task is still
# there a while later, and it logged no report and no failed assertion.
# Usage: execution_timer_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork execution-timer
out=$work/timer.out

timeout 120 "$rtboard" $(boot) >"$out" 2>&1 <<'INPUT'
taskDelay 300
taskNameToId "executionTimer"
i
INPUT
status=$?
[ $status -eq 0 ] || fail "rtboard ended with status $status"

id=$(after 'taskNameToId "executionTimer"' | sed -n 's/.*value = \([0-9-]*\).*/\1/p')
[ -n "$id" ] || fail "no answer to taskNameToId"
[ "$id" != -1 ] || fail "no task executionTimer"
# i: NAME ENTRY TID PRI STATUS (names cut to 12 characters; the id in hex)
status=$(awk -v tid="$(printf '%x' "$id")" '$3 == tid { print $5; exit }' "$out")
case "$status" in
  PEND|READY|DELAY) ;;
  *) fail "executionTimer is $status" ;;
esac
grep -q "RtlTimer:" "$out" && fail "a timer report"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
