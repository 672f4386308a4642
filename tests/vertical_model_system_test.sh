#!/usr/bin/env bash
# The booted instrument's signal-path model: the start-up script left every channel
# uncalibrated, a volts-per-division request marks the HF adjust subset, and a path
# refresh drives the HF adjust DAC from the channel's calibration table, limited to
# 4094 of its 12 bits.
# Usage: vertical_model_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vertical-model

out=$work/board.out
startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"

answerMatches "calConstantIsInvalid &Stepgain, 2" "^value = 1 " ||
  fail "channel 3's step gains are calibrated after the install: $answer"
answerMatches 'raxDbgRead "DAC/HFAdjust[0]"' "\{3300 = 0xce4\}" ||
  fail "the HF adjust DAC left its power-on code before any refresh: $answer"

# hfAdjustAfter BYTE: fills channel 1's HF table (13 words) with BYTE in every byte,
# requests 0.1 V/div and refreshes the path; $answer then holds the DAC's reading.
hfAdjustAfter() {
  ask "memset &vertHFCalTable, $1, 26"
  ask "requestVoltsPerDiv 0, 0.1"
  ask "refreshPath 0, 0"
  ask 'raxDbgRead "DAC/HFAdjust[0]"'
}
# Equal table entries need no varigain correction: the DAC takes the entry.
hfAdjustAfter 0x05
grep -qF "{1285 = 0x505}" <<<"$answer" || fail "the HF adjust DAC does not read 0x505: $answer"
hfAdjustAfter 0x20
grep -qF "{4094 = 0xffe}" <<<"$answer" || fail "0x2020 was not limited to 4094: $answer"
printed "Assertion failed" && fail "an assertion failed"

endBoard
echo "vertical model system test passed"
