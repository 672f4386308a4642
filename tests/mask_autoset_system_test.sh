#!/usr/bin/env bash
# The standard-mask autoset on the booted instrument, driven through the GPIB port as
# a remote user would and through the shell beside it: channel 1 takes an E1 pulse
# train from the board's signal model, E1Symmetrical is selected and shown, and
# :AUTOSet EXECute runs the mask autoset. The channel's scale then reads the mask's
# preset, and the offset, position and horizontal reference are those the pulse
# gives: the offset adjustment adds the pulse's base line to the preset offset, the
# position puts that centre voltage on the screen, and the reference moves so that
# the pulse's crossing of the mask's level lands on the mask's reference point. With
# the board's sine instead, the same request finds no signal of the mask's type and
# places nothing, and a fitted mask's first analysis that finds nothing keeps no
# scale as the mask's preset. Before them an eye mask (OC1) on an NRZ pattern fills the hit array
# and finds the pattern's top level, twice in a row (clean under the sanitizers); last, a set-up
# recalled while an eye autoset runs leaves it no hit array: no signal, every task going on.
# Usage: mask_autoset_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mask-autoset
sessionBoot

# The E1 row (mask 6): bit rate 2.048 MHz, its own 48.8 ns/div, preset scale 0.525 x
# 4 / 3 V/div (field 5) and offset 1.5 V (field 6), crossing level 1.5 V, reference
# -0.249856 on an extent of -0.499712 to 0.499712 (ten divisions).
rate=2048000 maskTdiv=4.88e-8 presetScale=0.7 presetOffset=1.5 maskLevel=1.5
maskRef=-0.249856 maskLeft=-0.499712 maskRight=0.499712
# The pulse: 3 V on a 0.2 V base, four unit intervals a period, half a unit interval
# wide, 5 % of the period to rise; the trigger on its rising edge at 0.5 V.
amplitude=3.0 base=0.2 periodPs=1953125 edge=0.05 trigLevel=0.5

# The parameters read in the shell: signalPathMgr_offsetReq and _position of
# channel 1, tposMgr_mainHRef, maskPre_horzPosition.
param() {   # ID ELEMENT: $v := the value the shell prints
  ask "isdbGetParam $1, $2, $2, 0"
  v=$(sed -n 's/.*value = \([-0-9.e+]*\)$/\1/p' <<<"$answer" | head -n 1)
  [ -n "$v" ] || fail "no value for $1: $answer"
}
near() {   # WHAT GOT WANTED TOLERANCE
  awk -v g="$2" -v w="$3" -v t="$4" 'BEGIN { d = g - w; if (d < 0) d = -d; exit !(d <= t) }' ||
    fail "$1 reads $2, not $3 (within $4)"
}
runs=0
autosetOnce() {   # runs :AUTOSet EXECute and waits until the mask autoset has ended
  runs=$((runs + 1))
  sessionRun autoset w:':AUTOSet EXECute' q:'*OPC?'
  waitFor "autosetRuns" "^value = $runs " "mask autoset $runs did not end"
  waitFor "isdbGetParam 0x009001F0, -1, -1, 0" "value = 0x264004$" "autoset $runs did not return to OFF"
}

# First an eye mask, as the instrument starts up: it works on the hit array the
# acquisitions fill. OC1 on an NRZ pattern of eight bits at its bit rate, 1 V from
# -0.5 V, triggered on every rising edge of the pattern. Two autosets in a row each
# fill a fresh array with 16000 samples and find the pattern's top level (the bit
# after the trigger's edge) beside the first crossing; the array of the first is
# freed before the second.
oc1Rate=51840000
ask "boardSignalNrz 0, 1000, -500, $(awk -v r=$oc1Rate 'BEGIN { printf "%d", 8 / r * 1e12 }'), 0xB4, 8, 20, 0"
sessionRun eye w:':MASK:STANdard OC1;:MASK:DISplay ON' q:'*OPC?' q:':MASK:STANdard?'
sessionHas eye '= :MASK:STANDARD OC1' "OC1 was not selected"
for pass in 1 2; do
  autosetOnce
  ask "maskAutosetShow"
  grep -q "^mask 1: .*(1[6-9][0-9][0-9][0-9] hits)" <<<"$answer" || fail "eye autoset $pass: no hit array: $answer"
  grep -q "result 0" <<<"$answer" || fail "eye autoset $pass found no eye: $answer"
  top=$(sed -n 's/^top \([-0-9.e+]*\) V.*/\1/p' <<<"$answer")
  near "the eye's top level in autoset $pass" "$top" 0.5 0.02
done
noTaskStopped "after two eye autosets"

ask "boardSignal 0, 1, 3000, 200, $periodPs, 250, 125, 50, 0"
sessionRun setup w:':MASK:STANdard E1Symmetrical;:MASK:DISplay ON;:MASK:AUTOSet:VSCAle ON;:MASK:AUTOSet:VPOS ON;:MASK:AUTOSet:HPOS ON;:MASK:AUTOSet:OFFSETAdj ON;:MASK:AUTOSet:TRIGger OFF' \
  w:":TRIGger:MAIn:TYPe EDGE;:TRIGger:MAIn:LEVel $trigLevel" q:'*OPC?' q:':MASK:STANdard?'
sessionHas setup '= :MASK:STANDARD E1SYMMETRICAL' "E1Symmetrical was not selected"
param 0x018CC0DC -1; start=$v   # the mask's reference, a fraction of the record
autosetOnce
noTaskStopped "after the first mask autoset"
sessionRun after q:':CH1:SCAle?' q:':HORizontal:MAIn:SCAle?'
scale=$(sessionAnswer after 1 | awk '{ print $2 }')
H=$(sessionAnswer after 2 | awk '{ print $2 }')
near "the scale" "$scale" $presetScale 1e-6
param 0x0055405C 0; offset=$v
param 0x0055805C 0; position=$v
param 0x00D141E0 -1; reference=$v

# The offset adjustment measures the base line before the edge: the centre voltage
# is the preset offset plus the base. The channel's probe takes no offset, so the
# position carries it: -centre / scale divisions, the offset stays 0.
centre=$(awk -v o=$presetOffset -v b=$base 'BEGIN { print o + b }')
near "the offset" "$offset" 0 1e-6
near "the position" "$position" "$(awk -v c="$centre" -v s=$presetScale 'BEGIN { print -c / s }')" 0.01
# The trigger sits at the reference the autoset started from (start x 100 %); the
# pulse reaches the crossing level (the mask's level moved with the centre voltage)
# dt later. The mask's reference point at the acquired scale H lies x divisions from
# the centre; the reference moves by the points between them, 5 points a percent.
expected=$(awk -v start="$start" -v H="$H" -v a=$amplitude -v b=$base -v e=$edge -v p=$periodPs \
  -v trig=$trigLevel -v lvl=$maskLevel -v o=$presetOffset -v tdiv=$maskTdiv \
  -v ref=$maskRef -v l=$maskLeft -v r=$maskRight 'BEGIN {
    level = lvl + b                        # the crossing level at the adjusted centre
    dt = (level - trig) / a * e * p * 1e-12
    trigPoint = start * 500
    crossing = trigPoint + dt / (H / 50)
    q = tdiv / H
    x = (ref - (l + r) / 2) / ((r - l) / (q * 10))
    point = x * 50 + 250
    print start * 100 - (crossing - point) / 5 }')
near "the horizontal reference" "$reference" "$expected" 0.5
ask "maskAutosetShow"
grep -q "result 0" <<<"$answer" || fail "the analysis did not answer done: $answer"

# The board's sine never reaches the E1 crossing level: no signal of the mask's type.
# The preset and the mask's reference are in force, the analysis' results are not.
ask "boardSignalOff 0"
autosetOnce
ask "maskAutosetShow"
grep -q "result 1" <<<"$answer" || fail "the sine was taken for an E1 pulse: $answer"
param 0x0055805C 0
near "the position after no signal" "$v" "$(awk -v o=$presetOffset -v s=$presetScale 'BEGIN { print -o / s }')" 0.01
param 0x00D141E0 -1
near "the reference after no signal" "$v" "$(awk -v s="$start" 'BEGIN { print s * 100 }')" 0.01
noTaskStopped "after the second mask autoset"

# A fitted mask (DS1) on a level below 0 V: the first analysis finds the top below the
# base, so there is no scale to keep as the mask's preset: maskPre_vertScale stays.
ask "boardSignal 0, 1, 0, -300, $periodPs, 250, 125, 50, 0"
sessionRun ds1 w:':MASK:STANdard DS1;:MASK:AUTOSet:OFFSETAdj OFF' q:'*OPC?' q:':MASK:STANdard?'
sessionHas ds1 '= :MASK:STANDARD DS1' "DS1 was not selected"
param 0x018E805C -1; presetBefore=$v
autosetOnce
ask "maskAutosetShow"
grep -q "1 passes, result 1" <<<"$answer" || fail "the level below 0 V was fitted: $answer"
param 0x018E805C -1
near "maskPre_vertScale after no signal" "$v" "$presetBefore" 1e-9
noTaskStopped "after the DS1 autoset"

# A set-up recalled while an eye mask's autoset runs takes the acquisitions out of the
# waveform database: the autoset finds no hit array to read, so no signal, and every
# task goes on.
sessionRun eyeRecall w:':MASK:STANdard OC1' q:'*OPC?' q:':MASK:STANdard?'
sessionHas eyeRecall '= :MASK:STANDARD OC1' "OC1 was not selected again"
runs=$((runs + 1))
sessionRun eyeRecallAutoset w:':AUTOSet EXECute;:RECAll:SETUp 1' q:'*OPC?'
waitFor "autosetRuns" "^value = $runs " "the eye autoset under a recall did not end"
waitFor "isdbGetParam 0x009001F0, -1, -1, 0" "value = 0x264004$" "the eye autoset under a recall did not return to OFF"
ask "maskAutosetShow"
grep -q "^mask 1: .*(0 hits), 0 passes, result 1" <<<"$answer" || fail "the eye autoset under a recall read a hit array: $answer"
noTaskStopped "after an eye autoset under a recall"

sessionWhole "after six mask autosets"
sessionEnd
echo "PASS (scale $scale, position $position, reference $reference against $expected)"
