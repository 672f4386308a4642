#!/usr/bin/env bash
# A remote curve written into a reference file on the booted instrument: the input
# preamble set through a client queue of "tmgr", a binary curve block on the remote
# input that holds more points than announced, and srWfmCreateCurveReference from
# the shell. The file in the data root's "C:" folder holds exactly the announced
# points from the start point on, nulls elsewhere and a checksum of every byte; a
# preamble with an X increment of 0 is refused and leaves the file as it was.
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

endBoard
echo "curve reference system test passed"
