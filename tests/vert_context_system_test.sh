#!/usr/bin/env bash
# The booted instrument's channel contexts: after boot every channel publishes the
# probe input resistance 9.91e37 (a bare input reads as a 1X probe, whose
# termination is left to the user) and a look-up-table block of its own front end, with the standard constraint order 0x43521 in its header, from which
# the constraint functions choose every channel's gain table; no block is too big
# for its parameter. A volts/div request sent through a client queue of "tmgr"
# reaches the channel through its consumers: doubling it halves the amplitude of
# the acquired record.
# Usage: vert_context_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vert-context
probeInputR=0x013E00DC verticalLUT=0x006F006C gainReq=0x0066405C
gainLut="isdbGetParam 0x00540058, 0, 3, 0"   # signalPathMgr_gainLUT, all four channels

out=$work/board.out
startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"

# shown PARAMETER CHANNEL: the value dbmsShowParam shows for the channel's element.
shown() {
  ask "dbmsShowParam $1"
  awk -v e="[$2]" '$1 == e { next_is = 1; next } next_is { print $2; exit }' <<<"$answer"
}
inputsPublished() {
  local c
  for c in 0 1 2 3; do [ "$(shown $probeInputR $c)" = "9.90999953e+37" ] || return 1; done
}
waitUntil "signalPathMgr_probeInputR is not 9.91e37 on every channel" inputsPublished
# header CHANNEL: the first word of the channel's block, "" when it is one word only.
header() {
  ask "isdbGetParam $verticalLUT, $1, $1, 0"
  local length
  length=$(sed -n 's/.*BLOCK length \([0-9]*\).*/\1/p' <<<"$answer" | head -1)
  [ -n "$length" ] && [ "$length" -gt 4 ] || return 0
  sed -n 's/^[[:space:]]*\(0x000\|00000\): \([0-9a-f]\{8\}\).*/\2/p' <<<"$answer" | head -1
}
tablesPublished() {
  local c h
  for c in 0 1 2 3; do
    h=$(header $c)
    [ "${h:2}" = "043521" ] || return 1
  done
}
waitUntil "not every channel's block is non-empty with the order 0x43521" tablesPublished
allTables() {
  ask "$gainLut"
  tables=$(sed -n 's/.*index = \([0-3]\).*value = \([^ ]*\).*/\1 \2/p' <<<"$answer")
  [ "$(echo "$tables" | grep -c .)" -eq 4 ] && echo "$tables" | awk '$2 == "0" { exit 1 }'
}
waitUntil "the constraint functions chose no gain table of some channel" allTables
printed "Vertical LUT size" && fail "a block was too big for its parameter"

openClientQueue
. "$(dirname "$0")/single_sequence_lib.sh"
printf '%s\n' "v = calloc 1, 4" >&3
singleSequencesAt4us

# amplitude: half the distance between the extreme samples of channel 1's record of
# one single sequence, in 8-bit codes.
acquire() {
  singleSequence
  ask "acqShowRecord 0, 0"
  grep -q "^record of channel 0 frame 0: " <<<"$answer" || fail "no record: $answer"
  amplitude=$(recordCodes <<<"$answer" | awk '{ c = $1; if (n++ == 0 || c > hi) hi = c; if (n == 1 || c < lo) lo = c }
              END { printf "%.1f\n", (hi - lo) / 2 }')
}
gainIs() { [ "$(shown 0x0053405C 0)" = "$1" ]; }   # signalPathMgr_gain of channel 1
voltsPerDiv() {   # FLOAT-BITS VALUE-SHOWN
  printf '%s\n' "b = $1" "memcpy v, &b, 4" >&3
  sendSet $gainReq 0 4 v
  waitUntil "channel 1 did not take $2 V/div" gainIs "$2"
}
voltsPerDiv 0x3F000000 0.5
acquire
wide=$amplitude
voltsPerDiv 0x3F800000 1
acquire
narrow=$amplitude
awk -v a="$wide" -v b="$narrow" 'BEGIN { exit !(a > 4 && b > a / 2 - 1.5 && b < a / 2 + 1.5) }' ||
  fail "amplitude $narrow at 1 V/div is not half of $wide at 0.5 V/div"
printed "Assertion failed" && fail "an assertion failed"
endBoard
echo "channel context system test passed (amplitudes $wide and $narrow codes)"
