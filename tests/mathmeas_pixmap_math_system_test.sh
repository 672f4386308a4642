#!/usr/bin/env bash
# Math and the waveform database exclude each other on the booted instrument.
# Math 1 is defined as "CH1" and switched on through a client queue of "tmgr"
# (the math remote commands have no rows yet), the acquisition mode is set and
# read through the GPIB port as a remote user would:
# - with math 1 computing, :ACQuire:MODe ZIZIR switches math 1 off (its state
#   OFF, no math target in use) and channel 1's record becomes the hit map of
#   500 columns by 200 rows (:CURVe? sends 100000 64-bit counts, some of them
#   hits, and no vector record is in its slot); "MATH1 = CH1" compiled now is
#   refused with "Invalid assignment to a Math waveform", the compiler's rule
#   for a pixmap expression;
# - switching math 1 on again takes the acquisition back to SAMPLE, channel 1
#   holds a vector record of its record length again (2-byte samples), the
#   same statement compiles to one threaded block and math 1 computes.
# Usage: mathmeas_pixmap_math_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mathmeas-pixmap-math
sessionBoot
openClientQueue

# count LINE: the number the shell answers to LINE now.
count() {
  ask "$1"
  sed -n 's/^value = \([0-9-]*\).*/\1/p' <<<"$answer" | head -n 1
}
# mathState: math 1's wfmMgr_state element (4), as the shell prints it.
mathState() {
  ask "isdbGetParam 0x003C8070, 4, 4, 0"
  sed -n 's/.*index = 4, value = \(0x[0-9a-f]*\).*/\1/p' <<<"$answer" | tail -n 1
}
mathOn() {
  printf '%s\n' "on = 0x00268004" "v = calloc 1, 8" "memcpy v, &on, 4" >&3
  sendSet 0x003C8070 4 4 v   # wfmMgr_state element 4 (math 1) = ON
}
# points N WIDTH: channel 1's curve (:CURVe?, RIBinary of WIDTH bytes a point)
# holds N points; a curve of 8-byte points is a hit map, some of whose counts
# are hits.
curvePoints() {
  /usr/bin/python3 - "$MVL_GPIB_PORT" "$1" >"$work/curve.out" 2>&1 <<'PY'
import sys
import pyvisa
width = int(sys.argv[2])
inst = pyvisa.ResourceManager("@py").open_resource(
    "TCPIP::127.0.0.1::%d::SOCKET" % int(sys.argv[1]), read_termination="\n",
    write_termination="\n", open_timeout=5000)
inst.timeout = 30000
inst.write(":HEADer OFF;:DATa:SOUrce CH1;:DATa:ENCdg RIBinary;:DATa:WIDth %d;"
           ":DATa:STARt 1;:DATa:STOP 100000" % width)
data = inst.query_binary_values(":CURVe?", datatype="B", container=bytes)
values = [int.from_bytes(data[i:i + width], "big") for i in range(0, len(data), width)]
print(len(data) // width, len(data) % width, sum(1 for v in values if v))
inst.write(":HEADer ON")
inst.close()
PY
}
points() {
  curvePoints "$2" || { cat "$work/curve.out"; fail "channel 1's curve was not read"; }
  local n rest hits
  read -r n rest hits <"$work/curve.out"
  [ "$n" = "$1" ] && [ "$rest" = 0 ] && { [ "$2" != 8 ] || [ "$hits" -gt 0 ]; }
}
mode() {
  sessionRun mode q:':ACQuire:MODe?'
  sessionAnswer mode 1 | awk '{ print $NF }'
}
modeIs() { [ "$(mode)" = "$1" ]; }
stateIs() { [ "$(mathState)" = "$1" ]; }
noMathTarget() { ask "mathNetMgrShow"; grep -q "^histogram: " <<<"$answer" && ! grep -q "^target  0: " <<<"$answer"; }

# mathmeasDbgPixmapSelfTest 1 reads channel 1's slot: a vector record, or none.
slotIsVector() { answerMatches "mathmeasDbgPixmapSelfTest 1" "^mathmeasDbgPixmapSelfTest: slot 1 points [0-9]+ "; }
slotIsNoVector() { answerMatches "mathmeasDbgPixmapSelfTest 1" "^mathmeasDbgPixmapSelfTest: slot 1 holds no vector record"; }

# Math 1 = CH1 in sample mode: it computes.
[ "$(mode)" = SAMPLE ] || fail "the factory acquisition mode is $(mode)"
# mathWfmMgr_exprMath element 0 = "CH1": a string record, the count then the text.
printf '%s\n' "w = 0x0031484300000003" "s = calloc 1, 132" "memcpy s, &w, 8" >&3
sendSet 0x01658068 0 132 s
mathOn
waitFor 'mathNetMgrShow' "^target  0: executor" "math 1's target is not in use"
computed=$(count mathExecutionCount)
computedMore() { [ "$(count mathExecutionCount)" -gt "$computed" ]; }
waitUntil "math 1 computes nothing in sample mode" computedMore
sessionRun length q:':HORizontal:RECOrdlength?'
length=$(sessionAnswer length 1 | awk '{ print $NF }')
[ -n "$length" ] && [ "$length" -gt 0 ] || fail "no record length: $length"

# The waveform database switches math off.
sessionRun zizir w:':ACQuire:MODe ZIZIR' q:'*OPC?'
waitUntil "the mode does not read ZIZIR" modeIs ZIZIR
waitUntil "math 1's state is not OFF in the waveform database" stateIs 0x264004
waitUntil "math 1's target is still in use in the waveform database" noMathTarget
waitUntil "channel 1's curve is not the 500 by 200 hit map" points 100000 8
waitUntil "channel 1's slot still holds a vector record" slotIsNoVector
ask 'mathmeasCompileShow "MATH1 = CH1"'
grep -q 'error 1: "Invalid assignment to a Math waveform"' <<<"$answer" ||
  fail "MATH1 = CH1 over the hit map was not refused: $answer"
grep -q "non-recoverable" <<<"$answer" || fail "the refusal is recoverable: $answer"
noTaskStopped "in the waveform database"

# Math 1 on again takes the acquisition back to sample mode.
mathOn
waitUntil "the mode does not read SAMPLE with math 1 on" modeIs SAMPLE
waitUntil "math 1's state is not ON" stateIs 0x268004
waitFor 'mathNetMgrShow' "^target  0: executor" "math 1's target is not in use again"
waitUntil "channel 1's curve is not its record of $length points again" points "$length" 2
waitUntil "channel 1's slot holds no vector record again" slotIsVector
ask 'mathmeasCompileShow "MATH1 = CH1"'
grep -q "program block 0: mode 1," <<<"$answer" || fail "MATH1 = CH1 over the vector record: $answer"
computed=$(count mathExecutionCount)
waitUntil "math 1 computes nothing back in sample mode" computedMore

sessionWhole "after math and the waveform database"
sessionEnd
echo PASS
