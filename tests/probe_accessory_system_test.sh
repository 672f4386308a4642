#!/usr/bin/env bash
# The booted instrument's probe ports: the probe monitor task "Probe Mgr" runs at
# scheduling priority 128 (kernel priority 255 - 128 = 127 in "i") once the power-up settings reached it. A level-1 10X probe plugged
# into channel 1 through the simulated co-processor is published as probe type
# "10X" in volts; a probe with a description memory plugged into channel 2 is
# published with its model and serial number and gives the channel a new table;
# unplugging it (code 51, interrupt line pulsed) publishes "No Connection" and the
# channel's table as it was before the probe.
# Channel 1's gain table follows its probe: requests beyond the table clamp to 1 mV
# and 10 V per division at the bare input, to 10 mV and 100 V behind the 10X probe,
# and a record acquired at the same volts per division shows, in volts, the signal
# at the tip (the simulated board divides what reaches the input by the probe).
# A level-2 memory that holds no record is published as an insane probe once the
# user interface is up, never before.
# Usage: probe_accessory_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
images=$(cd "$(dirname "$0")/data/probe_images" && pwd)
systemTestWork probe-accessory
probeType=0x013E8068 probeSerial=0x013E40E8 probeUnits=0x015FC068 verticalLUT=0x006F006C
gain=0x0053405C gainReq=0x0066405C   # signalPathMgr_gain, signalPathMgr_gainReq

out=$work/board.out
startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"
# The power-up tests have the acquisition hardware to themselves until the start-up
# script ends.
waitFor topScriptComplete "^value = 1 " "the start-up script did not complete"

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

# Channel 1's volts per division and records through a client queue of "tmgr".
openClientQueue
printf '%s\n' "e = 0" "d = 0" "b = 0" "ev = calloc 1, 4" "dv = calloc 1, 8" "v = calloc 1, 4" >&3
setEnum() {     # PARAMETER ELEMENT ENUMERATOR
  printf '%s\n' "e = $3" "memcpy ev, &e, 4" >&3
  sendSet "$1" "$2" 4 ev
}
setEnum 0x00014070 -1 0x00014004   # acqMgr_stopAfter := ACQsingleSeq
for element in 1 2 3; do setEnum 0x003C8070 $element 0x00268004; done   # wfmMgr_state := on
# 4 us/div: many periods of the board's 1 us sine in a record.
printf '%s\n' "d = 0x3ED0C6F7A0B5ED8D" "memcpy dv, &d, 8" >&3
sendSet 0x009E4260 -1 8 dv
waitFor "isdbGetParam 0x009E4260, -1, -1, 0" "value = 4\.0000e-06" "time/div 4e-6 was not taken"

gainOf() {   # CHANNEL: signalPathMgr_gain's element as dbmsShowParam shows it
  ask "dbmsShowParam $gain"
  awk -v e="[$1]" '$1 == e { n = 1; next } n { print $2; exit }' <<<"$answer"
}
gainIs() { [ "$(gainOf 0)" = "$1" ]; }
# request FLOAT-BITS SHOWN: channel 1 asked for the volts per division FLOAT-BITS
# takes SHOWN (the table's end when the request lies beyond it).
request() {
  printf '%s\n' "b = $1" "memcpy v, &b, 4" >&3
  sendSet $gainReq 0 4 v
  waitUntil "channel 1 asked for $1 did not take $2 V/div (it shows $(gainOf 0))" gainIs "$2"
}
number() { sed -n 's/.*value = \(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$answer" | tail -1; }
starts() { ask "acqEngineStartCount"; number; }
stoppedAfter() {
  local now
  now=$(starts)
  [ -n "$now" ] && [ "$now" -gt "$1" ] && answerMatches "dbmsShowParam 0x009A8070" "value enumerator 0x006c8004"
}
# tipVolts: the amplitude of channel 1's record of one single sequence in volts:
# sqrt(2) times the RMS of its 8-bit codes over whole periods (the channel's input
# noise makes the extremes unreliable), 25 codes a division, times the channel's
# volts per division.
tipVolts() {
  local before
  before=$(starts)
  setEnum 0x00938070 -1 0x00660004   # acqMgr_runStop := ACQrun
  waitUntil "no single sequence after $before engine starts" stoppedAfter "$before"
  ask "acqShowRecord 0, 0"
  grep -q "^record of channel 0 frame 0: " <<<"$answer" || fail "no record: $answer"
  recordCodes <<<"$answer" | wholePeriodSpan | awk -v vdiv="$(gainOf 0)" '{ printf "%.4f\n", $1 / 25 * vdiv }'
}
# near VOLTS: within 6 % of the 0.6 V the board's sine has at the probe tip.
near() { awk -v a="$1" 'BEGIN { exit !(a > 0.564 && a < 0.636) }'; }

# The bare input: 1 mV to 10 V per division; at 0.2 V/div the record shows 0.6 V.
request 0x42480000 10               # 50 V/div
request 0x3A03126F 0.00100000005    # 0.5 mV/div
request 0x3E4CCCCD 0.200000003      # 0.2 V/div
answerMatches 'raxDbgRead "Attenuator/Gain[0]"' "= 10X\}" || fail "channel 1's attenuator at 0.2 V/div: $answer"
bare=$(tipVolts)
near "$bare" || fail "the bare input's record shows $bare V, not the 0.6 V at its input"

# Channel 1: a level-1 10X probe (code 14).
printf '%s\n' "acqprocSimPlugCode 0, 14" >&3
waitUntil "channel 1 did not publish the 10X probe" shownIs $probeType 0 "10X"
shownIs $probeUnits 0 "V" || fail "channel 1's probe units are \"$(shown $probeUnits 0)\", not V"
# 0.2 V/div at the tip is 20 mV/div at the input: the attenuator leaves 10X for 1X
# once the channel's new table reached the hardware.
waitFor 'raxDbgRead "Attenuator/Gain[0]"' "= 1X\}" "channel 1's attenuator did not follow the probe"
# Still 0.2 V/div at the tip: a tenth of the signal reaches the input, and the
# record still shows the 0.6 V at the tip.
gainIs 0.200000003 || fail "channel 1's volts per division changed with the probe: $(gainOf 0)"
probed=$(tipVolts)
near "$probed" || fail "behind the 10X probe the record shows $probed V, not the 0.6 V at the tip"
# The table offers ten times the volts per division: 10 mV to 100 V.
request 0x43FA0000 100              # 500 V/div
request 0x3A03126F 0.00999999978    # 0.5 mV/div
request 0x3F800000 1                # 1 V/div
probed=$(tipVolts)
near "$probed" || fail "behind the 10X probe at 1 V/div the record shows $probed V, not 0.6 V"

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

# Channel 3: a level-2 memory whose length byte (27) passes as level 2 but is no
# record. Its problem waits for the user interface, which says it is up with its
# first GMT time: the test sends that as the user interface would, and the channel
# is then published as an insane probe ("X" units); unplugged, it has no probe.
ask "acqprocSimLoadProbeImage 2, \"$images/level2_length27.bin\""
grep -q "value = 1 " <<<"$answer" || fail "the image was not loaded: $answer"
printf '%s\n' "acqprocSimPlugCode 2, 12" >&3
waitPrinted "Bad length for LevelII dataset: 27 bytes." "channel 3's memory of length 27 was not read"
waitPrinted "Channel 3 Mvlprobe2Accessory invalidated because Bad or unsupported probe ROM"
shownIs $probeType 2 "Insane" && fail "a problem was published before the user interface was up"
printf '%s\n' "g = 1797379200" "gv = calloc 1, 4" "memcpy gv, &g, 4" >&3
sendSet 0x01270054 -1 4 gv   # realDateTime_currentGMTtime
waitUntil "channel 3's problem was not published once the user interface was up" shownIs $probeType 2 "Insane"
shownIs $probeUnits 2 "X" || fail "channel 3's probe units are \"$(shown $probeUnits 2)\", not X"
printf '%s\n' "acqprocSimPlugCode 2, 51" >&3
waitUntil "channel 3 did not publish the removal" shownIs $probeType 2 "No Connection"

printed "Assertion failed" && fail "an assertion failed"
endBoard
echo "probe accessory system test passed (tip amplitudes $bare V bare, $probed V behind the 10X probe)"
