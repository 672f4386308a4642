#!/usr/bin/env bash
# The GPIB port on a booted board: the port's reader and writer run at priority 133,
# the port is on line at the database's address, a controller's "*IDN?" (PyVISA on
# the port's socket) is answered by the port's command processor, off line the socket takes
# no connection and on line again it does, and the interface self-test passes and
# puts the port back on line.
# Usage: gpib_port_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib_port
visa="/usr/bin/python3 $(dirname "$0")/gpib_visa_client.py"
control="/usr/bin/python3 $(dirname "$0")/gpib_control_client.py"

gpibPort

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"

waitFor "i" "^gpibWriter " "no gpibWriter"
tasks=$(after "i" | grep -E "^gpib(Reader|Writer) ")
[ "$(echo "$tasks" | grep -c '^gpibReader ')" = 1 ] || fail "not one gpibReader: $tasks"
[ "$(echo "$tasks" | grep -c '^gpibWriter ')" = 1 ] || fail "not one gpibWriter: $tasks"
echo "$tasks" | awk '$4 != 122 { exit 1 }' || fail "the port's tasks are not at POSIX priority 133: $tasks"

answerMatches "DBGisGPIBonLine driver" "^value = 1 " || fail "the port is not on line: $answer"
ask "isdbGetParam 0x158054, -1, -1, 1"
address=$(grep -oE -- ', value = [0-9]+' <<<"$answer" | head -1 | grep -oE '[0-9]+$')
[ -n "$address" ] || fail "no value of gpibMgr_address: $answer"
answerMatches "DBGgetGPIBprimaryAddress driver" "^value = $address " ||
  fail "the port's address is not gpibMgr_address ($address): $answer"

$control "$port" q:'*IDN?' >"$work/visa1.out" 2>&1 || { cat "$work/visa1.out"; fail "*IDN? was not answered"; }
grep -qxF "= MORVANTEL,Qrs5110,0,CF:91.1CT FV:" "$work/visa1.out" || { cat "$work/visa1.out"; fail "wrong *IDN? answer"; }

answerMatches "DBGplaceGPIBonOrOffLine driver, 0" "^value = 0 " || fail "off line failed: $answer"
answerMatches "DBGisGPIBonLine driver" "^value = 0 " || fail "still on line: $answer"
$visa "$port" refused >"$work/visa2.out" 2>&1 || { cat "$work/visa2.out"; fail "a controller connected off line"; }
answerMatches "DBGplaceGPIBonOrOffLine driver, 1" "^value = 0 " || fail "on line failed: $answer"
$control "$port" q:'*IDN?' >"$work/visa3.out" 2>&1 || { cat "$work/visa3.out"; fail "no answer on line again"; }

# The interface self-test: zeroed parameter bytes (verbose off) and result text.
printf '%s\n' "params = calloc 1, 16" "text = calloc 1, 256" >&3
askSeconds=120 ask "testGpib params, text"
grep -q "^value = 80 " <<<"$answer" || { ask "puts text"; fail "testGpib did not pass: $answer"; }
answerMatches "DBGisGPIBonLine driver" "^value = 1 " || fail "testGpib left the port off line: $answer"
$visa "$port" write "*IDN?" >"$work/visa4.out" 2>&1 || { cat "$work/visa4.out"; fail "no connection after the self-test"; }

echo "plq" >&3
endBoard
grep -q "You must specify a driver" "$out" || fail "plq without a driver did not say so"
echo "gpib port system test passed"
