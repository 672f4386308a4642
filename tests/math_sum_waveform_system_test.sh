#!/usr/bin/env bash
# Math 1 = "CH1+CH2" on the booted instrument, driven by a remote user through
# PyVISA: channel 1's simulated input a 200 mV sine and channel 2's a pulse train
# from -100 mV to 100 mV, both 100 samples a period (boardSignal); channel 2 and
# math 1 on, one single sequence. The client checks math 1 against CH1 + CH2 read
# separately and all three against the inputs computed in python. Then, started
# through a client queue of "tmgr", the immediate peak-to-peak of CH2 and maximum
# of MATH1 and a snapshot of CH1 (its maximum and minimum rows) publish the
# records' values.
# No assertion fails and "tmgr" keeps running.
# Usage: math_sum_waveform_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork math_sum_waveform

sessionBoot
readPeriodPs
answerMatches "boardSignal 0, 0, 200, 0, $periodPs, 0, 0, 0, 0" "value = 0 " || fail "boardSignal 0: $answer"
answerMatches "boardSignal 1, 1, 200, -100, $periodPs, 250, 250, 50, 0" "value = 0 " || fail "boardSignal 1: $answer"

sessionRun define w:':HEADer OFF' w:':CH1:SCAle 0.1;:CH2:SCAle 0.1;:CH1:POSition 0;:CH2:POSition 0' \
  w:':SELect:CH2 ON' w:':MATH1:DEFine "CH1+CH2"' w:':SELect:MATH1 ON' q:':MATH1:DEFine?' q:':SELect:MATH1?' \
  q:':SELect:CH2?' q:'*OPC?'
sessionHas define '= "CH1+CH2"' "math 1's definition did not read back"
sessionHas define "= 1" "math 1 or channel 2 is not on"
waitFor 'taskNameToId "aMathExecutor"' "^value = [0-9]" "no math executor once math 1 was switched on"

/usr/bin/python3 "$(dirname "$0")/math_sum_waveform_client.py" "$MVL_GPIB_PORT" 0.2 0.2 -0.1 0.25 0.25 0.05 \
  "$(/usr/bin/python3 -c "import sys; print(int(sys.argv[1]) * 1e-12)" "$periodPs")" "$work/extremes.txt" \
  >"$work/compare.out" 2>&1 || { cat "$work/compare.out"; fail "math 1 or the immediate measurements are wrong"; }

# The immediate measurement and the snapshot, started through a client queue as
# the user interface starts them; each publishes once its executor ran.
openClientQueue
printf '%s\n' "pk2pk = 0x0024C084" "pPk2pk = calloc 1, 4" "memcpy pPk2pk, &pk2pk, 4" \
  "max = 0x00228084" "pMax = calloc 1, 4" "memcpy pMax, &max, 4" \
  "ch1 = 0x00448004" "pCh1 = calloc 1, 4" "memcpy pCh1, &ch1, 4" \
  "ch2 = 0x0044C004" "pCh2 = calloc 1, 4" "memcpy pCh2, &ch2, 4" \
  "math1 = 0x00484004" "pMath1 = calloc 1, 4" "memcpy pMath1, &math1, 4" \
  "start = 0x002B4004" "pStart = calloc 1, 4" "memcpy pStart, &start, 4" >&3
# real ID ELEMENT: the value of a double parameter's element.
real() {
  ask "isdbGetParam $1, $2, $2, 0"
  sed -n "s/.*index = $2, value = \([^ ]*\).*/\1/p" <<<"$answer" | tail -n 1
}
# published ID ELEMENT NOT: the element holds a value (not 9.9e37) other than NOT.
published() {
  local v
  v=$(real "$1" "$2")
  [ -n "$v" ] && /usr/bin/python3 -c "import sys; v = float(sys.argv[1]); sys.exit(0 if abs(v) < 1e30 and v != float(sys.argv[2]) else 1)" "$v" "$3"
}
# near GOT WANT WHAT: GOT equals WANT within the records' digits and float rounding.
near() {
  /usr/bin/python3 -c "import sys; g, w = float(sys.argv[1]), float(sys.argv[2]); sys.exit(0 if abs(g - w) <= 2e-4 * abs(w) + 1e-9 else 1)" "$1" "$2" ||
    fail "$3 is $1, the record's $2"
}
read -r ch1Max ch1Min ch2Pk2pk mathMax <"$work/extremes.txt"

# measMgr_type and measMgr_source1 element 0, then measMgr_doImmedMeas START; the
# result, measMgr_value element 0, in $immValue. Not run in a subshell: sendSet
# counts the batches in this shell.
immediate() {
  local before
  before=$(real 0x007A8060 0)
  sendSet 0x00778270 0 4 "$1"
  sendSet 0x0042C070 0 4 "$2"
  sendSet 0x00E54070 -1 4 pStart
  waitUntil "the immediate measurement published no value" published 0x007A8060 0 "${before:-9.9e37}"
  immValue=$(real 0x007A8060 0)
}
immediate pPk2pk pCh2
immPk2pk=$immValue
near "$immPk2pk" "$ch2Pk2pk" "the immediate PK2PK of CH2"
immediate pMax pMath1
immMax=$immValue
near "$immMax" "$mathMax" "the immediate maximum of MATH1"

# A snapshot of channel 1: rows 6 and 7 (maximum, minimum) of measMgr_snapResults.
sendSet 0x0042C070 0 4 pCh1
sendSet 0x0046C0F0 -1 4 pStart  # measMgr_snapshot = START
waitUntil "the snapshot published no maximum" published 0x012E8060 6 9.9e37
snapMax=$(real 0x012E8060 6) snapMin=$(real 0x012E8060 7)
near "$snapMax" "$ch1Max" "the snapshot's maximum of CH1"
near "$snapMin" "$ch1Min" "the snapshot's minimum of CH1"

ask "i"
grep -qE "^ *tmgr " <<<"$answer" || fail "no \"tmgr\" in the task list: $answer"
noTaskStopped "after the math sum"
sessionEnd
echo "math sum waveform system test passed: $(cat "$work/compare.out"); immediate $immPk2pk $immMax; snapshot $snapMax $snapMin"
