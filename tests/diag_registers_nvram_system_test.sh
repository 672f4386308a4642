#!/usr/bin/env bash
# The register and NVRAM tests on the booted instrument, through the remote port:
# on the sound board every register test of the tree passes; with data bit 3 of the
# DAC's test register stuck at 0 (the board's back door) the DAC test ("311") fails
# at the fourth data-line step with expected 0x8 and actual 0, the event log gains
# the entry, and every other register test still passes; with the bit freed it
# passes again. Then the NVRAM test ("114"), which overwrites the live NVRAM, passes
# and a value kept in NVRAM and the event log read back unchanged after a restart.
# Usage: diag_registers_nvram_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork diag_registers_nvram
. "$(dirname "$0")/gpib_session_lib.sh"

pass='"TEST COMPLETED, NO FAILURES"'

# A persistent value first, kept over a restart so that it is in NVRAM.
sessionBoot
sessionRun scale w:':CH1:SCAle 0.2' q:'*OPC?'
sessionRestart
sessionRun kept w:':HEADer OFF' q:':CH1:SCAle?'
keptScale=$(sessionAnswer kept 1)
python3 -c "import sys; sys.exit(abs(float('$keptScale') - 0.2) > 1e-9)" ||
  fail "the channel scale was not kept over a restart: $keptScale"

sessionRun mode 'w::DIAg:STATE EXECute' 'q:*OPC?'
waitFor 'taskNameToId "aDsyExecutor"' "value = -1" "diagnostic mode was not entered"

# The boot's power-up sequence ran the manager already.
shellNumber calDiagManagerRuns
runs=$number
runKey() {
  runs=$((runs + 1))
  sessionRun "request$runs" "w::TEST \"$1\""
  waitFor "calDiagManagerRuns" "value = $runs " "the test request for $1 did not run"
  waitFor "rtlCalDiagRequest" "value = 0 " "the test request for $1 did not end"
  sessionRun "results$runs" 'q::TEST:RESults:VERBose?' 'q::TEST:RESults?'
  # The answers without their headers (the session turned them off).
  verbose=$(sessionAnswer "results$runs" 1)
  verbose=${verbose#:TEST:RESULTS:VERBOSE }
  resultId=$(sessionAnswer "results$runs" 2)
  resultId=${resultId#:TEST:RESULTS }
}
registerKeys="131 211 311 312 313 314 315 316 411 412 413 414 415"

for key in $registerKeys; do
  runKey $key
  [ "$verbose" = "$pass" ] || fail "register test $key failed on the sound board: $verbose"
done

ask 'boardRegisterSetStuckBit "DAC", "DIAGTESTREG", 0, 1, 3, 0'
grep -q "^value = 0 " <<<"$answer" || fail "the back door refused the bit: $answer"
runKey 311
[ "$verbose" = '"TEST HALTED, DataLineTstStepFail- DAC/DIAGTESTREG+0x001 exp/act 0x8/0x0"' ] ||
  fail "the stuck DAC bit was not reported: $verbose"
[ "$resultId" = '"311"' ] || fail "the failure id is not 311: $resultId"
ask "cvxErrorLogPrintAll"
grep -qE "TestId=311\$" <<<"$answer" || fail "the event log has no entry for 311: $answer"
grep -qF 'DataLineTstStepFail- DAC/DIAGTESTREG+0x001' <<<"$answer" ||
  fail "the event log entry does not hold the failure: $answer"
for key in $registerKeys; do
  [ "$key" = 311 ] && continue
  runKey $key
  [ "$verbose" = "$pass" ] || fail "register test $key failed under the DAC bit: $verbose"
done

ask 'boardRegisterSetStuckBit "DAC", "DIAGTESTREG", 0, 1, 3, -1'
runKey 311
[ "$verbose" = "$pass" ] || fail "the DAC test still failed with the bit freed: $verbose"

ask "cvxErrorLogPrintAll"
logBefore=$answer
runKey 114
[ "$verbose" = "$pass" ] || fail "the NVRAM test failed: $verbose"
ask "cvxErrorLogPrintAll"
[ "$answer" = "$logBefore" ] || fail "the event log changed under the NVRAM test: $answer"

noTaskStopped "after the test requests"
sessionRestart
sessionRun after w:':HEADer OFF' q:':CH1:SCAle?'
afterScale=$(sessionAnswer after 1)
[ "$afterScale" = "$keptScale" ] || fail "the channel scale changed over the NVRAM test: $afterScale"
ask "cvxErrorLogPrintAll"
[ "$answer" = "$logBefore" ] || fail "the event log read back changed after the restart: $answer"
sessionEnd
echo "diagnostics register and NVRAM system test passed"
