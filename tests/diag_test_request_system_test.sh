#!/usr/bin/env bash
# A remote controller's test request on the booted instrument: in diagnostic mode
# the key "51" runs the GPIB interface test alone and reports it passed; with the
# chip's register 0x11 stuck at 0 the same request fails with that register's text
# and leaves one more diagnostics entry (client 2) in the event log.
# Usage: diag_test_request_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork diag_test_request
. "$(dirname "$0")/gpib_session_lib.sh"

sessionBoot
sessionRun mode 'w::DIAg:STATE EXECute' 'q:*OPC?'
# Diagnostic mode stops the display executor (and the acquisition's) first.
waitFor 'taskNameToId "aDsyExecutor"' "value = -1" "diagnostic mode was not entered"

# The boot's power-up sequence ran the manager already.
shellNumber calDiagManagerRuns
runs=$number
requests=0
# One run: the request, then its end (the manager counts it).
testRequest() {
  runs=$((runs + 1))
  requests=$((requests + 1))
  sessionRun "request$requests" 'w::TEST "51"'
  waitFor "calDiagManagerRuns" "value = $runs " "test request $requests did not run"
  waitFor "rtlCalDiagRequest" "value = 0 " "test request $requests did not end"
}
results() { sessionRun "results$requests" 'q::TEST:RESults:VERBose?' 'q::TEST:RESults?'; }

testRequest
results
sessionHas results1 '= :TEST:RESULTS:VERBOSE "TEST COMPLETED, NO FAILURES"' "the GPIB test did not pass"
sessionHas results1 '= :TEST:RESULTS "Pass"' "the result id is not Pass"
answerMatches "calDiagLastRequest" "value = 2 " || fail "the run was not a test request: $answer"

# Test 511's entries in the shell's listing of the event log (kind T, a test request).
entries511() { ask "cvxErrorLogPrintAll"; grep -cE " T Pu=[0-9]+ T=-?[0-9]+ TestId=511\$" <<<"$answer"; }
before=$(entries511)
ask "gpibChipSimStuckRead 0x11, 0"
testRequest
# The failed test leaves the port off the bus: the chip sound again, its own
# self-test from the shell puts it back, and the results are read over it.
ask "gpibChipSimStuckRead 0x11, -1"
printf '%s\n' "params = calloc 1, 16" "text = calloc 1, 256" >&3
askSeconds=120 ask "testGpib params, text"
grep -q "^value = 80 " <<<"$answer" || fail "the sound chip's self-test did not pass: $answer"
sessionWaitAnswers "the GPIB port does not answer again"
results
sessionHas results2 '= :TEST:RESULTS:VERBOSE "TEST HALTED, reg ofst=0x11, exp=0xaa, act=0x0"' "the stuck register was not reported"
sessionHas results2 '= :TEST:RESULTS "511"' "the failure id is not 511"
after=$(entries511)
[ "$after" = $((before + 1)) ] || fail "the failure was not logged: $before then $after entries of test 511"

noTaskStopped "after the test requests"
sessionEnd
echo "diagnostics test request system test passed"
