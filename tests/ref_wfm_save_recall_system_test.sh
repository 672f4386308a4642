#!/usr/bin/env bash
# Reference waveform files on the booted instrument: channel 1 saved to a file
# through a client queue of "tmgr" and recalled into reference 2. The file is a
# reference waveform file (":WFM#001") in the data root's C: folder under
# MvlScope/Waveforms and nowhere in rtboard's working folder; reference 2's
# settings are those the file holds (record length, vertical scale) and its
# curve, as a remote controller reads it (:CURVe?), is the file's samples. A file
# that is no reference file is refused and leaves reference 2 as it was.
# Usage: ref_wfm_save_recall_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork ref-wfm-save-recall
gpibPort
client="/usr/bin/python3 $(cd "$(dirname "$0")" && pwd)/ref_wfm_activation_client.py"
out=$work/board.out
mkdir -p "$work/cwd"
cd "$work/cwd" || fail "no working folder"
startBoard
openClientQueue

# saveRecallWfm_saveDestination (0x00FF0070) WFMfile (0x91C004), saveRecallWfm_filename
# (0x00E64068), saveRecallWfm_mode (0x00E68070) WFMsave (0x924004) / WFMrecall
# (0x920004), saveRecallWfm_destination (0x00E60070) WFMref2 (0x4A4004).
mode="isdbGetParam 0x00E68070, -1, -1, 0"
cat >&3 <<'INPUT'
toFile = 0x91C004
v1 = calloc 1, 8
memcpy v1, &toFile, 4
name = calloc 1, 132
sprintf name, "%c%c%c%c%s", 29, 0, 0, 0, "C:\\MvlScope\\Waveforms\\CH1.WFM"
save = 0x924004
v2 = calloc 1, 8
memcpy v2, &save, 4
recall = 0x920004
v3 = calloc 1, 8
memcpy v3, &recall, 4
ref2 = 0x4A4004
v4 = calloc 1, 8
memcpy v4, &ref2, 4
bad = calloc 1, 132
sprintf bad, "%c%c%c%c%s", 29, 0, 0, 0, "C:\\MvlScope\\Waveforms\\BAD.WFM"
INPUT
sendSet 0x00FF0070 -1 4 v1
sendSet 0x00E64068 -1 132 name
sendSet 0x00E68070 -1 4 v2
waitFor "srWfmUpMapSaves" "value = 1 " "the executor did not save channel 1"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the save"
saved=$(find "$work/data" -type f -ipath "$work/data/C/MvlScope/Waveforms/CH1.WFM")
[ -n "$saved" ] || fail "no CH1.WFM under the data root's C: folder in MvlScope/Waveforms"
[ -z "$(find "$work/cwd" -type f)" ] || fail "rtboard wrote into its working folder: $(find "$work/cwd" -type f)"

# The file's own fields, read independently of the firmware.
/usr/bin/python3 - "$saved" "$work/points.bin" > "$work/fields" <<'PY' || fail "CH1.WFM is no reference waveform file"
import struct, sys
b = open(sys.argv[1], "rb").read()
assert b[0:2] == b"\xf0\xf0" and b[2:10] == b":WFM#001"
curve = struct.unpack_from(">I", b, 16)[0]
assert sum(b[:-8]) == struct.unpack_from(">Q", b, len(b) - 8)[0], "checksum"
tail = b[78 + 742 - 20: 78 + 742]
pre, data, post, stop, end = struct.unpack(">5I", tail)
points = [struct.unpack_from(">h", b, curve + data - pre + 2 * k)[0] for k in range((post - data) // 2)]
scale = struct.unpack_from(">d", b, 78 + 88)[0]   # the explicit dimension's scale
open(sys.argv[2], "wb").write(struct.pack(">%dh" % len(points), *points))
print(len(points), "%.4e" % (scale * 6400))
PY
read -r count vscale < "$work/fields"
[ "$count" -gt 0 ] || fail "CH1.WFM holds no points"
echo "CH1.WFM: $count points"

# Recall it into reference 2.
defined2="isdbGetParam 0x00B80070, 1, 1, 0"
sendSet 0x00E60070 -1 4 v4
sendSet 0x00E68070 -1 4 v3
waitFor "$defined2" "value = 0x670004$" "reference 2 did not become defined"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the recall"
ref2file=$(find "$work/data" -type f -ipath "*MvlScope/Waveforms/CVX_REF2.WFM")
[ -n "$ref2file" ] && cmp -s "$saved" "$ref2file" || fail "reference 2's file is not the saved file"
# refMgr_recordLength element 1 (0x00B14054) is the file's record length, and
# reference 2's slot holds the file's samples.
waitFor "isdbGetParam 0x00B14054, 1, 1, 0" "value = $count( |$)" "reference 2's record length is not the file's $count"
# refMgr_vertScale element 1 (0x00B24160): the file's scale per division.
waitFor "isdbGetParam 0x00B24160, 1, 1, 0" "value = $vscale$" "reference 2's vertical scale is not the file's $vscale"
# Its curve as a remote controller reads it: the file's samples, byte for byte.
sessionWaitAnswers "the GPIB port does not answer"
$client "$MVL_GPIB_PORT" read REF2 int "$work/ref2.bin" >"$work/read.out" 2>&1 ||
  { cat "$work/read.out"; fail "reference 2's curve was not read"; }
cmp "$work/ref2.bin" "$work/points.bin" || fail "reference 2's curve is not the file's $count samples"

# A file that is no reference file: refused with error 77, reference 2 kept.
printf 'no reference file, only text\n' > "$(dirname "$saved")/BAD.WFM"
sendSet 0x00E64068 -1 132 bad
sendSet 0x00E68070 -1 4 v3
waitFor "$mode" "value = 0x264004$" "the mode is not OFF after the refused recall"
cmp -s "$saved" "$ref2file" || fail "the refused recall changed reference 2's file"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "reference waveform save/recall system test passed"
