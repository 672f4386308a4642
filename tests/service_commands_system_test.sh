#!/usr/bin/env bash
# The service commands on a booted board, driven by a controller through PyVISA on
# a fresh data root: locked they answer as unknown headers; MELVOK opens them;
# a parameter by identifier, the serial number and the firmware version by name,
# the board identifier and DIP switches, a calibration constant by name (its name
# reaches the store before its value), a shell line run by "sysExecTask" in the
# board's shell, the transaction manager's slow-down; after a restart the serial
# number is kept and service access is gone.
# Usage: service_commands_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork service_commands
client="/usr/bin/python3 $(dirname "$0")/gpib_control_client.py"
gpibPort
out=$work/board.out

bootAndWait() {
  startBoard
  waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
  waitFor "DBGisGPIBonLine driver" "^value = 1 " "the port is not on line"
}
run() {   # run NAME STEP...: the client's steps on one connection, output in $work/NAME.out
  local name=$1
  shift
  $client "$port" "$@" >"$work/$name.out" 2>&1 || { cat "$work/$name.out"; fail "client $name failed"; }
}
has() { grep -qxF -- "$2" "$work/$1.out" || { cat "$work/$1.out"; fail "$3"; }; }
locked() {   # locked NAME: the service query answered nothing and queued 113
  grep -qE '^= :EVMSG 113,".*Command not found' "$work/$1.out" || { cat "$work/$1.out"; fail "$2"; }
}

bootAndWait
run closed w:':DESE 255;:HEADER ON;:VERBOSE ON' w:':PARAMeter? #H158054' q:':EVMsg?'
locked closed "a locked service query did not answer 113 \"Command not found\""

run open w:':PASSWord MELVOK' q:':PARAMeter? #H158054' \
  w:':HWAccountant:SERIAL "B051234"' w:':PARAMString "hwAccount_Scope_version","1.0.1"' \
  q:':HWAccountant:SERIAL?;:PARAMString? "hwAccount_Scope_version"' \
  q:':ACQBRDID?;:DIPSwitch?' \
  q:':WORDConst:ATput? "CC_SPCTEMP"' w:':WORDConst:ATput "CC_SPCTEMP",33' q:':WORDConst:ATput? "CC_SPCTEMP"' \
  q:':SLOWTmgr 2;:SLOWTmgr?' w:':PARAMeter #H198054,32' q:':PARAMeter? #H198054;:SLOWTmgr 0;:SLOWTmgr?' \
  w:':MVLSYSExec:COMMand "  i"' q:':ALLEv?'
# With headers on a query's arguments come back after its header.
has open "= :PARAMETER 1.4091E+6,1" "MELVOK did not open the parameter query (gpibMgr_address 1)"
has open '= :HWACCOUNTANT:SERIAL "B051234";:PARAMSTRING "hwAccount_Scope_version","1.0.1"' \
  "the serial number or the version was not stored"
# Board 7's identifier has a name in the register's table.
has open '= :ACQBRDID "Dart";:DIPSWITCH #H0' "the board identifier or the DIP switches"
has open '= :WORDCONST:ATPUT "CC_SPCTEMP",20' "the constant did not answer its factory value"
has open '= :WORDCONST:ATPUT "CC_SPCTEMP",33' "the constant's new value was not stored under its name"
has open "= :SLOWTMGR 2" "the slow-down was not set"
has open "= :PARAMETER 1.6713E+6,32;:SLOWTMGR 0" "a set under the slow-down, or its end"
has open '= :ALLEV 0,"No events to report - queue empty"' "a service command raised an event"
answerMatches "slowTmgrTickSeen" "value = 1 " || fail "slowTmgrTickSeen was not set: $answer"
# The shell line, logged (by the log task, so in no fixed order with the shell's
# lines) and run by the board's shell without its leading blanks, in its own task.
waitPrinted "sysExecTask executing :  i:"
waitUntil "the shell did not run the line handed to it" grep -qxF -- "-> i" "$out"
waitUntil "the shell's task list lacks sysExecTask at priority 50" grep -qE "^sysExecTask .* 50 " "$out"
endBoard

# A restart: the serial number stays, service access does not.
bootAndWait
run restarted w:':DESE 255;:HEADER ON;:VERBOSE ON' q:':HWAccountant:SERIAL?' w:':PARAMeter? #H158054' q:':EVMsg?'
has restarted '= :HWACCOUNTANT:SERIAL "B051234"' "the serial number was not kept over the restart"
locked restarted "service access survived the restart"
answerMatches "backdoorPasswordEnabled" "value = 0 " || fail "backdoorPasswordEnabled after the restart: $answer"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "service commands system test passed"
