#!/usr/bin/env bash
# The GPIB system's operation-complete machine on a booted board: the start-up
# script creates it before the power-up transaction, its shell aids mark and
# complete the acquisition's operation, a mistyped operation type is refused with
# a message and leaves the shell running.
# Usage: gpib_events_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib_events

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"

answerMatches "OpcHandler" "value = [1-9][0-9]* = 0x" || fail "no operation-complete machine: $answer"

answerMatches "OpcTestPending 0" "^value = " || fail "OpcTestPending 0: $answer"
answerMatches "OpcTestComplete 0" "^value = " || fail "OpcTestComplete 0: $answer"
answerMatches "OpcTestPending 2" "^Operation type must be 0 to 1" || fail "type 2 was not refused: $answer"
answerMatches "OpcTestComplete -1" "^Operation type must be 0 to 1" || fail "type -1 was not refused: $answer"
answerMatches "topScriptComplete" "^value = 1 " || fail "the shell stopped answering: $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "gpib events system test passed"
