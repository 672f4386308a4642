#!/usr/bin/env bash
# The acquisition, application and alias commands on a booted instrument, driven
# through PyVISA on the GPIB port from a fresh data root (headers and long keyword
# forms on from the factory): run state by rounding, stop condition, averaging and
# mode in one response, INFInite envelopes, the sampling mode seen by REPEt?, the
# application window, a shared variable, an alias run by its label, a message of
# 501 sets that keeps the first 500, a bad keyword that changes nothing, and a
# restart that keeps the settings but neither the aliases nor the variables.
# Usage: acquire_app_alias_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork acquire-app-alias

sessionBoot
sessionRun state q:':ACQuire:STOPAfter RUNSTop;:ACQuire:STATE 0.4;:ACQuire:STATE?' \
  q:':ACQuire:STATE 0.5;:ACQuire:STATE?' \
  q:':ACQuire:STOPAfter SEQuence;:ACQuire:STOPAfter?'
sessionHas state "= :ACQUIRE:STATE 0" "STATE 0.4 did not stop"
sessionHas state "= :ACQUIRE:STATE 1" "STATE 0.5 did not run"
sessionHas state "= :ACQUIRE:STOPAFTER SEQUENCE" "the stop condition did not read back"

sessionRun acquire w:':ACQuire:NUMAVg 64;:ACQuire:MODe AVErage' q:':ACQuire:NUMAVg?;:ACQuire:MODe?' \
  w:':ACQuire:NUMEnv INFInite' q:':ACQuire:NUMEnv?' \
  q:':ACQuire:SAMPlingmode RT;:ACQuire:REPEt?' \
  w:':APPLication:WINDOW:HEIGHT 480' q:':APPLication:WINDOW:HEIGHT?'
sessionHas acquire "= :ACQUIRE:NUMAVG 64;:ACQUIRE:MODE AVERAGE" "averaging and mode did not read back together"
sessionHas acquire "= :ACQUIRE:NUMENV 2000000000" "INFInite envelopes did not read back as 2000000000"
sessionHas acquire "= :ACQUIRE:REPET 0" "real-time sampling answered REPEt? with 1"
sessionHas acquire "= :APPLICATION:WINDOW:HEIGHT 480" "the window height did not read back"

# A query's argument is echoed after its header.
sessionRun shared w:':VARIable:VALue "gain","3.5"' q:':VARIable:VALue? "gain"' q:':VARIable:VALue? "loss"' \
  w:':ALIas:DEFine "MYAVG",":ACQuire:NUMAVg 8";:ALIas ON' w:'MYAVG' q:':ACQuire:NUMAVg?'
sessionHas shared '= :VARIABLE:VALUE "gain","3.5"' "the variable did not read back"
sessionHas shared '= :VARIABLE:VALUE "loss",""' "an unknown variable is not empty"
sessionHas shared "= :ACQUIRE:NUMAVG 8" "the alias did not run its body"

# 501 sets in one message: the 501st finds the batch full, the 500th value stays.
for n in $(seq 2 502); do printf ':ACQuire:NUMAVg %d;' "$n"; done | sed 's/;$//' >"$work/sets.txt"
sessionRun full f:"$work/sets.txt" q:':ACQuire:NUMAVg?' w:':ACQuire:MODe FAST' q:':ACQuire:MODe?'
sessionHas full "= :ACQUIRE:NUMAVG 501" "a message of 501 sets did not keep the first 500"
sessionHas full "= :ACQUIRE:MODE AVERAGE" "a bad keyword changed the mode"

sessionRestart
sessionRun restarted q:':ACQuire:NUMAVg?;:ACQuire:MODe?;:ACQuire:STOPAfter?;:APPLication:WINDOW:HEIGHT?' \
  q:':ALIas:CATalog?' q:':VARIable:VALue? "gain"'
sessionHas restarted \
  "= :ACQUIRE:NUMAVG 501;:ACQUIRE:MODE AVERAGE;:ACQUIRE:STOPAFTER SEQUENCE;:APPLICATION:WINDOW:HEIGHT 480" \
  "the restart did not keep the settings"
sessionHas restarted '= :ALIAS:CATALOG ""' "an alias outlived the restart"
sessionHas restarted '= :VARIABLE:VALUE "gain",""' "a variable outlived the restart"
sessionEnd
echo "acquire app alias system test passed"
