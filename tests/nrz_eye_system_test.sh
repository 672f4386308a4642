#!/usr/bin/env bash
# An NRZ eye on the booted instrument: the test renders a seeded eye (crossings
# 180 columns apart with 3 columns of jitter, levels 100 rows apart with 2 rows
# of noise) into a pixel-map reference waveform file (data type 3, 500 x 200
# 64-bit counts, nrz_eye_wfm.py), which a remote user on the GPIB port (PyVISA)
# recalls into REF1: REF1's slot then holds that map count for count (the
# shell's mathmeasDbgPixmapRows, against the file read by numpy). Measured with
# the signal type EYE, PCTCROss, EYEWIdth, EYEHeight and RMSJitter are numpy's
# values from the same map (2 %, 1.5 columns, one row, 10 %) and PDUty is 50.
# The same file cut short is refused with event 2250 and REF1 keeps its map.
# Usage: nrz_eye_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork nrz-eye
eye="/usr/bin/python3 $(cd "$(dirname "$0")" && pwd)/nrz_eye_wfm.py"

sessionBoot
folder=$(find "$work/data" -maxdepth 3 -type d -ipath "*/MvlScope/Waveforms" | head -n 1)
[ -n "$folder" ] || fail "no MvlScope/Waveforms folder on the data root's C: disk"
$eye write "$folder/EYE.WFM" || fail "the eye file was not written"
$eye truncate "$folder/EYE.WFM" "$folder/SHORT.WFM" || fail "the cut file was not written"
$eye reference "$folder/EYE.WFM" >"$work/reference" || fail "numpy did not read the eye file"
mapfile -t ref <"$work/reference"

# slot 9 is REF1's.
slotMap() {
  ask "mathmeasDbgPixmapRows 9"
  grep "^mathmeasDbgPixmapRows: slot 9 rows " <<<"$answer" | tail -n 1 | sed -n 's/.* hits \([0-9]*\) sum \([0-9]*\)$/\1 \2/p'
}
sessionRun recall w:':HEADer OFF;*CLS' w:':RECAll:WAVEform "C:/MvlScope/Waveforms/EYE.WFM",REF1' q:'*OPC?' \
  e:':EVMsg?'
sessionHas recall '= 0,"No events to report - queue empty"' "the eye file was not recalled into REF1"
held() { [ "$(slotMap)" = "${ref[4]} ${ref[5]}" ]; }
waitUntil "REF1's slot does not hold the file's map (hits and weighed sum $(slotMap), numpy ${ref[4]} ${ref[5]})" held

measure() {
  sessionRun "$1" w:':HEADer OFF;*CLS;:MEASUrement:IMMed:SOUrce1 REF1;:MEASUrement:IMMed:SOUrce1:SIGType EYE' \
    w:":MEASUrement:IMMed:TYPe $1" q:':MEASUrement:IMMed:VALue?' e:':EVMsg?'
  sessionHas "$1" '= 0,"No events to report - queue empty"' "$1 of REF1 raised events"
  sessionAnswer "$1" 1
}
within() {
  /usr/bin/python3 -c 'import sys; v, r, t = map(float, sys.argv[1:4]); sys.exit(0 if abs(v - r) <= t else 1)' "$@"
}
pct=$(measure PCTCROss) width=$(measure EYEWIdth) height=$(measure EYEHeight) rms=$(measure RMSJitter)
duty=$(measure PDUty)
report="PCTCROss $pct (numpy ${ref[0]}), EYEWIdth $width (${ref[1]}), EYEHeight $height (${ref[2]}),"
report="$report RMSJitter $rms (${ref[3]}), PDUty $duty"
within "$pct" "${ref[0]}" "$(/usr/bin/python3 -c "print(0.02 * ${ref[0]})")" || fail "crossing percent: $report"
within "$width" "${ref[1]}" 1.5e-9 || fail "eye width: $report"
within "$height" "${ref[2]}" 0.01 || fail "eye height: $report"
within "$rms" "${ref[3]}" "$(/usr/bin/python3 -c "print(0.1 * ${ref[3]})")" || fail "RMS jitter: $report"
within "$duty" 50 1e-9 || fail "duty cycle: $report"

# The file cut short: refused, REF1 keeps the eye.
sessionRun short w:':HEADer OFF;*CLS' w:':RECAll:WAVEform "C:/MvlScope/Waveforms/SHORT.WFM",REF1' q:'*OPC?' \
  e:':EVMsg?'
grep -q '^= 2250,' "$work/short.out" || { cat "$work/short.out"; fail "the cut file was not refused with 2250"; }
held || fail "the refused file changed REF1's map: $(slotMap)"
noTaskStopped "after the measurements"
sessionEnd
echo "NRZ eye system test passed: $report"
