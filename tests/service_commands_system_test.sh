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
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork service_commands

# locked NAME MESSAGE: the session's service query answered nothing and its
# :EVMsg? gave 113 "Command not found".
locked() {
  grep -qE '^= :EVMSG 113,".*Command not found' "$work/$1.out" || { cat "$work/$1.out"; fail "$2"; }
}

sessionBoot
# A command error ends its message: the event is read in the next one (after the
# power-on event is cleared away).
sessionRun closed w:'*CLS' w:':PARAMeter? #H158054' e:':EVMsg?'
locked closed "a locked service query did not answer 113 \"Command not found\""

sessionRun open w:':PASSWord MELVOK' q:':PARAMeter? #H158054' \
  w:':HWAccountant:SERIAL "B051234"' w:':PARAMString "hwAccount_Scope_version","1.0.1"' \
  q:':HWAccountant:SERIAL?;:PARAMString? "hwAccount_Scope_version"' q:'*IDN?' \
  q:':ACQBRDID?;:DIPSwitch?;:NOISYgain?' \
  q:':WORDConst:ATput? "CC_SPCTEMP"' w:':WORDConst:ATput "CC_SPCTEMP",33' q:':WORDConst:ATput? "CC_SPCTEMP"' \
  q:':SLOWTmgr 2;:SLOWTmgr?' w:':PARAMeter #H198054,32' q:':PARAMeter? #H198054;:SLOWTmgr 0;:SLOWTmgr?' \
  w:':MVLSYSExec:COMMand "  i"' q:':ALLEv?'
# With headers on a query's arguments come back after its header.
sessionHas open "= :PARAMETER 1.4091E+6,1" "MELVOK did not open the parameter query (gpibMgr_address 1)"
sessionHas open '= :HWACCOUNTANT:SERIAL "B051234";:PARAMSTRING "hwAccount_Scope_version","1.0.1"' \
  "the serial number or the version was not stored"
sessionHas open "= MORVANTEL,Qrs5110,B051234,CF:91.1CT FV:1.0.1" "*IDN? does not show the serial number and version"
# Board 7's identifier has a name in the register's table.
sessionHas open '= :ACQBRDID "Dart";:DIPSWITCH #H0;:NOISYGAIN INIT' \
  "the board identifier, the DIP switches or the noisy-gain state"
sessionHas open '= :WORDCONST:ATPUT "CC_SPCTEMP",20' "the constant did not answer its factory value"
sessionHas open '= :WORDCONST:ATPUT "CC_SPCTEMP",33' "the constant's new value was not stored under its name"
sessionHas open "= :SLOWTMGR 2" "the slow-down was not set"
sessionHas open "= :PARAMETER 1.6713E+6,32;:SLOWTMGR 0" "a set under the slow-down, or its end"
sessionHas open '= :ALLEV 0,"No events to report - queue empty"' "a service command raised an event"
answerMatches "slowTmgrTickSeen" "value = 1 " || fail "slowTmgrTickSeen was not set: $answer"
# The shell line, logged (by the log task, so in no fixed order with the shell's
# lines) and run by the board's shell without its leading blanks, in its own task.
waitPrinted "sysExecTask executing :  i:"
waitUntil "the shell did not run the line handed to it" grep -qxF -- "-> i" "$out"
waitUntil "the shell's task list lacks sysExecTask at priority 50" grep -qE "^sysExecTask .* 50 " "$out"

# A restart: the serial number stays, service access does not.
sessionRestart
sessionRun restarted q:':HWAccountant:SERIAL?' w:'*CLS' w:':PARAMeter? #H158054' e:':EVMsg?'
sessionHas restarted '= :HWACCOUNTANT:SERIAL "B051234"' "the serial number was not kept over the restart"
locked restarted "service access survived the restart"
answerMatches "backdoorPasswordEnabled" "value = 0 " || fail "backdoorPasswordEnabled after the restart: $answer"
sessionEnd
echo "service commands system test passed"
