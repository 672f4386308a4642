#!/usr/bin/env bash
# The trigger supervisor on the booted instrument, driven from the shell as a
# service engineer would: the power-on trigger programming run again from the
# shell after the registers were disturbed, the force-trigger shadow following
# BTL word 8, a forced trigger, and the register dumps.
# Usage: trigger_supervisor_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-supervisor

out=$work/board.out
startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"

# reads NAME EXPECTED...: raxDbgRead of each register answers its expected value.
reads() {
  while [ $# -gt 1 ]; do
    ask "raxDbgRead \"$1\""
    grep -qF "{$2 = " <<<"$answer" || fail "$1 is not $2: $answer"
    shift 2
  done
}
# word8Shadowed: FORCETRIGSHADOW holds BTL word 8.
word8Shadowed() {
  ask 'raxDbgRead "BTL/MTRIGCTRL"'
  word8=$(sed -n 's/.*{\([0-9]*\) = .*/\1/p' <<<"$answer")
  [ -n "$word8" ] || fail "no value for BTL/MTRIGCTRL: $answer"
  reads "GTL/FORCETRIGSHADOW" "$word8"
}

# The acquisition block applies the power-on settings in a pass of its own after the
# power-up transaction: a holdoff of five divisions at 1 us/div, 5 us / 3.2 ns = 1562
# counts, 26 in the low six bits and 24 in the next. Only then are the registers
# disturbed, so that nothing but setupTrigSupervisor writes them again. The words
# are written one after the other, so both are waited for.
holdoffProgrammed() {
  answerMatches 'raxDbgRead "BTL/HOBT[0]"' "[{]26 = " && answerMatches 'raxDbgRead "BTL/HOBT[1]"' "[{]24 = "
}
waitUntil "the power-on holdoff was never programmed" holdoffProgrammed

ask 'raxDbgWrite "BTL/BTLCLKREG", 0'
ask 'raxDbgWrite "BTL/HOBT[0]", 33'
ask 'raxDbgWrite "GTL/BW3", 0'
ask 'raxDbgWrite "GTL/FORCETRIGSHADOW", 63'
ask 'raxDbgWrite "EXTL/ExtendedTriggerLogic[0]", 0'
ask 'raxDbgWrite "DAC/MainTrigHysteresis[0]", 100'
ask "setupTrigSupervisor"
# DRAVOCCTRLREG and PRECNTR are not read here: the running acquisition engine and
# digitizer set-up write them every cycle (the unit tests check their power-on values).
reads "BTL/BTLCLKREG" 21 "BTL/MSRC" 4 "BTL/MISC1" 1 "BTL/HOBT[0]" 14 "BTL/HOBT[1]" 1 \
  "GTL/BW1" 1 "GTL/BW3" 1 \
  "EXTL/ExtendedTriggerLogic[0]" 2 "DAC/MainTrigHysteresis[0]" 2250 "DAC/ETLFast[0]" 800 \
  "DAC/AuxBias" 512 "DAC/TrigLevel[0]" 2047
word8Shadowed

# The shadow follows the main source and the force bit's reset.
ask "shadowUpdate 13, 0"
ask 'raxDbgWrite "BTL/FORCETRIG", 1'
ask "resetTriggerLogic"
reads "BTL/FORCETRIG" 0
word8Shadowed

ask 'raxDbgWrite "GTL/FTRIGREG", 0'
ask "forcedTrigger"
reads "GTL/FTRIGREG" 1

ask "printBtl 0, 2"
grep -qF "offset 0x0	value 0x0015" <<<"$answer" || fail "printBtl does not show word 0: $answer"
ask "printBtl 5, 5"
grep -q "offset" <<<"$answer" && fail "printBtl 5, 5 printed a word: $answer"
ask "printAllBtl"
[ "$(grep -c '^offset 0x' <<<"$answer")" = 24 ] || fail "printAllBtl does not show 24 words: $answer"
ask "trigDbgBtlBits"
grep -qF "Btl pms: " <<<"$answer" || fail "trigDbgBtlBits printed no status: $answer"
ask "trigDbgBtl"
grep -qF " 15: " <<<"$answer" || fail "trigDbgBtl did not dump sixteen words: $answer"
ask "flipBits 0x8000"
grep -q "value = 256 " <<<"$answer" || fail "flipBits 0x8000 is not 0x100: $answer"
ask "horzSetTrigPos 7"
grep -q "value = 7 " <<<"$answer" || fail "horzSetTrigPos does not return its argument: $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
exit 0
