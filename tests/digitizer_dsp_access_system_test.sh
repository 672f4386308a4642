#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the digitizers' default
# state and the DSP port from the shell as a user would: the default set-up's input
# configuration and coarse delays, a byte written into a DSP memory word and read
# back, a read without a demux refused, a ticked time printed, and the inventory's
# DSP memory test at boot passed with the whole memory found.
# Usage: digitizer_dsp_access_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork digitizer-dsp-access-system
out=$work/board.out
startBoard
# The booted instrument acquires on its own: let the one-splat cycle under way end and
# leave the engine with nothing to run, so that only this test talks to the DSPs.
takeDigitizers

# The inventory sized every DSP memory through Rtl_Dll at boot: 8 MiB, all equal.
grep -q "ERROR: memory sizes" "$out" && fail "the DSP memory test at boot"
ask "isdbGetParam 0x01048054, -1, -1, 0"
grep -q "value = 8388608$" <<<"$answer" || fail "the acquisition memory found at boot: $answer"

# Demux C's coarse delay moved away (the list {4, 0} in a shell variable), then the
# default state.
ask "ids = 4"
ask "digSkewAdjust &ids, 0, 80e-9"
ask 'raxDbgRead "DEMUX[DIGC]/DELAYA"'
grep -qF "DELAYA: {7 = 0x7}" <<<"$answer" || fail "the coarse delay of demux C for +80 ns: $answer"
ask "setupDigSupervisor"
ask 'raxDbgRead "DEMUX[DIGB]/INPUTCONFIG"'
grep -qF "INPUTCONFIG: {1 = 0x1}" <<<"$answer" || fail "the input configuration of demux B: $answer"
ask 'raxDbgRead "DEMUX[DIGC]/DELAYA"'
grep -qF "DELAYA: {3 = 0x3}" <<<"$answer" || fail "the coarse delay of demux C: $answer"

ask "dspWriteShort 1, 0x100, 0x1234"
ask "dspWriteByte 1, 0x101, 0xAB"
ask "dspReadByte 1, 0x101"
grep -q "value = 171 " <<<"$answer" || fail "the byte written: $answer"
ask "dspReadShort 1, 0x100"
grep -q "value = -21708 " <<<"$answer" || fail "the word keeps its low byte: $answer"
ask "dspReadByte 0, 0x100"
grep -q "^which dmux?" <<<"$answer" || fail "no demux: $answer"
grep -q "value = 255 " <<<"$answer" || fail "the answer without a demux: $answer"
ask "spitTickedTime 1000, 0"
grep -q "16.0uSec" <<<"$answer" || fail "the ticked time: $answer"

endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
