#!/usr/bin/env bash
# A remote curve written into a reference file on the booted instrument: the input
# preamble set through a client queue of "tmgr", a binary curve block on the remote
# input that holds more points than announced, and srWfmCreateCurveReference from
# the shell. The file in the data root's "C:" folder holds exactly the announced
# points from the start point on, nulls elsewhere and a checksum of every byte; a
# preamble with an X increment of 0 is refused and leaves the file as it was. Then
# curve sets asked for through the settings: into an undefined reference 3 (its
# file and settings from the curve) and, once defined, through the executor's
# write grant on its slot; the file and settings read back hold the curve.
# Usage: curve_reference_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork curve-reference

out=$work/board.out
startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"

openClientQueue
printf '%s\n' "e = 0" "d = 0" "ev = calloc 1, 4" "dv = calloc 1, 8" >&3
setWord() {     # PARAMETER VALUE (a long or an enumerator)
  printf '%s\n' "e = $2" "memcpy ev, &e, 4" >&3
  sendSet "$1" -1 4 ev
}
setDouble() {   # PARAMETER BIT-PATTERN (of the double)
  printf '%s\n' "d = $2" "memcpy dv, &d, 8" >&3
  sendSet "$1" -1 8 dv
}
setWord 0x00D20054 5            # saveRecallWfm_preInNrPt: 5 points announced
setWord 0x00C58054 3            # saveRecallWfm_dataStart: from point 3
setWord 0x0156C074 2            # saveRecallWfm_preInByteNr
setWord 0x01564070 0x00958004   # saveRecallWfm_preInBinFmt := WFMDATAriBinary
setWord 0x01570070 0x009FC004   # saveRecallWfm_preInByteOrder := WFMDATAmsb
setWord 0x01574070 0x009F4004   # saveRecallWfm_preInEncdg := WFMDATAbinary
setWord 0x01578070 0x00A04004   # saveRecallWfm_preInPtFmt := WFMDATAptFmtY
setDouble 0x01594060 0x3e112e0be826d695   # saveRecallWfm_preInXIncr := 1 ns
setDouble 0x01584060 0x3f847ae147ae147b   # saveRecallWfm_preInYMult := 0.01

# Seven points 1000, 999, ... on the input, most significant byte first.
answerMatches "gpibCurveInputFeedRamp 7, 1000, -1, 2, 1" "^value = 18 " || fail "feeding the curve: $answer"
create='srWfmCreateCurveReference "C:/MvlScope/Waveforms/CVX_REF2.WFM", 0x004A4004, 500'
answerMatches "$create" "^value = 0 " || fail "the curve reference was not written: $answer"
answerMatches "gpibCurveInputPending" "^value = 0 " || fail "the block was not read to its end: $answer"

file=$(find "$work/data" -name CVX_REF2.WFM)
[ -n "$file" ] || fail "no CVX_REF2.WFM in the data root"
[ "$file" = "$work/data/c/MvlScope/Waveforms/CVX_REF2.WFM" ] || fail "the file is not in the C: disk's MvlScope/Waveforms: $file"
python3 - "$file" <<'PY' || fail "the curve reference file is wrong"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:2] == b"\xf0\xf0" and data[2:10] == b":WFM#001", data[:10]
offset = struct.unpack(">I", data[16:20])[0]
assert len(data) == offset + 500 * 2 + 8, (len(data), offset)
assert struct.unpack(">Q", data[-8:])[0] == sum(data[:-8]), "checksum"
points = struct.unpack(">500h", data[offset:offset + 1000])
expected = [-32768] * 2 + [1000, 999, 998, 997, 996] + [-32768] * 493
assert list(points) == expected, points[:10]
PY
before=$(md5sum <"$file")

# An X increment of 0 would divide the TT offset: refused with the reference error.
setDouble 0x01594060 0x0
answerMatches "gpibCurveInputFeedRamp 5, 1, 1, 2, 1" "^value = 14 " || fail "feeding the curve: $answer"
answerMatches "$create" "^value = 77 " || fail "the preamble with X increment 0 was not refused: $answer"
[ "$(md5sum <"$file")" = "$before" ] || fail "the refused curve set changed the file"
answerMatches "gpibCurveInputPending" "^value = 0 " || fail "the refused command's block was left waiting: $answer"

# A curve set as a client asks for it: saveRecallWfm_destination (0x00E60070) and
# saveRecallWfm_mode (0x00E68070) := WFMcurveSet (0x948004) through the client queue.
# Reference 3 is undefined: the curve becomes its file and its settings at once.
mode="isdbGetParam 0x00E68070, -1, -1, 0"
setDouble 0x01594060 0x3e112e0be826d695   # 1 ns again
setWord 0x00E60070 0x004A8004             # WFMref3
answerMatches "gpibCurveInputFeedRamp 7, 2000, 10, 2, 1" "^value = 18 " || fail "feeding the curve: $answer"
setWord 0x00E68070 0x00948004
waitFor "isdbGetParam 0x00B80070, 2, 2, 0" "value = 0x670004$" "reference 3 did not become defined"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the new reference's curve set"
answerMatches "gpibCurveInputPending" "^value = 0 " || fail "the curve block was not read: $answer"
ask "isdbGetParam 0x00B14054, 2, 2, 0"    # refMgr_recordLength element 2
length=$(sed -n 's/^ParamID.* value = \([0-9]*\)$/\1/p' <<<"$answer")
[ -n "$length" ] || fail "no record length of reference 3: $answer"
waitFor "isRefActive 2" "^value = 0 " "a new reference's curve set made a slot"
ref3=$work/data/c/MvlScope/Waveforms/CVX_REF3.WFM
[ -f "$ref3" ] || fail "no CVX_REF3.WFM in the data root's C: folder"
checkCurve() {   # FILE LENGTH FIRST VALUES...: the file's points, nulls outside
  python3 - "$@" <<'PY'
import struct, sys
path, length, first = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
values = [int(v) for v in sys.argv[4:]]
data = open(path, "rb").read()
assert data[:2] == b"\xf0\xf0" and data[2:10] == b":WFM#001", data[:10]
assert struct.unpack(">Q", data[-8:])[0] == sum(data[:-8]), "checksum"
tail = data[78 + 742 - 20: 78 + 742]
pre, start, post, stop, end = struct.unpack(">5I", tail)
curve = struct.unpack(">I", data[16:20])[0]
points = list(struct.unpack_from(">%dh" % ((post - start) // 2), data, curve + start - pre))
expected = [-32768] * length
expected[first:first + len(values)] = values
assert points == expected, ([i for i in range(min(len(points), len(expected))) if points[i] != expected[i]][:5], len(points))
PY
}
checkCurve "$ref3" "$length" 2 2000 2010 2020 2030 2040 || fail "reference 3's new file does not hold the curve"
# refMgr_vertScale element 2: Y multiplier 0.01 times 6400 levels a division.
waitFor "isdbGetParam 0x00B24160, 2, 2, 0" "value = 6\.4000e\+01$" "reference 3's vertical scale is not 64"

# Now defined, reference 3 takes the next curve through the executor: it makes
# the reference's slot, holds its write grant and hands the set up; the curve goes
# into the set and the set into the file; the write done ends the operation.
setWord 0x00D20054 4              # 4 points
setWord 0x00C58054 1              # from point 1
answerMatches "gpibCurveInputFeedRamp 4, -5, -5, 2, 1" "^value = 11 " || fail "feeding the curve: $answer"
setWord 0x00E68070 0x00948004
waitFor "isRefActive 2" "^value = 1 " "the executor did not make reference 3's slot"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the curve set"
answerMatches "gpibCurveInputPending" "^value = 0 " || fail "the curve block was not read: $answer"
waitFor "srWfmSlotHasReadOrWrite 2" "^value = 0 " "the write grant of reference 3 is still held"
checkCurve "$ref3" "$length" 0 -5 -10 -15 -20 || fail "reference 3's file does not hold the set's curve"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "curve reference system test passed"
