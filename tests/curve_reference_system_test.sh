#!/usr/bin/env bash
# Remote curves written into references on the booted instrument by a controller
# through PyVISA. Into an undefined reference 2: the input preamble and a binary
# block holding two points more than announced (2253) make its file in the data
# root's "C:" folder, holding exactly the announced points from the start point
# on, nulls elsewhere, 16 guard points on each side and a checksum of every byte,
# and its settings. Reference 3 from a curve of fewer points than announced
# (2254) holds the points that came and nulls for the rest.
# Usage: curve_reference_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork curve-reference
gpibPort

preamble=':WFMInpre:ENCdg BIN;:WFMInpre:BN_Fmt RI;:WFMInpre:BYT_Or MSB;:WFMInpre:BYT_Nr 2;:WFMInpre:PT_Fmt Y'
preamble="$preamble;:WFMInpre:XINcr 1E-9;:WFMInpre:YMUlt 0.01"

# curve NAME SETUP VALUES...: SETUP as one message, then :CURVe with the values as
# 2-byte points, most significant byte first; the event that follows goes to
# $work/NAME.out as "= CODE,TEXT".
curve() {
  local name=$1
  shift
  /usr/bin/python3 - "$MVL_GPIB_PORT" "$@" >"$work/$name.out" 2>&1 <<'PY' || { cat "$work/$name.out"; fail "the curve $name was not sent"; }
import sys
import pyvisa
port, setup, values = int(sys.argv[1]), sys.argv[2], [int(v) for v in sys.argv[3:]]
rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                        write_termination="\n", open_timeout=5000)
inst.timeout = 30000
inst.write(":HEADer OFF;*CLS;" + setup)
inst.write_binary_values(":CURVe ", values, datatype="h", is_big_endian=True)
inst.query("*ESR?")
print("= " + inst.query(":EVMsg?"))
inst.close()
PY
}

checkCurve() {   # FILE LENGTH FIRST VALUES...: the file's points, nulls outside
  /usr/bin/python3 - "$@" <<'PY'
import struct, sys
path, length, first = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
values = [int(v) for v in sys.argv[4:]]
data = open(path, "rb").read()
assert data[:2] == b"\xf0\xf0" and data[2:10] == b":WFM#001", data[:10]
assert struct.unpack(">Q", data[-8:])[0] == sum(data[:-8]), "checksum"
curve = struct.unpack(">I", data[16:20])[0]
# The record and its 16 guard points on each side, then the checksum.
assert len(data) == curve + (length + 32) * 2 + 8, (len(data), curve, length)
points = list(struct.unpack_from(">%dh" % (length + 32), data, curve))
expected = [-32768] * (length + 32)
expected[16 + first:16 + first + len(values)] = values
if first == 0:
    expected[:16] = [values[0]] * 16
assert points == expected, ([i for i in range(len(points)) if points[i] != expected[i]][:5], len(points))
PY
}

recordLength() {   # REF (0-3): refMgr_recordLength of the reference
  ask "isdbGetParam 0x00B14054, $1, $1, 0"
  sed -n 's/^ParamID.* value = \([0-9]*\)$/\1/p' <<<"$answer"
}

sessionBoot

# Reference 2 is undefined: the curve becomes its file and its settings at once.
curve ref2 ":DATa:DESTination REF2;:DATa:STARt 3;:WFMInpre:NR_Pt 5;$preamble" 1000 999 998 997 996 995 994
grep -q '^= 2253,' "$work/ref2.out" || fail "two points more than announced gave no 2253: $(cat "$work/ref2.out")"
waitFor "isdbGetParam 0x00B80070, 1, 1, 0" "value = 0x670004$" "reference 2 did not become defined"
length=$(recordLength 1)
[ -n "$length" ] || fail "no record length of reference 2: $answer"
file=$(find "$work/data" -name CVX_REF2.WFM)
[ "$file" = "$work/data/c/MvlScope/Waveforms/CVX_REF2.WFM" ] || fail "no CVX_REF2.WFM in the C: disk's MvlScope/Waveforms: $file"
checkCurve "$file" "$length" 2 1000 999 998 997 996 || fail "reference 2's file does not hold the curve"
# refMgr_vertScale element 1: Y multiplier 0.01 times 6400 levels a division.
waitFor "isdbGetParam 0x00B24160, 1, 1, 0" "value = 6\.4000e\+01$" "reference 2's vertical scale is not 64"

# Reference 3 from a curve of fewer points than announced (2254): the points that
# came, nulls for the rest.
curve ref3 ":DATa:DESTination REF3;:DATa:STARt 3;:WFMInpre:NR_Pt 5;$preamble" 2000 2010 2020
grep -q '^= 2254,' "$work/ref3.out" || fail "too few points gave no 2254: $(cat "$work/ref3.out")"
waitFor "isdbGetParam 0x00B80070, 2, 2, 0" "value = 0x670004$" "reference 3 did not become defined"
length=$(recordLength 2)
ref3=$work/data/c/MvlScope/Waveforms/CVX_REF3.WFM
checkCurve "$ref3" "$length" 2 2000 2010 2020 || fail "reference 3's file does not hold the curve"

sessionEnd
echo "curve reference system test passed"
