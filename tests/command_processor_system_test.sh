#!/usr/bin/env bash
# The port's command processor on a booted board, driven by a controller through
# PyVISA: the status enables and registers (*ESE, *SRE, *STB?, *ESR?, :DESE), a
# command error reaching the status byte, the response header and verbose
# switches in both spellings, and an enable value with bit 15 refused as an
# execution error.
# Usage: command_processor_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork command_processor
client="/usr/bin/python3 $(dirname "$0")/gpib_control_client.py"
gpibPort

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
answerMatches "DBGisGPIBonLine driver" "^value = 1 " || fail "the port is not on line: $answer"

# All steps on one connection; each query's answer is printed as "= ANSWER".
# The port starts from the stored settings, so the test sets what it relies on
# (the power-on event of a port with every device event enabled cleared first).
$client "$port" \
  "w:*CLS;:DESE 255;:HEADER ON;:VERBOSE ON" \
  "q:*ESE 32;*SRE 32;*ESE?;*SRE?" \
  "w:FOO" \
  "q:*STB?" \
  "q:*ESR?;*ESR?" \
  "q::HEADER?;:VERBOSE?" \
  "q::HDR?" \
  "q::VERBOSE OFF;:HEADER?" \
  "q::HEADER OFF;:HEADER?" \
  "w:*ESE 32768" \
  "q:*ESR?" \
  "q:*ESE?" \
  >"$work/client.out" 2>&1 || { cat "$work/client.out"; fail "the controller failed"; }

expected='= 32;32
= 96
= 32;0
= :HEADER 1;:VERBOSE 1
= :HEADER 1
= :HEAD 1
= 0
= 16
= 32'
got=$(cat "$work/client.out")
[ "$got" = "$expected" ] || fail "the controller read:
$got
not:
$expected"

endBoard
echo "command processor system test passed"
