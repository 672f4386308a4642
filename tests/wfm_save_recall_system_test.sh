#!/usr/bin/env bash
# The utility mapper area and the waveform transfer settings on the booted
# instrument: the power-up run passes every utility mapping function and the
# power-up diagnostics take the mapped mode, and 16 bits per point written through
# a client queue of "tmgr" make the output byte count read 2; the instrument's
# disk holds the reference waveforms' folder. A save of channel 1 to a file and its
# recall into reference 1, asked for through the same client queue, leave the file
# in the reference waveforms' folder and reference 1 defined; its trace switched off
# and on, the display draws its slot. A save into a folder the disk does not have
# is reported and still returns the mode to OFF.
# Usage: wfm_save_recall_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork wfm-save-recall
# saveRecallWfm_preOutByteNr (0x010C80F4), saveRecallWfm_preOutBitNr (0x010C4074),
# saveRecallWfm_source (0x00E6C0F0).
byteNr="isdbGetParam 0x010C80F4, -1, -1, 0"
source="isdbGetParam 0x00E6C0F0, -1, -1, 0"


out=$work/board.out
startBoard
# Reference 1 (WFMref1 0x4A0004) is a 16-bit integer source whatever the
# acquisition type, so the byte count follows the bits: 8 -> 1, 16 -> 2.
openClientQueue
# The power-up sequence runs before anything acquires, as at a real power-up: its
# phase calibration drives the acquisition hardware itself.
stopAcquisitions
cat >&3 <<INPUT
runPowerupDiags
powerupDiagsShow
ref1 = 0x4A0004
b8 = 8
b16 = 16
v1 = calloc 1, 8
memcpy v1, &ref1, 4
v2 = calloc 1, 8
memcpy v2, &b8, 4
v3 = calloc 1, 8
memcpy v3, &b16, 4
INPUT
sendSet 0x00E6C0F0 -1 4 v1
waitFor "$source" "value = 0x4a0004$" "saveRecallWfm_source did not become WFMref1"
sendSet 0x010C4074 -1 4 v2
waitFor "$byteNr" "value = 1$" "8 bits per point did not make the byte count 1"
sendSet 0x010C4074 -1 4 v3
waitFor "$byteNr" "value = 2$" "16 bits per point did not make the byte count 2"

# Save channel 1 to C:\MvlScope\Waveforms\CH1.WFM: saveRecallWfm_saveDestination
# (0x00FF0070) WFMfile (0x91C004), saveRecallWfm_filename (0x00E64068, a record of
# the character count and the characters), saveRecallWfm_mode (0x00E68070) WFMsave
# (0x924004); the executor answers with the write signal and the mode back to OFF.
mode="isdbGetParam 0x00E68070, -1, -1, 0"
defined="isdbGetParam 0x00B80070, 0, 0, 0"
cat >&3 <<'INPUT'
toFile = 0x91C004
v4 = calloc 1, 8
memcpy v4, &toFile, 4
name = calloc 1, 132
sprintf name, "%c%c%c%c%s", 29, 0, 0, 0, "C:\\MvlScope\\Waveforms\\CH1.WFM"
save = 0x924004
v5 = calloc 1, 8
memcpy v5, &save, 4
recall = 0x920004
v6 = calloc 1, 8
memcpy v6, &recall, 4
INPUT
# First into a folder the disk does not have: the write fails, is reported, and
# still ends the save, so that the next one runs.
cat >&3 <<'INPUT'
missing = calloc 1, 132
sprintf missing, "%c%c%c%c%s", 19, 0, 0, 0, "C:\\nofolder\\CH1.WFM"
INPUT
sendSet 0x00FF0070 -1 4 v4
sendSet 0x00E64068 -1 132 missing
sendSet 0x00E68070 -1 4 v5
waitFor "srWfmUpMapSaves" "value = 1 " "the executor did not take the save into the missing folder"
waitFor "$mode" "value = 0x264004$" "the mode stayed in the save after a file that could not be written"
find "$work/data" -ipath "*nofolder*" | grep -q . && fail "a file or folder appeared for the missing folder"
sendSet 0x00E64068 -1 132 name
sendSet 0x00E68070 -1 4 v5
waitFor "srWfmUpMapSaves" "value = 2 " "the executor did not save channel 1"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the save"
saved=$(find "$work/data" -type f -ipath "*MvlScope/Waveforms/CH1.WFM")
[ -n "$saved" ] || fail "no CH1.WFM in the data root's reference waveforms folder"
# Recall it into reference 1 (saveRecallWfm_destination's default, WFMref1).
sendSet 0x00E68070 -1 4 v6
waitFor "$defined" "value = 0x670004$" "reference 1 did not become defined"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the recall"
cmp -s "$saved" "$(find "$work/data" -type f -ipath "*MvlScope/Waveforms/CVX_REF1.WFM")" ||
  fail "reference 1's file is not the saved file"
# The recall switched reference 1's trace on (wfmMgr_state element 8) before its
# slot was made; switched off and on again, the display asks for its static
# waveforms again and draws slot 9 (the recall does not fill its points yet).
waitFor "dsyTraceIsOn 8, 0" "value = 1" "the recall did not switch reference 1's trace on"
cat >&3 <<'INPUT'
traceOff = 0x00264004
v7 = calloc 1, 8
memcpy v7, &traceOff, 4
traceOn = 0x00268004
v8 = calloc 1, 8
memcpy v8, &traceOn, 4
INPUT
sendSet 0x003C8070 8 4 v7
waitFor "dsyTraceIsOn 8, 0" "value = 0" "the display never took reference 1's trace as off"
sendSet 0x003C8070 8 4 v8
waitFor "dsyTraceIsOn 8, 0" "value = 1" "the display never took reference 1's trace as on"
waitFor "dsyDrawnSamplesOfSlot 9" "value = [0-9]" "the display did not draw reference 1"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
answered "powerupDiagsShow" "value = 1 "
grep -q "power-up diagnostics: mode 1, count 0" "$out" || fail "the power-up diagnostics did not take the mapped mode"
# The instrument's disk "C:" beside the boot disk, with the reference files' folder.
find "$work/data" -type d -path "*MvlScope/Waveforms" | grep -q . || fail "no C:\\MvlScope\\Waveforms folder in the data root"
echo "waveform save/recall system test passed"
