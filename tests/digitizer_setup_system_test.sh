#!/usr/bin/env bash
# Boots rtboard with the real start-up script and sets the digitizers up from the
# shell, reading back what the simulated board holds: the default state the boot left,
# acquisition mode, decimation, trigger counters, coarse delay, PLL reference, the
# track/hold connection of two interleaved channels and the fast raster's trigger
# skew; leaving the fast raster restores the default state.
# Usage: digitizer_setup_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork digitizer-setup-system
out=$work/board.out
startBoard
takeDigitizers

# reg NAME TEXT: the register's dump contains TEXT.
reg() {
  ask "raxDbgRead \"$1\""
  grep -qF -- "$2" <<<"$answer" || fail "$1: $answer"
}

# The fixed words of the boot's default digitizer set-up (queue, counters and delays
# follow the acquisitions since).
reg "DEMUX[DIGC]/DEMUXINREG" "{255 = 0xff}"
reg "DEMUX[DIGA]/RAMEDGEWE_REG" "{4095 = 0xfff}"
reg "DEMUX[DIGD]/A17EN" "{1 = 0x1}"

ask "digAcqMode 15, 0xA4004"
reg "DEMUX[DIGB]/DECIMODE" "{2 = 0x2 = HIRES}"
reg "DEMUX[DIGB]/WORDEN" "{1 = 0x1 = WORD}"
reg "DEMUX[DIGB]/CONVEN" "{0 = 0x0 = DISABLE}"
ask "digSampleInterval 15, 66, 0xA8004, 1"
reg "DEMUX[DIGC]/DFACTMSBS" "{61035 = 0xee6b}"
reg "DEMUX[DIGC]/DFACTLSBS" "{10240 = 0x2800}"
ask "digPostTrig 15, 250, 0.4e-9"
grep -q "value = 320$" <<<"$answer" || fail "the realised post-trigger length: $answer"
reg "BTL/MPT" "{1 = 0x1}"
reg "GTL/MPTCNTR" "MPTCNTR[0]: {0 = 0x0}"
ask "digPostTrig 15, 0, 0.4e-9"
reg "BTL/DPT" "{15 = 0xf}"
reg "GTL/DPTCNTR" "DPTCNTR[3]: {15 = 0xf}"
# (4 us + 464 ns) / 12.8 ns: 349 = 0x15D, least significant byte first.
ask "digPreTrig 15, 1000, 4e-9"
reg "GTL/PRECNTR" "PRECNTR[0]: {93 = 0x5d}"
reg "GTL/PRECNTR" "PRECNTR[1]: {1 = 0x1}"

# Coarse delay of demux D (the list {8, 0} in a shell variable) for +20 ns.
ask "ids = 8"
ask "digSkewAdjust &ids, 0, 20e-9"
reg "DEMUX[DIGD]/DELAYB" "{5 = 0x5}"
reg "DEMUX[DIGA]/DELAYB" "{3 = 0x3}"

ask "setPllRef 0xD18004"
ask "getPllRef"
grep -q "value = 0 " <<<"$answer" || fail "the external reference: $answer"
ask "setPllRef 0xD1C004"
ask "getPllRef"
grep -q "value = 1 " <<<"$answer" || fail "the internal reference: $answer"

# Channels 3 and 4 with address interleave: connection 5, both converters' track/holds
# on channel 3 (element 0) and channel 4 (element 1).
ask "setConnection 12, 2"
grep -q "value = 5 " <<<"$answer" || fail "the connection of channels 3 and 4: $answer"
ask "returnConnectionMode"
grep -q "value = 5 " <<<"$answer" || fail "the recorded connection: $answer"
reg "ATOD/MUXD" "MUXD[0]: {2 = 0x2 = CH3_D}"
reg "ATOD/MUXD" "MUXD[1]: {3 = 0x3 = CH4_D}"

ask "zvhSkew 13, 0xA8004"
grep -q "value = 5.24e-08" <<<"$answer" || fail "the fast raster's peak-detect skew: $answer"
ask "unVrsk"
reg "DEMUX[DIGB]/DECIMODE" "{0 = 0x0 = SUBSAMPLE}"
reg "DEMUX[DIGC]/DFACTLSBS" "{1 = 0x1}"
reg "DEMUX[DIGA]/DMAMODE" "{4097 = 0x1001}"

endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
