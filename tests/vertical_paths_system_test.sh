#!/usr/bin/env bash
# The booted instrument's vertical paths: the start-up script installs them without
# a failed assertion; through a client queue, doubling channel 1's volts per division
# halves the amplitude of its acquired record, an offset of one division moves the
# trace down 25 codes (6400 of 16 bits), the board's injected gain and offset errors
# show in full on the uncalibrated channel, and an offset beyond the offset DAC pair
# is logged on every refresh but enters the event log once.
# Usage: vertical_paths_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vertical-paths

out=$work/board.out
startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"
grep -qx -- "-> vertInstall" "$out" || fail "the start-up script did not run vertInstall"
printed "Assertion failed" && fail "an assertion failed during the boot"

openClientQueue
. "$(dirname "$0")/single_sequence_lib.sh"
printf '%s\n' "entry = calloc 1, 88" >&3
singleSequencesAt4us

# span := "amplitude middle" of channel 1's record of one single sequence, in 8-bit
# codes: half the distance between the extreme samples, and their mean.
acquire() {
  singleSequence
  ask "acqShowRecord 0, 0"
  grep -q "^record of channel 0 frame 0: " <<<"$answer" || fail "no record: $answer"
  span=$(recordCodes <<<"$answer" | awk '{ c = $1; if (n++ == 0 || c > hi) hi = c; if (n == 1 || c < lo) lo = c }
              END { printf "%.1f %.1f\n", (hi - lo) / 2, (hi + lo) / 2 }')
}
near() {   # A B TOLERANCE MESSAGE
  awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && d >= -t) }' || fail "$4"
}

# Channel 1 at 0.5 V/div as a user sets it: the channel's tables choose the stages
# 10X and 50 mV and leave the varigain at 1. The 0.6 V sine spans 1.2 divisions, 30
# codes, each way.
setVertical 0 0.5 0
acquire
read -r amplitude middle <<<"$span"
near "$amplitude" 30 1.5 "amplitude $amplitude at 0.5 V/div, not 30 codes"
near "$middle" 128 1.5 "the trace's middle is at $middle, not 128"
setVertical 0 1 0
acquire
read -r halved middle4 <<<"$span"
near "$halved" "$(awk -v a="$amplitude" 'BEGIN { print a / 2 }')" 1 \
  "amplitude $halved at 1 V/div is not half of $amplitude"

# One division of offset (0.5 V at 0.5 V/div) pulls the trace down 25 codes.
setVertical 0 0.5 0.5
acquire
read -r amplitude2 shifted <<<"$span"
near "$shifted" "$(awk -v m="$middle" 'BEGIN { print m - 25 }')" 1 "the offset moved the middle to $shifted from $middle"

# The board's back door: 10 % more gain and one division up show in full.
printf '%s\n' "frontEndSimSetErrors 0, 0.1, 1.0, 0.0" >&3
acquire
read -r amplitude3 middle3 <<<"$span"
near "$amplitude3" "$(awk -v a="$amplitude2" 'BEGIN { print a * 1.1 }')" 1 "gain error: $amplitude3 from $amplitude2"
# The gain error scales the offset's division too; the offset error adds 25 codes.
near "$middle3" "$(awk -v m="$shifted" 'BEGIN { print 128 + (m - 128) * 1.1 + 25 }')" 1 "offset error: $middle3 from $shifted"
printf '%s\n' "frontEndSimSetErrors 0, 0.0, 0.0, 0.0" >&3

# The event log's entries, counted through its reader.
logEntries() {
  local n=0
  ask "EveLogFirstLogEntry EventLoggerPtr, entry"
  while grep -q "^value = 0 " <<<"$answer"; do
    n=$((n + 1))
    ask "EveLogNextLogEntry EventLoggerPtr, entry"
  done
  echo $n
}
overranged="driveDualOffset: Fine DAC #1 overranged."
entries=$(logEntries)
[ "$(grep -cxF "$overranged" "$out")" -eq 0 ] || fail "overranged before any offset beyond the pair"
ask "setOffset 0, 0, 1000.0"
ask "refreshPath 0, 0"
waitUntil "no overrange line after 1000 V of offset" printed "$overranged"
ask "setOffset 0, 0, -1000.0"
ask "refreshPath 0, 0"
waitUntil "the second overrange was not logged" eval '[ "$(grep -cxF "$overranged" "$out")" -ge 2 ]'
[ "$(logEntries)" -eq $((entries + 1)) ] || fail "the event log did not gain exactly one entry (had $entries)"
# The last entry (the reader's last copy) is the overrange.
printf '%s\n' "text = calloc 1, 128" "EveLogLogEntryAsString EventLoggerPtr, entry, text, 128" >&3
ask "puts text"
grep -qF "$overranged" <<<"$answer" || fail "the event log's last entry is not the overrange: $answer"
printed "Assertion failed" && fail "an assertion failed"

endBoard
echo "vertical paths system test passed (amplitudes $amplitude and $halved codes, middles $middle and $shifted)"
