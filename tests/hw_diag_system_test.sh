#!/usr/bin/env bash
# Boots rtboard with the real start-up script and runs the trigger hardware, memory
# and clock diagnostics through its shell as a service engineer would: the DAC serial
# chain and the clock-rate test pass, the retired compensation RAM test fails with its
# text, the logic comparators, the trigger paths, the counters, the nibble, the
# memory data lines and the XY diagnostic pass through their table entries, and a
# short chain, a dead line input, a comparator stuck high or a PLL off its rate fail
# with their texts.
# Usage: hw_diag_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork hw-diag-system
out=$work/boot.out

startBoard
waitFor "wfmMemInitialized" "value = 1 " "the waveform memory was not initialised"
# The diagnostics own the hardware: acquisitions stopped.
stopAcquisitions
askSeconds=120

ask "p = calloc 1, 8"
ask "t = calloc 1, 256"

ask "trigDacSerialReg p, t"
grep -q "^value = 80 " <<<"$answer" || fail "the DAC chain test did not pass: $answer"
ask "digPhaseLockLoopDiag p, t"
grep -q "^value = 80 " <<<"$answer" || { ask "puts t"; fail "the clock-rate test did not pass: $answer"; }
ask "trigGtlCompRamDiag p, t"
grep -q "^value = 70 " <<<"$answer" || fail "the retired test did not fail: $answer"
# (ask's awk would read the backslash of the line as an escape: the line printf
# answered is taken from the output itself.)
ask 'printf "%s\n", t'
grep -A1 -xF -- '-> printf "%s\n", t' "$out" | grep -qxF "trigGtlCompRamDiag replaced by RegisterDiag(3) and regWalkTest(3)" \
    || fail "no result text after printf"

# Table entries through the manager's runner, each with a cleared result text: the
# logic comparators, edge, line, delay-by-time, slew-rate, interpolator, glitch and
# width paths, the counters, the nibble, the memory data lines, the clock rate and
# the XY diagnostic.
for entry in 40 41 42 43 44 45 47 48 54 55 56 58 59 60 61 69 73; do
    ask "calDiagRun $entry, p, t, 256"
    grep -q "^value = 80 " <<<"$answer" || { ask "puts t"; fail "entry $entry failed: $answer"; }
done

# Faults, each failing its test with its own text: the line input without signal,
# the comparator of channel 3 stuck high.
faultFails() {   # faultFails SETUP TEST TEXT UNDO
    ask "$1"
    ask "calDiagRun $2, p, t, 256"
    grep -q "^value = 70 " <<<"$answer" || fail "entry $2 passed under: $1"
    ask "puts t"
    grep -qxF "$3" <<<"$answer" || fail "entry $2 under $1: $answer"
    ask "$4"
}
faultFails "triggerSimSetInput 5, 0.02, 0.0, 0.0" 45 "MTOUT must be HI when triggered @ mid" \
    "triggerSimSetInput 5, 0.02, 0.05, 0.0"
faultFails "trigCompSimSetOffset 2, 0, 0, 10.0" 42 "MTOUT must be HI when triggered" \
    "trigCompSimSetOffset 2, 0, 0, 0.0"

# A chain one stage short fails with the values it saw.
ask "acqboardSerialSetChainCells 204, 63"
ask "trigDacSerialReg p, t"
grep -q "^value = 70 " <<<"$answer" || fail "the short chain passed: $answer"
ask "puts t"
grep -qxF "** exp data= 0x1 actual= 0x0" <<<"$answer" || fail "no chain text: $answer"
ask "acqboardSerialSetChainCells 204, 0"

# A PLL off its rate fails the clock-rate test with the rate it measured.
ask "demuxClockSimSetRatePerMille 1150"
ask "digPhaseLockLoopDiag p, t"
grep -q "^value = 70 " <<<"$answer" || fail "the fast PLL passed: $answer"
ask "puts t"
grep -qE "^PLL speed measures 1[1-9][0-9]\.[0-9] \+/- 4\.0 percent of nominal$" <<<"$answer" || fail "no rate text: $answer"
ask "demuxClockSimSetRatePerMille 1000"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "hardware diagnostics system test passed"
