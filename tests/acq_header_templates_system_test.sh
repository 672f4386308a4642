#!/usr/bin/env bash
# The acquisition channels' local header templates on the booted instrument: the
# acquisition net manager's start-up creates them once at boot, with no assertion in
# the boot log; creating them again from the shell stops that call at the templates'
# assertion while the shell goes on.
# Usage: acq_header_templates_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-header-templates
out=$work/board.out
assertion="Assertion failed: acqTemplatesCreated == 0, file ../src/acqLocalWfmUtilityFunctions.cpp, line 123"

startBoard
# The executor comes after the net manager's start-up.
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
grep -q "Assertion failed" "$out" && fail "an assertion in the boot log"

ask "acqCreateDefaultWfmHeaderTemplates"
waitPrinted "$assertion" "the second creation did not stop at the templates' assertion"
ask 'taskNameToId "aAcqExecutor"'
grep -q "value = [1-9]" <<<"$answer" || fail "the shell did not go on: $answer"
[ "$(grep -cF "$assertion" "$out")" -eq 1 ] || fail "the assertion more than once"

endBoard
echo "PASS"
