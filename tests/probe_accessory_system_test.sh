#!/usr/bin/env bash
# The booted instrument's probe ports: the probe monitor task "Probe Mgr" runs at
# scheduling priority 128 (kernel priority 255 - 128 = 127 in "i") once the power-up settings reached it. A level-1 10X probe plugged
# into channel 1 through the simulated co-processor is published as probe type
# "10X" in volts; a probe with a description memory plugged into channel 2 is
# published with its model and serial number and gives the channel a new table;
# unplugging it (code 51, interrupt line pulsed) publishes "No Connection" and the
# channel's table as it was before the probe.
# Usage: probe_accessory_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
images=$(cd "$(dirname "$0")/data/probe_images" && pwd)
systemTestWork probe-accessory
probeType=0x013E8068 probeSerial=0x013E40E8 probeUnits=0x015FC068 verticalLUT=0x006F006C

out=$work/board.out
startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"

# shown PARAMETER CHANNEL: the value dbmsShowParam shows for the channel's element.
shown() {
  ask "dbmsShowParam $1"
  awk -v e="[$2]" '$1 == e { n = 1; next }
    n { if (match($0, /"[^"]*"/)) print substr($0, RSTART + 1, RLENGTH - 2); else print $2; exit }' <<<"$answer"
}
shownIs() { [ "$(shown "$1" "$2")" = "$3" ]; }
# block CHANNEL: the channel's published table block as the shell dumps it: the
# words after the header (whose sequence counter every publication advances).
block() {
  ask "isdbGetParam $verticalLUT, $1, $1, 0"
  grep -E '^[[:space:]]+(0x)?[0-9a-f]+: ' <<<"$answer" | sed -E 's/^[[:space:]]+(0x)?[0-9a-f]+: //; 1s/^[0-9a-f]+ ?//'
}
monitorListed() { ask "i"; grep -E "^Probe Mgr +0x[0-9a-f]+ +[0-9a-f]+ +127 " <<<"$answer" >/dev/null; }
waitUntil "no task \"Probe Mgr\" at scheduling priority 128 in the task list" monitorListed

# Every port got its first pass: a bare input reads as a 1X probe. Channel 2's
# code then goes (no code: nothing usable attached).
waitUntil "channel 2 was not published as a bare input" shownIs $probeType 1 "1X"
printf '%s\n' "acqprocSimPlugCode 1, 51" >&3
waitUntil "channel 2 was not published as without probe" shownIs $probeType 1 "No Connection"
# The monitor publishes the names before the table: wait until its pass is over.
monitorIdle() { ask "showProbeMonitor"; grep -q "passes [0-9]*, idle" <<<"$answer"; }
waitUntil "the probe monitor did not finish its pass" monitorIdle
before=$(block 1)
[ -n "$before" ] || fail "channel 2 has no table block"

# Channel 1: a level-1 10X probe (code 14).
printf '%s\n' "acqprocSimPlugCode 0, 14" >&3
waitUntil "channel 1 did not publish the 10X probe" shownIs $probeType 0 "10X"
shownIs $probeUnits 0 "V" || fail "channel 1's probe units are \"$(shown $probeUnits 0)\", not V"

# Channel 2: a probe with a description memory (level-2 code 12, memory level 3).
ask "acqprocSimLoadProbeImage 1, \"$images/level3.bin\""
grep -q "value = 70 " <<<"$answer" || fail "the image was not loaded: $answer"
printf '%s\n' "acqprocSimPlugCode 1, 12" >&3
waitUntil "channel 2 did not publish the description's model" shownIs $probeType 1 "MVLP3"
shownIs $probeSerial 1 "SN3-0007" || fail "channel 2's serial number is \"$(shown $probeSerial 1)\""
tableChanged() { [ "$(block 1)" != "$before" ]; }
waitUntil "channel 2's table did not change with the probe" tableChanged

# Unplugged: no code, and the interrupt line pulses.
printf '%s\n' "acqprocSimPlugCode 1, 51" "acqprocSimToggleProbeInterrupt 1" "acqprocSimToggleProbeInterrupt 1" >&3
waitUntil "channel 2 did not publish the removal" shownIs $probeType 1 "No Connection"
tableRestored() { [ "$(block 1)" = "$before" ]; }
waitUntil "channel 2's table still differs from the one without probe" tableRestored
shownIs $probeType 0 "10X" || fail "channel 1 lost its probe: \"$(shown $probeType 0)\""

printed "Assertion failed" && fail "an assertion failed"
endBoard
echo "probe accessory system test passed"
