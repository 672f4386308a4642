#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the fast raster's state,
# tables and raster operations from the shell against the simulated demultiplexers:
# a run started before any set-up logs its error and starts nothing, a time/div index
# outside the table is refused, the buffer and timing rows and the state dump, the
# sequencer started on some demuxes, stopped and given a stop-after deadline, and a
# DMA flush that a map machine kept in DMA cannot hold for ever.
# Usage: fast_raster_ops_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork fast-raster-ops-system
out=$work/board.out
startBoard
takeDigitizers

# No set-up yet: the kick sequence runs, the error is logged, no sequencer starts.
ask "startZvh 0xE0004, 0"
waitPrinted "SDT error: handleAcqRun() called before processChanges()"
ask 'raxDbgRead "DEMUX[DIGA]/GSSACTIVE"'
grep -qF "GSSACTIVE: {0 = 0x0}" <<<"$answer" || fail "a sequencer started without a set-up: $answer"

# Indexes outside 0..36 never reach the state record.
ask "timePerDivSet 37, 0xAC004"
grep -qF "time/div index 37 refused" <<<"$answer" || fail "index 37 taken: $answer"
ask "timePerDivSet -1, 0xAC004"
grep -q "value = -1 " <<<"$answer" || fail "index -1 taken: $answer"
ask "timePerDivSet 18, 0xAC004"
grep -q "value = 18 " <<<"$answer" || fail "index 18 refused: $answer"

# The rows of 40 us/div: compression code 128 (factor 100), tick 64 ns.
ask "findUsedBufsUsedTimes 18, 0, 6336, 5000, 1"
grep -q "value = 1 " <<<"$answer" || fail "no rows for index 18: $answer"
ask "findCompressFactor"
grep -q "value = 100 " <<<"$answer" || fail "the compression factor: $answer"
ask "zvhCalcTickExponent"
grep -q "value = 6 " <<<"$answer" || fail "the tick exponent: $answer"
ask "zvhSetBruskBy 2"
ask "findUsedTimes 19, 0"
grep -qF "no vrskRt2SampleTimes row for time/div index 19" <<<"$answer" || fail "a Brusk row past its table: $answer"
ask "zvhSetBruskBy 1"
ask "dumpPrelluxGlobals"
for line in "participants = 0x" "chanson = 0x" "timePerDiv = 18" "numXys = 0"; do
  grep -qF "$line" <<<"$answer" || fail "no \"$line\" in the dump: $answer"
done

# The sequencer on demuxes A and C: B and D are killed first and stay idle.
ask "startGss 5"
ask 'raxDbgRead "DEMUX[DIGA]/GSSACTIVE"'
grep -qF "GSSACTIVE: {1 = 0x1}" <<<"$answer" || fail "demux A's sequencer: $answer"
ask 'raxDbgRead "DEMUX[DIGB]/GSSACTIVE"'
grep -qF "GSSACTIVE: {0 = 0x0}" <<<"$answer" || fail "demux B's sequencer: $answer"
ask "stopGss 15"
ask "syncdRastMachState 1"
grep -q "value = 129 " <<<"$answer" || fail "the raster machine after the stop: $answer"
ask "etGssActive 1"
grep -q "value = 0 " <<<"$answer" || fail "0x81 counts as idle: $answer"
ask "rastKill 15"
ask "runningStopGss"
grep -q "value = 0 " <<<"$answer" || fail "a stop with nothing running: $answer"
ask "setupStopAfter 0x268004, 20"
ask 'raxDbgRead "DEMUX[DIGA]/GSSMAPDEADLINE"'
grep -qF "GSSMAPDEADLINE: {200 = 0xc8}" <<<"$answer" || fail "the stop-after deadline: $answer"

# Map machines kept in DMA with nobody requesting: the flush gives up at its bound.
for d in 0 1 2 3; do ask "rasterSimHold $d, 1, 7"; done
ask "zvhFlushMaxPasses = 500"
ask "zvhFlushDmaBuffer"
grep -q "value = -1 " <<<"$answer" || fail "the flush of a stuck DMA: $answer"
waitPrinted "DMA still going after 500 passes"
for d in 0 1 2 3; do ask "rasterSimHold $d, 1, -1"; done
ask "checkDmaEmpty 15"
grep -q "value = 0 " <<<"$answer" || fail "the DMA after the hold: $answer"

endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
