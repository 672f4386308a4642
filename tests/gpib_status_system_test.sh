#!/usr/bin/env bash
# The status model on a booted board: a PC on the virtual GPIB channel sees the
# status byte and service request enable frames follow *SRE, a command error with
# ESB and MSS, the SESR read that clears them, and DESE dropping an error without
# trace; events the shell adds into the port's channel latch their standard bit.
# Usage: gpib_status_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib_status
client="/usr/bin/python3 $(dirname "$0")/gpib_status_client.py"
control="/usr/bin/python3 $(dirname "$0")/gpib_control_client.py"
gpibPort

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "CurrentInstrumentPackage" "^value = 1 " "the gpib task did not start"
waitFor "DBGisGPIBonLine driver" "^value = 1 " "the port is not on line"

$client "$work/data/dbios" >"$work/virtual.out" 2>&1 || { cat "$work/virtual.out"; fail "the virtual channel's status"; }
cat "$work/virtual.out"

# Events reported into the port's channel from another task (the shell) latch
# the bit of their code; 350 has none.
$control "$port" w:'DESE 255;*CLS' q:'DESE?' >"$work/dese.out" 2>&1 || { cat "$work/dese.out"; fail "DESE 255"; }
grep -qxF "= 255" "$work/dese.out" || { cat "$work/dese.out"; fail "DESE is not 255"; }
for pair in "2600 1" "404 8" "450 64" "410 4" "350 0"; do
  code=${pair% *} bits=${pair#* }
  answerMatches "gpibDbgAddEvent $code" "^value = " || fail "gpibDbgAddEvent $code: $answer"
  $control "$port" q:'*ESR?' >"$work/esr.out" 2>&1 || { cat "$work/esr.out"; fail "*ESR? after $code"; }
  grep -qxF "= $bits" "$work/esr.out" || { cat "$work/esr.out"; fail "event $code did not set SESR $bits"; }
done
$control "$port" q:'ALLEV?' >"$work/allev.out" 2>&1 || { cat "$work/allev.out"; fail "ALLEV?"; }
grep -qF '350,"Queue overflow"' "$work/allev.out" || { cat "$work/allev.out"; fail "event 350 was not queued"; }
endBoard
echo "gpib status system test passed"
