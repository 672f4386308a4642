#!/usr/bin/env bash
# Pixel-map noise on the booted instrument, measured by a remote user on the
# GPIB port (PyVISA). A seeded NRZ eye file (nrz_eye_wfm.py) recalled into REF1
# and measured with the signal type EYE: RMSNoise is numpy's hit-weighted spread
# of the top level's rows in the column midway between the first two crossings
# of the same file (pixmap_noise_ref.py, 10 %), and SNRatio is AMPlitude over
# RMSNoise as the instrument answers them (1 %). Channel 1's pixel map with the
# fast raster on (acqMgr_zvhState ON), measured as a pulse (signal type PULse):
# QFACtor answers a number, EYEHeight no value (9.9E37) with event 2225, and
# PKPKNoise with the min/max level method answers a value, no task stopping.
# Usage: meas_pixmap_noise_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork meas-pixmap-noise
here=$(cd "$(dirname "$0")" && pwd)
number() { ask "$1"; sed -n 's/.*value = \(-\{0,1\}[0-9]*\).*/\1/p' <<<"$answer" | head -n 1; }
within() {
  /usr/bin/python3 -c 'import sys; v, r, t = map(float, sys.argv[1:4]); sys.exit(0 if abs(v - r) <= t else 1)' "$@"
}
isNumber() {
  /usr/bin/python3 -c 'import math, sys; v = float(sys.argv[1]); sys.exit(0 if math.isfinite(v) and v != 9.9e37 else 1)' "$1"
}
# measure NAME SOURCE SIGTYPE TYPE: the value, the events in $work/NAME.out.
measure() {
  sessionRun "$1" w:":HEADer OFF;*CLS;:MEASUrement:IMMed:SOUrce1 $2;:MEASUrement:IMMed:SOUrce1:SIGType $3" \
    w:":MEASUrement:IMMed:TYPe $4" q:':MEASUrement:IMMed:VALue?' e:':EVMsg?'
  sessionAnswer "$1" 1
}

sessionBoot
# ---- The eye in REF1.
folder=$(find "$work/data" -maxdepth 3 -type d -ipath "*/MvlScope/Waveforms" | head -n 1)
[ -n "$folder" ] || fail "no MvlScope/Waveforms folder on the data root's C: disk"
/usr/bin/python3 "$here/nrz_eye_wfm.py" write "$folder/EYE.WFM" || fail "the eye file was not written"
sigma=$(/usr/bin/python3 "$here/pixmap_noise_ref.py" "$folder/EYE.WFM") || fail "numpy did not read the eye file"
sessionRun recall w:':HEADer OFF;*CLS' w:':RECAll:WAVEform "C:/MvlScope/Waveforms/EYE.WFM",REF1' q:'*OPC?' \
  e:':EVMsg?'
sessionHas recall '= 0,"No events to report - queue empty"' "the eye file was not recalled into REF1"
recalled() {
  ask "mathmeasDbgPixmapRows 9"
  grep -q "^mathmeasDbgPixmapRows: slot 9 rows " <<<"$answer"
}
waitUntil "REF1's slot holds no map after the recall" recalled
rms=$(measure rms REF1 EYE RMSNoise)
sessionHas rms '= 0,"No events to report - queue empty"' "RMSNoise of REF1 raised events"
snr=$(measure snr REF1 EYE SNRatio)
sessionHas snr '= 0,"No events to report - queue empty"' "SNRatio of REF1 raised events"
amplitude=$(measure amplitude REF1 EYE AMPlitude)
report="RMSNoise $rms (numpy $sigma), SNRatio $snr, AMPlitude $amplitude"
within "$rms" "$sigma" "$(/usr/bin/python3 -c "print(0.1 * $sigma)")" || fail "RMS noise: $report"
ratio=$(/usr/bin/python3 -c "print($amplitude / $rms)")
within "$snr" "$ratio" "$(/usr/bin/python3 -c "print(0.01 * $ratio)")" || fail "signal-to-noise ratio: $report"

# ---- Channel 1's pixel map as a pulse.
openClientQueue
printf '%s\n' "flag = 0x00268004" "w = calloc 1, 4" "memcpy w, &flag, 4" >&3
sendSet 0x003C8070 1 4 w          # wfmMgr_state element 1: channel 1 on
sendSet 0x01118070 -1 4 w         # acqMgr_zvhState: fast raster on
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = [1-9]" "no fast-raster executor with the fast-raster mode on"
lit() { local n; n=$(number "zvhSlotLitPixels 0"); [ -n "$n" ] && [ "$n" -ge 500 ]; }
waitUntil "channel 1's slot holds no trace" lit
readPeriodPs
periodPs=$((2 * periodPs))
answerMatches "boardSignal 0, 1, 400, -200, $periodPs, 0, 500, 100, 0" "value = 0 " || fail "boardSignal: $answer"
sessionRun stop w:':HEADer OFF;:ACQuire:STATE STOP' q:'*OPC?'
stopped() { sessionRun state q:':ACQuire:STATE?'; [[ "$(sessionAnswer state 1)" =~ (^|[[:space:]])0$ ]]; }
waitUntil "the acquisitions did not stop" stopped
q=$(measure qfactor CH1 PULse QFACtor)
isNumber "$q" || { cat "$work/qfactor.out"; fail "QFACtor of channel 1's pulse map is no number: $q"; }
height=$(measure height CH1 PULse EYEHeight)
! isNumber "$height" && within "$height" 9.9e37 0 && grep -q '^= 2225,' "$work/height.out" ||
  { cat "$work/height.out"; fail "EYEHeight of a pulse's map is $height, not 9.9E37 with event 2225"; }
sessionRun method w:':HEADer OFF;:MEASUrement:IMMed:METHod MINMax' q:':MEASUrement:IMMed:METHod?'
sessionHas method '= MINMAX' "the min/max level method did not read back"
noise=$(measure noise CH1 PULse PKPKNoise)
isNumber "$noise" || { cat "$work/noise.out"; fail "PKPKNoise of channel 1's map with min/max levels: $noise"; }
noTaskStopped "after the measurements"
sessionEnd
echo "pixel-map noise system test passed: $report; QFACtor $q, EYEHeight $height, PKPKNoise (min/max) $noise"
