#!/usr/bin/env bash
# Curves written into references on a booted board with a fresh data root, by a
# controller through PyVISA (waveform_cmds_client.py): a binary curve holding line
# feeds into the undefined reference 1 becomes its file under the data root (the
# points from point 1, the 16 guard points before the record repeating the first,
# a checksum of every byte); the allocation query answers 0 while the reference is
# off and its record length once it is switched on; a curve with an 8-byte
# preamble is refused with 533, the rest of its message dropped and reference 4
# left undefined without a file; an ASCII curve whose 280th number is malformed
# stops there with 121 and the rest of its message dropped, reference 2's file
# holding the numbers of the steps before it. Then queries: channel 1 switched on,
# some acquisitions and stopped, its record read by :CURVe? in every encoding the
# same values (twice the same record), points 11-20 both ways round, the
# identification naming the record's length; REF1 read back as written, and
# again after a curve written into it while it is on;
# :WAVFrm? over CH1 and REF1 answering both, the source list kept; a curve query
# after the histogram's data query (its counts alone) answering as before; the port and
# the pipe channel asking for curves at once, each answer the whole record.
# Usage: waveform_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork waveform_cmds
gpibPort
client="/usr/bin/python3 $(dirname "$0")/waveform_cmds_client.py"

step() {   # STEP [ARG]: one step of the client, in its own session
  $client "$MVL_GPIB_PORT" "$@" >"$work/$1.out" 2>&1 || { cat "$work/$1.out"; fail "step $1 failed"; }
}

sessionBoot
step reference
waitFor "isdbGetParam 0x00B80070, 0, 0, 0" "value = 0x670004$" "reference 1 did not become defined"
ask "isdbGetParam 0x00B14054, 0, 0, 0"    # refMgr_recordLength element 0
length=$(sed -n 's/^ParamID.* value = \([0-9]*\)$/\1/p' <<<"$answer")
[ -n "$length" ] || fail "no record length of reference 1: $answer"
ref1=$work/data/c/MvlScope/Waveforms/CVX_REF1.WFM
[ -f "$ref1" ] || fail "the curve made no file of reference 1"
/usr/bin/python3 - "$ref1" "$length" "$(head -1 "$work/reference.out")" <<'PY' || fail "reference 1's file does not hold the curve"
import struct, sys
data = open(sys.argv[1], "rb").read()
length, values = int(sys.argv[2]), [int(v) for v in sys.argv[3].split()]
assert struct.unpack(">Q", data[-8:])[0] == sum(data[:-8]), "checksum"
curve = struct.unpack(">I", data[16:20])[0]
assert len(data) == curve + (length + 32) * 2 + 8, (len(data), curve, length)
points = list(struct.unpack_from(">%dh" % (length + 32), data, curve))
assert points[:16] == [values[0]] * 16, points[:16]
assert points[16:16 + len(values)] == values, "the points differ"
assert points[16 + len(values):] == [-32768] * (length + 16 - len(values)), "not null after the curve"
PY

step allocate
[ "$(sed -n 's/^= //p' "$work/allocate.out")" = "$length" ] || fail "REF1 on is not allocated its record length: $(cat "$work/allocate.out")"

step refused
[ -e "$work/data/c/MvlScope/Waveforms/CVX_REF4.WFM" ] && fail "the refused curve made a file of reference 4"
ask "isdbGetParam 0x00B80070, 3, 3, 0"    # refMgr_defined element 3
grep -q "^ParamID.* value = 0x" <<<"$answer" || fail "no definition state of reference 4: $answer"
grep -q "value = 0x670004$" <<<"$answer" && fail "the refused curve defined reference 4"
step numbers
ref2=$work/data/c/MvlScope/Waveforms/CVX_REF2.WFM
[ -f "$ref2" ] || fail "the ASCII curve made no file of reference 2"
ask "isdbGetParam 0x00B14054, 1, 1, 0"    # refMgr_recordLength element 1
length2=$(sed -n 's/^ParamID.* value = \([0-9]*\)$/\1/p' <<<"$answer")
/usr/bin/python3 - "$ref2" "$length2" <<'PY' || fail "reference 2's file does not hold the numbers of the steps before the malformed one"
import struct, sys
data = open(sys.argv[1], "rb").read()
length = int(sys.argv[2])
curve = struct.unpack(">I", data[16:20])[0]
points = list(struct.unpack_from(">%dh" % (length + 32), data, curve))
# The first step of 256 numbers; the step that held the malformed one is not taken.
assert points[16:16 + 256] == list(range(1, 257)), points[16:30]
assert points[16 + 256:16 + 300] == [-32768] * 44, points[16 + 256:16 + 300]
PY

# Curve queries, served by the save/recall executor's reads.
step curves
step readback
step wavfrm
step histogram
# The port and the pipe channel at once: each gets its own whole curves.
step stress "$work/data/dbios"
sessionEnd
echo "waveform commands system test passed"
