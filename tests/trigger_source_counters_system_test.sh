#!/usr/bin/env bash
# Trigger sources, levels and counters on the booted instrument, driven from the
# shell as a service engineer would: a channel routed to each event through the
# comparator chips with its slope and AC coupling, a level in percent on its DAC,
# the holdoff and delay counters from times and an event count, and the
# pre-trigger counter saved and put back.
# Usage: trigger_source_counters_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-source-counters

ch2=0x0044C004 ch4=0x00454004 negative=0x003AC004 ac=0x002D4004

out=$work/board.out
startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
# The trigger graph applies the settings' sources and levels in the acquisition
# executor's passes, which a running acquisition restarts: stopped, the shell drives
# the hardware directly.
stopAcquisitions

# reads NAME EXPECTED...: raxDbgRead of each register answers its expected value.
reads() {
  while [ $# -gt 1 ]; do
    ask "raxDbgRead \"$1\""
    grep -qF "{$2 = " <<<"$answer" || fail "$1 is not $2: $answer"
    shift 2
  done
}

ask "selectSourceForTrigger $ch2, 45, 47"
ask "selectCouplingForTrigger $ac, 45"
ask "selectSourceForTrigger $ch4, 46, 47"
ask "selectSlopeForTrigger 46, $negative, $ch4"
reads "DTC/OutputSource[0]" 2 "DTC/OutputSource[3]" 2 "DTC/Filter[0]" 1 \
  "GTL/BW2" 0 "GTL/BW1" 1 "BTL/MSRC" 4 "BTL/DTRIGSRC" 7
ask 'raxDbgRead "BTL/MTRIGCTRL"'
word8=$(sed -n 's/.*{\([0-9]*\) = .*/\1/p' <<<"$answer")
reads "GTL/FORCETRIGSHADOW" "$word8"

ask "setDebugLevelForSource 25, $ch4, 46"
ask "setHysteresis 2, 2100"
reads "DAC/TrigDelayLevel[1]" 1023 "DAC/MainTrigHysteresis[1]" 2100

ask "setHoldoffTime 0.001"
reads "BTL/HOBT[0]" 52 "BTL/HOBT[1]" 18 "BTL/HOBT[2]" 12 "BTL/HOBT[3]" 1 "BTL/HOBT[4]" 0
ask "selectDelayTriggerSetup 0, 0x00300004, 0.000001"
reads "BTL/DBTX" 3 "GTL/DBTCNTR[0]" 19 "BTL/RUNMSRC" 1 "BTL/DENSRC" 1
ask "setDelayEventCount 300"
reads "BTL/DBEX3" 12 "GTL/DBECNTR[0]" 18

ask "WritePretrigger 0x04030201, 0x0605"
reads "GTL/PRECNTR[0]" 1 "GTL/PRECNTR[5]" 6
printf '%s\n' "lo = 0" "hi = 0" >&3
ask "ReadPretrigger &lo, &hi"
ask "lo"
grep -q "= 67305985 " <<<"$answer" || fail "ReadPretrigger low is not 0x04030201: $answer"
ask "hi"
grep -q "= 1541 " <<<"$answer" || fail "ReadPretrigger high is not 0x605: $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
exit 0
