#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the pulse and video trigger
# hardware from the shell: the timer constants' typical values, an extended timer in
# the GTL range, a glitch trigger's control byte, the sync separator's event for a
# video line and its delayed-event line count.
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

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "trigger pulse system test passed"
