#!/usr/bin/env bash
# Constraint functions reached through their bindings in the definition, on a booted
# instrument driven through the GPIB port (the service commands set and read
# parameters by name) and the shell: answering an error's confirmer puts both
# confirmers back to DONE; a probe's units become the units of its channel's
# settings (the channel's own units when the probe has "None"); a new probe on
# channel 1 without the optical adaptor withdraws the optical menu and stops
# optical filtering; a video graticule sets every channel to 143 mV a division at
# -1.76 divisions, another graticule leaves the channels alone; the trigger bars
# (trigMgr_mainSource/mainLevel, trigMgr_delaySource/delayLevel) follow the edge,
# delayed, runt and pattern triggers with their levels; the communication trigger's
# user pulse form reads and writes the CMI or AMI form by line code; the vertical
# constraints that change nothing and the reference update run on their triggers
# (the constraint trace).
# Usage: constraint_bindings_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork constraint-bindings

sessionBoot
open=':PASSWord MELVOK'

# The confirmers: a PC's answer (START) is taken back to DONE, for both of them.
sessionRun confirm w:"$open" w:':PARAMString "errorSys_confirmer","START"' \
  q:':PARAMString? "errorSys_confirmer"' w:':PARAMString "errorSys_okConfirmer","START"' \
  q:':PARAMString? "errorSys_okConfirmer";:PARAMString? "errorSys_confirmer"'
sessionHas confirm '= :PARAMSTRING "errorSys_confirmer","DONE"' "the confirmer's answer stayed"
sessionHas confirm '= :PARAMSTRING "errorSys_okConfirmer","DONE";:PARAMSTRING "errorSys_confirmer","DONE"' \
  "the OK confirmer's answer stayed"

# Units: channel 2's probe in amperes; channel 3's probe without units, its own
# units watts; channel 1 keeps volts.
sessionRun units w:"$open" w:':PARAMString:ELEMent "signalPathMgr_probeUnits",1,"A"' \
  w:':PARAMString:ELEMent "signalPathMgr_externalUnits",2,"W"' \
  w:':PARAMString:ELEMent "signalPathMgr_probeUnits",2,"None"' \
  q:':PARAMString:ELEMent? "signalPathMgr_units",0;:PARAMString:ELEMent? "signalPathMgr_units",1;:PARAMString:ELEMent? "signalPathMgr_units",2'
sessionHas units \
  '= :PARAMSTRING:ELEMENT "signalPathMgr_units",0.0000,"V";:PARAMSTRING:ELEMENT "signalPathMgr_units",1.0000,"A";:PARAMSTRING:ELEMENT "signalPathMgr_units",2.0000,"W"' \
  "the channels' units did not follow their probes"

# A new probe on channel 1 (not the optical adaptor): the optical menu goes and
# optical filtering stops.
sessionRun probe w:"$open" \
  w:':PARAMString "signalPathMgr_showOpticalMenuForCh1","DBMStrue";:PARAMString "mask_filterOption","ON"' \
  q:':PARAMString? "signalPathMgr_showOpticalMenuForCh1";:PARAMString? "mask_filterOption"' \
  w:':PARAMString:ELEMent "signalPathMgr_probeType",0,"P6245"' \
  q:':PARAMString? "signalPathMgr_showOpticalMenuForCh1";:PARAMString? "mask_filterOption"'
sessionHas probe '= :PARAMSTRING "signalPathMgr_showOpticalMenuForCh1","DBMStrue";:PARAMSTRING "mask_filterOption","ON"' \
  "the optical menu and filtering were not set up"
sessionHas probe '= :PARAMSTRING "signalPathMgr_showOpticalMenuForCh1","DBMSfalse";:PARAMSTRING "mask_filterOption","OFF"' \
  "a new probe on channel 1 left the optical menu or filtering on"

# Graticules (the video ones are not offered to the remote user on this
# instrument, the service command sets them): the grid leaves 200 mV a division
# alone, the mV graticule (PAL) sets 143 mV at -1.76 divisions on every channel.
sessionRun grat w:"$open" w:':CH1:SCAle 0.2;:CH1:POSition 1' w:':PARAMString "dsyMgr_gratType","GRATgrid"' \
  q:':CH1:SCAle?;:CH1:POSition?' w:':PARAMString "dsyMgr_gratType","GRATpal"' \
  q:':CH1:SCAle?;:CH1:POSition?;:CH4:SCAle?;:CH4:POSition?'
sessionHas grat "= :CH1:SCALE 200.0000E-3;:CH1:POSITION 1.0000" "the grid graticule changed channel 1"
sessionHas grat "= :CH1:SCALE 143.0000E-3;:CH1:POSITION -1.7600;:CH4:SCALE 143.0000E-3;:CH4:POSITION -1.7600" \
  "the mV graticule did not set the channels' scale and position"
sessionRun back w:"$open" w:':PARAMString "dsyMgr_gratType","GRATfull"' \
  w:':CH1:SCAle 0.1;:CH1:POSition 0;:CH2:SCAle 0.1;:CH2:POSition 0;:CH3:SCAle 0.1;:CH3:POSition 0;:CH4:SCAle 0.1;:CH4:POSition 0'

# Trigger bars at 0.1 V a division (levels on the 2 mV knob step). bars: the four
# bar sources and the first level, then the second bar and its level.
bars='q::PARAMString:ELEMent? "trigMgr_mainSource",0;:PARAMString:ELEMent? "trigMgr_mainLevel",0;:PARAMString:ELEMent? "trigMgr_mainSource",1;:PARAMString:ELEMent? "trigMgr_mainSource",2;:PARAMString:ELEMent? "trigMgr_mainSource",3;:PARAMString? "trigMgr_delaySource";:PARAMString? "trigMgr_delayLevel"'
bar() {   # bar SOURCE1 LEVEL1 SOURCE2 SOURCE3 SOURCE4 SECOND SECONDLEVEL
  printf '= :PARAMSTRING:ELEMENT "trigMgr_mainSource",0.0000,"%s";:PARAMSTRING:ELEMENT "trigMgr_mainLevel",0.0000,%s;:PARAMSTRING:ELEMENT "trigMgr_mainSource",1.0000,"%s";:PARAMSTRING:ELEMENT "trigMgr_mainSource",2.0000,"%s";:PARAMSTRING:ELEMENT "trigMgr_mainSource",3.0000,"%s";:PARAMSTRING "trigMgr_delaySource","%s";:PARAMSTRING "trigMgr_delayLevel",%s' "$@"
}
sessionRun bars w:"$open" w:':TRIGger:A:EDGE:SOUrce CH2;:TRIGger:A:LEVel 0.12' "$bars" \
  w:':TRIGger:B:EDGE:SOUrce CH4;:TRIGger:B:LEVel -0.06;:TRIGger:B:STATE 1' "$bars" \
  w:':TRIGger:A:PULse:SOUrce CH3;:TRIGger:A:PULse:CLAss RUNT;:TRIGger:A:TYPe PULse' \
  w:':TRIGger:A:PULse:RUNT:THReshold:HIGH 0.2;:TRIGger:A:PULse:RUNT:THReshold:LOW -0.1' "$bars" \
  w:':TRIGger:B:STATE 0;:TRIGger:A:TYPe LOGIc;:TRIGger:A:LOGIc:CLAss PATtern' "$bars"
sessionHas bars "$(bar WFMch2 120.0000E-3 OFF OFF OFF OFF 0.0000)" "the edge trigger's bar is not on channel 2 at 0.12 V"
sessionHas bars "$(bar WFMch2 120.0000E-3 OFF OFF OFF WFMch4 -60.0000E-3)" "the delayed trigger's bar is not on channel 4"
sessionHas bars "$(bar WFMch3 200.0000E-3 OFF OFF OFF WFMch3 -100.0000E-3)" "the runt's two bars are not on channel 3"
grep -q '^= :PARAMSTRING:ELEMENT "trigMgr_mainSource",0.0000,"WFMch1";.*"trigMgr_mainSource",1.0000,"WFMch2";.*"trigMgr_mainSource",2.0000,"WFMch3";.*"trigMgr_mainSource",3.0000,"WFMch4";:PARAMSTRING "trigMgr_delaySource","OFF"' \
  "$work/bars.out" || { cat "$work/bars.out"; fail "the pattern trigger's bars are not on channels 1-4"; }

# The user pulse form: with CMI it is CMI's form; with AMI the AMI family's.
sessionRun form w:"$open" w:':TRIGger:A:COMMunication:CODe CMI' w:':PARAMString "trigMgr_UIcommPulseForm","TRIGzero"' \
  q:':TRIGger:A:COMMunication:CMI:PULSEForm?;:TRIGger:A:COMMunication:AMI:PULSEForm?' \
  w:':TRIGger:A:COMMunication:AMI:PULSEForm PLUSOne;:TRIGger:A:COMMunication:CODe AMI' \
  q:':PARAMString? "trigMgr_UIcommPulseForm"' w:':PARAMString "trigMgr_UIcommPulseForm","TRIGminusOne"' \
  q:':TRIGger:A:COMMunication:AMI:PULSEForm?;:TRIGger:A:COMMunication:CMI:PULSEForm?'
sessionHas form "= :TRIGGER:A:COMMUNICATION:CMI:PULSEFORM ZERO;:TRIGGER:A:COMMUNICATION:AMI:PULSEFORM EYEDIAGRAM" \
  "the user pulse form did not go to CMI's"
sessionHas form '= :PARAMSTRING "trigMgr_UIcommPulseForm","TRIGplusOne"' "the user pulse form does not read AMI's"
sessionHas form "= :TRIGGER:A:COMMUNICATION:AMI:PULSEFORM MINUSONE;:TRIGGER:A:COMMUNICATION:CMI:PULSEFORM ZERO" \
  "the user pulse form did not go to AMI's"

# Constraints that change nothing: each runs once its trigger changes.
ask "ConstraintTrace = 1"
ran() { grep -cE -- "<----EXECUTING CONSTRAINT---->  $1\$" "$out"; }
runsOn() {   # runsOn NAME STEP...: NAME runs after the session's STEPs
  local name=$1 before
  shift
  before=$(ran "$name")
  sessionRun "$name" w:"$open" "$@" q:'*OPC?'
  waitUntil "$name did not run on its trigger" eval '[ "$(ran '"$name"')" -gt '"$before"' ]'
}
runsOn vertProbeSettings w:':PARAMString:ELEMent "signalPathMgr_probeSettings",2,"x"'
runsOn vertUIBandwidthChange w:':PARAMString:ELEMent "signalPathMgr_UIbandwidth",3,"VERTbw20MHz"'
runsOn setOffsetMinMax w:':CH2:SCAle 0.5'
runsOn dsyMgrRefUpdate w:':PARAMString:ELEMent "refMgr_defined",1,"WFMdefined"'
ask "ConstraintTrace = 0"

sessionWhole "after the bound constraints"
sessionEnd
echo "constraint bindings system test passed"
