#!/usr/bin/env bash
# A stuck register bit on the booted instrument, through the remote port: in
# diagnostic mode the demultiplexers' register test ("312") passes on the sound
# board; with bit 3 of demux 3's soft-clip register stuck at 1 it fails naming that
# register, the value written and the value read, while every other acquisition
# test of the tree that has its function still passes.
# Usage: diag_stuck_register_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork diag_stuck_register
. "$(dirname "$0")/gpib_session_lib.sh"

sessionBoot
sessionRun mode 'w::DIAg:STATE EXECute' 'q:*OPC?'
waitFor 'taskNameToId "aDsyExecutor"' "value = -1" "diagnostic mode was not entered"

# runKey KEY: one test request for KEY, its verbose result in $verbose and its
# result id in $resultId.
# The boot's power-up sequence ran the manager already.
shellNumber calDiagManagerRuns
runs=$number
runKey() {
  runs=$((runs + 1))
  sessionRun "request$runs" "w::TEST \"$1\""
  waitFor "calDiagManagerRuns" "value = $runs " "the test request for $1 did not run"
  waitFor "rtlCalDiagRequest" "value = 0 " "the test request for $1 did not end"
  sessionRun "results$runs" 'q::TEST:RESults:VERBose?' 'q::TEST:RESults?'
  verbose=$(sessionAnswer "results$runs" 1)
  resultId=$(sessionAnswer "results$runs" 2)
}

runKey 312
[ "$verbose" = ':TEST:RESULTS:VERBOSE "TEST COMPLETED, NO FAILURES"' ] ||
  fail "the register test failed on the sound board: $verbose"

# Demux 3 is index 2 of the back door and instance 3 of the device; the register is
# word 0x58 of the walk, whose first value 0x1 reads back with bit 3 set.
ask 'demuxDiagSimSetStuckRegisterBit 2, "SOFTCLIPVAL", 3, 1'
grep -q "^value = 0 " <<<"$answer" || fail "the back door refused the register: $answer"
runKey 312
[ "$verbose" = ':TEST:RESULTS:VERBOSE "TEST HALTED, Wlk1Mismatch2  - DEMUX[3]/DECIREG+0x058 exp/act 0x1/0x9"' ] ||
  fail "the stuck bit was not reported by the register test: $verbose"
[ "$resultId" = ':TEST:RESULTS "312"' ] || fail "the failure id is not 312: $resultId"

# The acquisition subsystem's other tests with a function in the table: the phase
# calibration, memory data and address, data format, the three acquisition modes,
# interrupts, the A/D connections and the clock rate. The phase calibration goes
# first: after the acquisition-mode tests it fails on the sound board too.
for key in 351 321 322 323 331 332 333 341 372 381; do
  runKey $key
  [ "$verbose" = ':TEST:RESULTS:VERBOSE "TEST COMPLETED, NO FAILURES"' ] ||
    fail "test $key failed under the stuck register bit: $verbose"
done

ask 'demuxDiagSimSetStuckRegisterBit 2, "SOFTCLIPVAL", 3, -1'
runKey 312
[ "$verbose" = ':TEST:RESULTS:VERBOSE "TEST COMPLETED, NO FAILURES"' ] ||
  fail "the register test still failed with the bit freed: $verbose"

noTaskStopped "after the test requests"
sessionEnd
echo "diagnostics stuck register system test passed"
