#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the pulse and video trigger
# hardware from the shell: the timer constants' typical values, an extended timer in
# the GTL range, a glitch trigger's control byte, the sync separator's event for a
# video line and its delayed-event line count; on the simulated board a width trigger
# fires only on pulses its limits let through.
# Usage: trigger_pulse_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-pulse-system
out=$work/board.out

# reads "DEV/NAME[k]": the decimal value raxDbgRead answers ("NAME: {54 = 0x36}" -> 54).
reads() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\([0-9]*\) .*/\1/p' <<<"$answer" | head -n 1
}
expectRead() {
  local v
  v=$(reads "$1")
  [ "$v" = "$2" ] || fail "$1 reads '$v', not $2 ($answer)"
}

# num LINE: the number the shell answered for LINE ("value = 54 = 0x36" -> 54).
num() {
  ask "$1"
  sed -n 's/^value = \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | head -n 1
}
# advanced LINE FROM BY: the counter LINE answers has moved at least BY past FROM.
advanced() { [ "$(num "$1")" -ge $(($2 + $3)) ]; }
# pass COUNTER N: waits until the board's COUNTER (main events, auto triggers) moved N on.
pass() {
  local from
  from=$(num "$1")
  waitUntil "$1 did not move $2 on" advanced "$1" "$from" "$2"
}
# near VALUE EXPECTED: within 1 %.
near() { awk -v v="$1" -v e="$2" 'BEGIN { d = v - e; if (d < 0) d = -d; exit !(d <= 0.01 * e) }'; }

startBoard
waitFor "getAcqTransactionId" "value = "

ask "printSlow"
grep -qF "timer1rampSlow  = 1.3662e-04" <<<"$answer" || fail "printSlow: $answer"

# 520 ns: the GTL range, n = 9 GFT clocks (counter 6) and the slow DAC for the rest.
ask "setPulseWidthLimit 418, 5.2e-7"
expectRead "GTL/EX1CNTR[0]" 6
expectRead "DAC/ETLFast[0]" 2248
expectRead "DAC/ETLSlow[0]" 3655

# A glitch either way with the filter rejecting: control 0x9C, both timers loaded.
ask "selectPulseGlitchTrigger 45, 0x448004, 0x930004, 0x31C004, 2e-8"
expectRead "EXTL/ExtendedTriggerLogic[0]" 156
expectRead "DAC/ETLFast[1]" 1964
expectRead "GTL/EX1CNTR[0]" 0

# NTSC line 268: the separator's odd/even event, falling main polarity, count 3.
ask "setFieldORLine 0xF1C004, 0, 0xEFC004, 0, 268"
expectRead "IIC/TvEvent" 1
expectRead "BTL/MEVNTHSRC" 12
ask "setLineCount 0xF1C004, 0xEFC004, 268"
grep -q "value = 3 " <<<"$answer" || fail "setLineCount: $answer"
ask "syncSeparatorType"
grep -q "value = 0 " <<<"$answer" || fail "syncSeparatorType at load: $answer"

# A width trigger on channel 1 inside 100 to 300 ns, the trigger's input a train of
# 200 ns pulses every 1 us: the board reads the timers back as the limits and fires
# at each pulse's end (200 thousandths of the period).
ask "triggerSimSetPulseWidth 0, 1e-6, 2e-7"
grep -q "value = 0 " <<<"$answer" || fail "triggerSimSetPulseWidth: $answer"
ask "selectPulseWidthTrigger 45, 0x448004, 0x3B0004, 0x908004, 3e-7, 1e-7"
expectRead "EXTL/ExtendedTriggerLogic[0]" 72
t1=$(num "triggerSimPulseTimer 1") t2=$(num "triggerSimPulseTimer 2")
near "$t1" 1e-7 && near "$t2" 3e-7 || fail "the board reads the timers as $t1 s and $t2 s"
pass triggerSimMainEvents 3
phase=$(num triggerSimMainPhase)
[ "$phase" = 200 ] || fail "the width trigger fired at phase $phase, not the 200 ns pulse's end"

# 400 ns pulses are too long: acquisitions go on completing, as auto triggers only.
ask "triggerSimSetPulseWidth 0, 1e-6, 4e-7"
pass triggerSimAutoTriggers 3
events=$(num triggerSimMainEvents)
pass triggerSimAutoTriggers 3
[ "$(num triggerSimMainEvents)" = "$events" ] || fail "a 400 ns pulse fired a width trigger inside 100 to 300 ns"

# Outside the same limits the 400 ns pulses fire, at their end.
ask "selectPulseWidthTrigger 45, 0x448004, 0x3B0004, 0x90C004, 3e-7, 1e-7"
expectRead "EXTL/ExtendedTriggerLogic[0]" 144
pass triggerSimMainEvents 3
phase=$(num triggerSimMainPhase)
[ "$phase" = 400 ] || fail "the outside width trigger fired at phase $phase, not the 400 ns pulse's end"
ask "triggerSimSetPulseWidth 0, 0, 0"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "trigger pulse system test passed"
