#!/usr/bin/env bash
# Arbitrary ASCII response data on a booted board, read by a controller through
# PyVISA: *IDN? answers its identification unquoted, without a header and with
# one terminator; nothing may follow it in the same response, so a second query
# of the message is refused as a query error (440, bit 2 of the event register).
# Usage: arbitrary_ascii_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork arbitrary_ascii
client="/usr/bin/python3 $(dirname "$0")/gpib_control_client.py"
gpibPort

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
answerMatches "DBGisGPIBonLine driver" "^value = 1 " || fail "the port is not on line: $answer"

# One connection; each query's answer is printed as "= ANSWER". A stray second
# terminator would show as an empty answer to the query after it.
$client "$port" \
  "w::DESE 255;:HEADER ON" \
  "w:*CLS" \
  "q:*IDN?" \
  "q:*ESR?" \
  "q:*IDN?;*ESE?" \
  "q:*ESR?" \
  "q:*IDN?;*IDN?" \
  "q:*ESR?" \
  >"$work/client.out" 2>&1 || { cat "$work/client.out"; fail "the controller failed"; }

id='MORVANTEL,Qrs5110,0,CF:91.1CT FV:'
expected="= $id
= 0
= $id
= 4
= $id
= 4"
got=$(cat "$work/client.out")
[ "$got" = "$expected" ] || fail "the controller read:
$got
not:
$expected"

endBoard
echo "arbitrary ASCII system test passed"
