#!/usr/bin/env bash
# Boots rtboard with the real start-up script and runs the trigger hardware, memory
# and clock diagnostics through its shell as a service engineer would: the DAC serial
# chain passes, the retired compensation RAM test fails with its text, the trigger
# counters, the nibble, the memory data lines and the XY diagnostic pass through
# their table entries, and a short chain or a PLL far off its rate fail with their
# texts.
# Usage: hw_diag_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork hw-diag-system
out=$work/boot.out

startBoard
waitFor "wfmMemInitialized" "value = 1 " "the waveform memory was not initialised"
# The diagnostics own the hardware: acquisitions stopped, their executor held.
stopAcquisitions
suspendAcqExecutor
askSeconds=120

ask "p = calloc 1, 8"
ask "t = calloc 1, 256"

ask "trigDacSerialReg p, t"
grep -q "^value = 80 " <<<"$answer" || fail "the DAC chain test did not pass: $answer"
ask "trigGtlCompRamDiag p, t"
grep -q "^value = 70 " <<<"$answer" || fail "the retired test did not fail: $answer"
ask "puts t"
grep -qxF "trigGtlCompRamDiag replaced by RegisterDiag(3) and regWalkTest(3)" <<<"$answer" \
    || fail "no result text: $answer"

# Table entries through the manager's runner, each with a cleared result text.
for entry in 54 55 60 69 73; do
    ask "calDiagRun $entry, p, t, 256"
    grep -q "^value = 80 " <<<"$answer" || { ask "puts t"; fail "entry $entry failed: $answer"; }
done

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

resumeAcqExecutor
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "hardware diagnostics system test passed"
