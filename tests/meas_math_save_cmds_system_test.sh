#!/usr/bin/env bash
# The measurement, math and save and recall commands on a booted board, driven
# through PyVISA on a fresh data root: a slot's type and source read back and kept
# over a restart; statistics refused while off; a stored qualifier answered with its
# event; the statistics-mode and gating synonyms; the histogram refused as second
# source; a math definition stored, one naming its own waveform refused with the
# stored text kept; a user variable; set-up slots saved and recalled, their range
# errors, the factory set-up and a slot's name kept over a restart; a waveform file
# written in the waveform folder with the format's extension, none for a source
# that is off, and names that would name another file refused; the histogram's
# counts answered, growing with the acquisitions, the waveform source kept.
# Usage: meas_math_save_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas_math_save_cmds

noEvents='0,"No events to report - queue empty"'
# sameNumber A B: A and B are the same number.
sameNumber() { /usr/bin/python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) == float(sys.argv[2]) else 1)' "$1" "$2"; }

sessionBoot

# ---- set-ups (first: the factory recall would undo the settings below)
sessionRun setups w:'*CLS' w:':HEADer OFF' q:':ACQuire:NUMAVg?' w:':ACQuire:NUMAVg 32;*SAV 3' w:':ACQuire:NUMAVg 64' \
  q:':ACQuire:NUMAVg?' w:'*RCL 3' q:':ACQuire:NUMAVg?' w:'*SAV 0' e:':EVMsg?' w:'*RCL 11' e:':EVMsg?' \
  w:'*RCL 0' q:':ACQuire:NUMAVg?' w:':SETUp:NAMe 3,"bench"' q:':SETUp:NAMe? 3'
factory=$(sessionAnswer setups 1)
[ "$factory" != 32 ] || fail "the factory average count is the saved one: pick another"
[ "$(sessionAnswer setups 2)" = 64 ] && [ "$(sessionAnswer setups 3)" = 32 ] ||
  { cat "$work/setups.out"; fail "*RCL 3 did not bring the saved average count back"; }
sessionAnswer setups 4 | grep -q '^222,".*Setup Slot selection must be between 1 and 10' ||
  { cat "$work/setups.out"; fail "*SAV 0 did not give 222"; }
sessionAnswer setups 5 | grep -q '^222,".*Setup Slot selection must be between 0 (Factory) and 10' ||
  { cat "$work/setups.out"; fail "*RCL 11 did not give 222"; }
[ "$(sessionAnswer setups 6)" = "$factory" ] || { cat "$work/setups.out"; fail "*RCL 0 did not recall the factory set-up"; }
[ "$(sessionAnswer setups 7)" = '"bench"' ] || { cat "$work/setups.out"; fail "the slot name did not read back"; }

# ---- measurements
sessionRun meas w:'*CLS' w:':HEADer OFF' w:':VERBose ON' \
  w:':MEASUrement:MEAS1:TYPe FREQuency;:MEASUrement:MEAS1:SOUrce1 CH1' \
  w:':MEASUrement:MEAS2:TYPe PERIod;:MEASUrement:MEAS2:SOUrce1 CH3' \
  q:':MEASUrement:MEAS1:TYPe?' q:':MEASUrement:MEAS1:SOUrce1?' q:':MEASUrement:MEAS2:SOUrce1?' e:':EVMsg?'
[ "$(sessionAnswer meas 1)" = FREQUENCY ] && [ "$(sessionAnswer meas 2)" = CH1 ] &&
  [ "$(sessionAnswer meas 3)" = CH3 ] && [ "$(sessionAnswer meas 4)" = "$noEvents" ] ||
  { cat "$work/meas.out"; fail "the slots' type and sources did not read back"; }

sessionRun stats w:':MEASUrement:STATIstics:MODe OFF' q:':MEASUrement:MEAS2:MEAN?' e:':EVMsg?' \
  w:':MEASUrement:STATIstics:MODe MINMax' q:':MEASUrement:STATIstics:MODe?' \
  w:':MEASUrement:GATing ON' q:':MEASUrement:GATing?' w:':MEASUrement:GATing OFF' \
  w:':MEASUrement:IMMed:SOUrce2 HIStogram' e:':EVMsg?' q:':MEASUrement:IMMed:SOUrce2?'
sameNumber "$(sessionAnswer stats 1)" 9.9E37 || { cat "$work/stats.out"; fail "MEAN? with statistics off did not answer 9.9E37"; }
[ "$(sessionAnswer stats 2)" = '2231,"Measurement error, No statistics available"' ] || { cat "$work/stats.out"; fail "no 2231"; }
[ "$(sessionAnswer stats 3)" = ALL ] || { cat "$work/stats.out"; fail "MINMax did not read back as ALL"; }
[ "$(sessionAnswer stats 4)" = CURSOR ] || { cat "$work/stats.out"; fail "GATing ON did not read back as CURSOR"; }
sessionAnswer stats 5 | grep -q '^141,' || { cat "$work/stats.out"; fail "the histogram as second source did not give 141"; }
[ "$(sessionAnswer stats 6)" = CH1 ] || { cat "$work/stats.out"; fail "the refused second source changed"; }

# A stored result of slot 3 (off, so nothing publishes over it) with qualifier 29:
# measMgr_value 0x007A8060 and measMgr_errorState 0x00730054, element 3.
sessionRun qualifier w:':PASSWord MELVOK' w:':PARAMeter:ELEMent #H007A8060,3,1.5' \
  w:':PARAMeter:ELEMent #H00730054,3,29' q:':MEASUrement:MEAS3:VALue?' e:':EVMsg?' e:':EVMsg?'
sameNumber "$(sessionAnswer qualifier 1)" 1.5 || { cat "$work/qualifier.out"; fail "VALue? did not answer the stored value"; }
[ "$(sessionAnswer qualifier 2)" = '2214,"Measurement error, No crossing"' ] &&
  [ "$(sessionAnswer qualifier 3)" = "$noEvents" ] || { cat "$work/qualifier.out"; fail "qualifier 29 did not queue 2214 alone"; }

# ---- math
sessionRun math w:':SELect:CH2 ON' w:':MATH2:DEFine "CH1+CH2"' q:':MATH2:DEFine?' e:':EVMsg?' \
  w:':MATH2:DEFine "MATH2*2"' q:':MATH2:DEFine?' e:':EVMsg?' w:':PASSWord MELVOK' q:':PARAMeter? #H01558054' \
  w:':MATHVAR:VAR8 3.5' q:':MATHVAR:VAR8?'
[ "$(sessionAnswer math 1)" = '"CH1+CH2"' ] && [ "$(sessionAnswer math 2)" = "$noEvents" ] ||
  { cat "$work/math.out"; fail "the definition was not stored"; }
[ "$(sessionAnswer math 3)" = '"CH1+CH2"' ] || { cat "$work/math.out"; fail "the refused definition replaced the stored one"; }
refusal=$(sessionAnswer math 4)
# The compile's refusal as the error reporter carries it: 2411, the syntax error.
grep -q '^2411,' <<<"$refusal" || { cat "$work/math.out"; fail "the refused definition did not report 2411"; }
echo "the refused definition reported: $refusal"
[ "$(sessionAnswer math 5)" = 0 ] || { cat "$work/math.out"; fail "the syntax error index is not 0"; }
sameNumber "$(sessionAnswer math 6)" 3.5 || { cat "$work/math.out"; fail "VAR8 did not read back 3.5"; }

# ---- waveform files
sessionRun wfm w:':SAVe:WAVEform:FILEFormat MATLab;:SAVe:WAVEform CH1,"trace"' e:':EVMsg?' \
  w:':SAVe:WAVEform CH3,"offtrace"' e:':EVMsg?' \
  w:":SAVe:WAVEform CH1,\"$(printf 'n%.0s' $(seq 120))\"" e:':EVMsg?' \
  w:':SAVe:WAVEform CH1,"C:\..\..\escaped"' e:':EVMsg?' q:'*OPC?'
[ "$(sessionAnswer wfm 1)" = "$noEvents" ] || { cat "$work/wfm.out"; fail "the waveform save reported an event"; }
saved=$(find "$work/data" -path '*/MvlScope/Waveforms/trace.dat' | head -1)
[ -n "$saved" ] && [ -s "$saved" ] || { find "$work/data" -name 'trace*'; fail "no trace.dat in the waveform folder"; }
sessionAnswer wfm 2 | grep -q '^2241,' || { cat "$work/wfm.out"; fail "a source that is off did not give 2241"; }
[ -z "$(find "$work/data" -name 'offtrace*')" ] || fail "a source that is off wrote a file"
for n in 3 4; do
  sessionAnswer wfm $n | grep -q '^257,' || { cat "$work/wfm.out"; fail "a name that would name another file was not refused"; }
done
[ -z "$(find "$work" -name 'escaped*')" ] || fail "a name off the disks wrote a file"

# ---- the histogram's data: counts of the whole screen's box over channel 1, their
# sum growing with the acquisitions; the waveform source (saveRecallWfm_source,
# 0x00E6C0F0) is afterwards what it was, never the histogram (0x004F0004).
sessionRun histon w:':HEADer ON' w:':SELect:CH1 ON' w:':HIStogram:SOUrce CH1' \
  w:':HIStogram:BOXPcnt 0,0,100,100' w:':HIStogram:STATE ON' e:':EVMsg?' \
  w:':PASSWord MELVOK' q:':PARAMeter? #H00E6C0F0'
[ "$(sessionAnswer histon 1)" = ":EVMSG $noEvents" ] || { cat "$work/histon.out"; fail "switching the histogram on reported an event"; }
sourceBefore=$(sessionAnswer histon 2)
# histogramSum NAME: the sum of the counts session NAME's first answer holds;
# fails unless they are the histogram's 500 non-negative whole numbers.
histogramSum() {
  sessionAnswer "$1" 1 | /usr/bin/python3 -c '
import sys
text = sys.stdin.read().strip()
assert text.startswith(":HISTOGRAM:DATA "), text[:80]
counts = [int(c) for c in text.split(" ", 1)[1].split(",")]
assert len(counts) == 500 and min(counts) >= 0, (len(counts), min(counts))
print(sum(counts))' || { cat "$work/$1.out" | cut -c1-300; fail "the histogram's data are not its 500 counts"; }
}
sessionAcqWait 3 "the acquisitions do not advance with the histogram on"
sessionRun hist1 q:':HIStogram:DATa?' q:':PARAMeter? #H00E6C0F0' e:':EVMsg?'
first=$(histogramSum hist1)
[ "$first" -gt 0 ] || fail "the histogram counted nothing after acquisitions"
sessionAcqWait 3 "the acquisitions do not advance with the histogram on"
sessionRun hist2 q:':HIStogram:DATa?' q:':PARAMeter? #H00E6C0F0' e:':EVMsg?' w:':HIStogram:STATE OFF'
second=$(histogramSum hist2)
[ "$second" -gt "$first" ] || fail "the histogram's counts did not grow: $first, then $second"
for n in hist1 hist2; do
  [ "$(sessionAnswer $n 2)" = "$sourceBefore" ] || { cat "$work/$n.out" | cut -c1-300; fail "the waveform source changed over the data query"; }
  [ "$(sessionAnswer $n 3)" = ":EVMSG $noEvents" ] || { cat "$work/$n.out" | cut -c1-300; fail "the data query reported an event"; }
done
grep -q "5177348" <<<"$sourceBefore" && fail "the waveform source was the histogram before the query"
echo "histogram counts: $first, then $second"

# ---- kept over a restart
sessionRestart
sessionRun kept w:':HEADer OFF' w:':VERBose ON' q:':MEASUrement:MEAS1:TYPe?' q:':MEASUrement:MEAS1:SOUrce1?' \
  q:':MEASUrement:MEAS2:SOUrce1?' q:':SETUp:NAMe? 3' q:':MATH2:DEFine?' w:':HEADer ON'
[ "$(sessionAnswer kept 1)" = FREQUENCY ] && [ "$(sessionAnswer kept 2)" = CH1 ] &&
  [ "$(sessionAnswer kept 3)" = CH3 ] || { cat "$work/kept.out"; fail "the slots' settings were not kept"; }
[ "$(sessionAnswer kept 5)" = '"CH1+CH2"' ] || { cat "$work/kept.out"; fail "the math definition was not kept"; }
[ "$(sessionAnswer kept 4)" = '"bench"' ] || { cat "$work/kept.out"; fail "the slot name was not kept"; }
sessionWhole "after the restart"
sessionEnd
echo "measurement, math and save and recall commands system test passed"
