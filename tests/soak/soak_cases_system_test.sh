#!/usr/bin/env bash
# What the settings soak found, replayed on the booted instrument through the GPIB
# port: each case's settings are answered as their commands say, acquisitions go
# on, and every task is still running afterwards.
# Usage: soak_cases_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/../system_test_lib.sh"
. "$(dirname "$0")/../gpib_session_lib.sh"
systemTestWork soak-cases

# acquisitionsAdvanceBy N: :ACQuire:NUMACq? grows by N from its first reading.
acquisitionsAdvanceBy() {
  sessionRun count q:':HEADer OFF;:ACQuire:NUMACq?'
  local first now
  first=$(sessionAnswer count 1)
  [[ $first =~ ^[0-9]+$ ]] || fail "no acquisition count: $first"
  countAtLeast=$((first + $1))
  waitUntil "acquisitions did not advance from $first" countReached
}
countReached() {
  sessionRun count q:':ACQuire:NUMACq?'
  [ "$(sessionAnswer count 1)" -ge "$countAtLeast" ]
}

sessionBoot

# Segmented acquisition, then the waveform database: the database turns segmented
# acquisition off. A time-stamp read-out armed while segmented then met the
# waveforms as pixmaps and stopped the display executor on "record(w) is a vector
# record"; now it reads frame 0 of them.
failWhere="segmented acquisition, then the waveform database"
sessionRun trevanish w:'*CLS' w:':HORizontal:TREVanish:STATE ON' q:':HEADer OFF;:HORizontal:TREVanish:STATE?' \
  w:':ACQuire:MODe ZIZIR' q:':ACQuire:MODe?;:HORizontal:TREVanish:STATE?' q:'*ESR?'
sessionHas trevanish '= 1' "segmented acquisition did not turn on"
sessionHas trevanish '= ZIZIR;0' "the waveform database did not turn segmented acquisition off"
sessionHas trevanish '= 0' "the mode change reported an error"
acquisitionsAdvanceBy 30
noTaskStopped "segmented acquisition, then the waveform database"

# *RST from a pulse trigger in Normal mode with holdoff and delay set by the user:
# the recall replaced the requested modes without a notice, so the modes in effect
# stayed Normal, by time and by events, and with Normal and a pulse class the
# simulated input never triggers: acquisitions never restarted.
failWhere="*RST after a pulse trigger in Normal mode"
sessionRun modes w:':TRIGger:A:TYPe PULse' w:':TRIGger:A:MODe NORMal' w:':TRIGger:A:HOLDoff:TIMe 1e-3' \
  w:':TRIGger:A:HOLDoff:BY TIMe' w:':TRIGger:B:BY EVENTS' \
  q:':HEADer OFF;:TRIGger:A:MODe?;HOLDoff:BY?;:TRIGger:B:BY?' w:'*RST' \
  q:':HEADer OFF;:TRIGger:A:TYPe?;MODe?;HOLDoff:BY?;:TRIGger:B:BY?' q:'*ESR?'
sessionHas modes '= NORMAL;TIME;EVENTS' "the trigger settings were not taken"
sessionHas modes '= EDGE;AUTO;AUTO;TIME' "after *RST the trigger modes in effect are not the factory ones"
acquisitionsAdvanceBy 30
printed "set failure" && fail "the factory set-up wrote a value a setting refuses"
noTaskStopped "*RST after a pulse trigger in Normal mode"

# A mask standard the keyword list names but the mask table has no mask for (E5):
# the selection's rules met no mask and stopped the GPIB reader and "tmgr" on an
# assertion. Now refused with 224, the selection kept, for the autoset standard too.
failWhere="a mask standard without a mask"
sessionRun masks w:'*CLS' w:':MASK:STANdard DS1' w:':MASK:STANdard E5' q:':HEADer OFF;:MASK:STANdard?' \
  q:':ALLEv?' w:':MASK:AUTOSet:STANdard E5' q:':MASK:AUTOSet:STANdard?' q:':ALLEv?' \
  w:':MASK:STANdard USERMask' q:':MASK:STANdard?'
sessionHas masks '= DS1' "the refused standard replaced the selection"
[ "$(grep -c '^= 224,"Illegal parameter value; no mask for this standard' "$work/masks.out")" = 2 ] ||
  { cat "$work/masks.out"; fail "E5 was not refused with 224 at both headers"; }
sessionHas masks '= USERMASK' "the user mask was not selected after the refusals"
noTaskStopped "a mask standard without a mask"

# The waveform database with a mask test of 0 samples: the acquisitions per test
# came to 0 and the acquisition engine stopped on an assertion for an empty
# sequence. Now one frame a sequence, and acquisitions go on.
failWhere="the waveform database with a mask test of 0 samples"
sessionRun zizir w:'*RST' w:':ACQuire:MODe ZIZIR' w:':ACQuire:NUMSAMples 0' q:':HEADer OFF;:ACQuire:MODe?;NUMSAMples?'
sessionHas zizir '= ZIZIR;0' "the waveform database with 0 samples was not taken"
acquisitionsAdvanceBy 30
noTaskStopped "the waveform database with a mask test of 0 samples"

# A measurement saved on, switched off and recalled: the recall wrote its state
# without counting what it holds, so XY (every measurement off) released it again
# and stopped "tmgr" on a count below zero. Recalls over recalls and the factory
# set-up (*RCL 0) then leave counts the measurement's switches can go on from.
failWhere="a measurement saved on, switched off and recalled, then XY"
sessionRun recallmeas w:'*RST' w:':MEASU:MEAS2:TYP FREQ' w:':MEASU:MEAS2:STATE ON' w:'*SAV 5' \
  w:':MEASU:MEAS2:STATE OFF' w:'*RCL 5' q:':HEADer OFF;:MEASU:MEAS2:STATE?' \
  w:':DIS:FORM XY' q:':HEADer OFF;:DIS:FORM?;:MEASU:MEAS2:STATE?' \
  w:'*RCL 5' w:'*RCL 0' w:'*RCL 5' w:':MEASU:MEAS2:STATE OFF' w:':MEASU:MEAS2:STATE ON' \
  q:':HEADer OFF;:DIS:FORM?;:MEASU:MEAS2:STATE?'
sessionHas recallmeas '= 1' "the recalled measurement is not on"
sessionHas recallmeas '= XY;0' "XY did not switch the recalled measurement off"
sessionHas recallmeas '= YT;1' "the measurement did not switch on again after the recalls"
acquisitionsAdvanceBy 30
noTaskStopped "a measurement saved on, switched off and recalled, then XY"

sessionEnd
echo "PASS"
