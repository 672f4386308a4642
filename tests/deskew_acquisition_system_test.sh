#!/usr/bin/env bash
# Whatever the channels' deskews inside their range, on the fastest time base, at the
# largest record and on a slow time base, with all four channels on: each deskew
# reads back as written, and the instrument keeps acquiring and answering (*IDN?,
# the shell) with no task stopped, while the board makes the longest frames the
# settings give (an acquisition of the largest record takes the firmware tens of
# seconds on a loaded host, the more under the sanitizers: three minutes for one).
# Usage: deskew_acquisition_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork deskew-acquisition
gpibPort
sessionAcqSeconds=180

# SECONDS/DIV RECORD-LENGTH DESKEW-CH1..CH4 (read back in NR3 as the second list)
rows=(
  "200E-12 500 25E-9 -25E-9 25E-9 -25E-9 | 25.0000E-9 -25.0000E-9 25.0000E-9 -25.0000E-9"
  "10E-6 16000000 -25E-9 25E-9 25E-12 12.5E-9 | -25.0000E-9 25.0000E-9 25.0000E-12 12.5000E-9"
  "1E-3 100000 1E-12 -1E-12 3.3E-9 -7.77E-9 | 1.0000E-12 -1.0000E-12 3.3000E-9 -7.7700E-9"
)

sessionBoot
sessionRun channels 'w::SELect:CH2 1' 'w::SELect:CH3 1' 'w::SELect:CH4 1' 'q:*OPC?'
for row in "${rows[@]}"; do
  read -r scale length d1 d2 d3 d4 _ e1 e2 e3 e4 <<<"$row"
  failWhere="$scale s/div, $length points, deskews $d1 $d2 $d3 $d4"
  MVL_SESSION_TIMEOUT_MS=10000 sessionRun row "w::HORizontal:MAIn:SCAle $scale" \
    "w::HORizontal:RECOrdlength $length" "w::CH1:DESKew $d1" "w::CH2:DESKew $d2" \
    "w::CH3:DESKew $d3" "w::CH4:DESKew $d4" 'q:*OPC?' 'q::CH1:DESKew?' 'q::CH2:DESKew?' \
    'q::CH3:DESKew?' 'q::CH4:DESKew?'
  n=1
  for expected in "$e1" "$e2" "$e3" "$e4"; do
    n=$((n + 1))
    got=$(sessionAnswer row "$n")
    [ "$got" = ":CH$((n - 1)):DESKEW $expected" ] ||
      { cat "$work/row.out"; fail "CH$((n - 1)) deskew read back \"$got\", not $expected"; }
  done
  sessionWhole "with these deskews"
done
failWhere=""
sessionEnd
echo "deskew acquisition system test passed"
