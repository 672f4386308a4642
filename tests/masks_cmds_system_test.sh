#!/usr/bin/env bash
# The mask and user-mask commands on a booted board with a fresh data root, driven
# by a controller through PyVISA: segment points in and out (and the big-endian
# block a peer reads with the service group), too few and too many numbers, an
# empty segment, standards by keyword, the serial trigger, the user bit rate kept
# across a restart, and a mask file saved under the data root's C: disk (a path
# longer than the instrument takes is refused and writes nothing).
# Usage: masks_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork masks_cmds
gpibPort

# expectRun NAME EXPECTED: the answers of session NAME, one per line, are EXPECTED.
expectRun() {
  [ "$(cat "$work/$1.out")" = "$2" ] || fail "$1 read:
$(cat "$work/$1.out")
not:
$2"
}

# blockHex NAME QUERY: the bytes of QUERY's definite block answer, in hex, into
# $work/NAME.out (a block is binary: the text client cannot read it).
blockHex() {
  /usr/bin/python3 - "$MVL_GPIB_PORT" "$2" >"$work/$1.out" 2>&1 <<'PY' || { cat "$work/$1.out"; fail "session $1 failed"; }
import sys
import pyvisa
rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource("TCPIP::127.0.0.1::%s::SOCKET" % sys.argv[1], read_termination="\n",
                        write_termination="\n", open_timeout=5000)
inst.timeout = 30000
inst.write(":HEADer OFF;:PASSWord MELVOK")
inst.write(sys.argv[2])
raw = inst.read_raw()
assert raw[:1] == b"#", raw[:20]
digits = int(raw[1:2])
length = int(raw[2:2 + digits])
print(raw[2 + digits:2 + digits + length].hex())
inst.close()
PY
}

sessionBoot
[ -d "$work/data/c/MvlScope/Masks" ] || fail "the start-up made no mask folder on the C: disk"

# Three points in, their count and the six numbers as NR3 out.
sessionRun points w:':HEADer OFF;:VERBose ON;*CLS' w:':MASK:SEG3:POINTS 0,0,1,1,2,0' \
  q:':MASK:SEG3:NR_Pt?' q:':MASK:SEG3:POINTS?' q:':MASK:MASK3:NR_Pt?'
[ "$(sessionAnswer points 1)" = 3 ] || fail "NR_Pt did not answer 3: $(cat "$work/points.out")"
/usr/bin/python3 -c 'import sys; v = [float(x) for x in sys.argv[1].split(",")]; sys.exit(v != [0, 0, 1, 1, 2, 0])' \
  "$(sessionAnswer points 2)" || fail "the points did not read back: $(sessionAnswer points 2)"

# The stored block as a peer reads it: 404 bytes, N = 3 first, x2 = 1.0 at 12-15.
blockHex block ':PARAMeter:ELEMent? #H18C006C,2'
hex=$(cat "$work/block.out")
[ ${#hex} -eq 808 ] || fail "the block is not 404 bytes: $hex"
[ "${hex:0:8}" = 00000003 ] || fail "the block does not begin with N = 3: ${hex:0:16}"
[ "${hex:24:8}" = 3f800000 ] || fail "bytes 12-15 are not 1.0: ${hex:0:40}"

# Two points and 101 numbers are refused; the segment keeps its three points. An
# empty segment answers one point at zero.
many=$(seq -s, 1 101)
sessionRun refused w:'*CLS' w:':MASK:SEG3:POINTS 5,5,6,6' e:':EVMsg?' w:":MASK:SEG3:POINTS $many" e:':EVMsg?' \
  q:':MASK:SEG3:NR_Pt?' q:':MASK:SEG16:POINTS?' q:':MASK:SEG16:NR_Pt?'
grep -q '^= 2620,"Mask error, too few points received' "$work/refused.out" || fail "two points were not refused: $(cat "$work/refused.out")"
grep -q '^= 100,"Command error; Too much data' "$work/refused.out" || fail "101 numbers were not refused: $(cat "$work/refused.out")"
[ "$(sessionAnswer refused 3)" = 3 ] || fail "the refused points changed the segment: $(cat "$work/refused.out")"
/usr/bin/python3 -c 'import sys; v = [float(x) for x in sys.argv[1].split(",")]; sys.exit(v != [0, 0])' \
  "$(sessionAnswer refused 4)" || fail "an empty segment did not answer 0,0: $(sessionAnswer refused 4)"
[ "$(sessionAnswer refused 5)" = 0 ] || fail "an empty segment's count is not 0: $(cat "$work/refused.out")"

# Standards, each sent at once, and the serial trigger's ON.
sessionRun standards w:':MASK:STANdard FS' q:':MASK:STANdard?' w:':MASK:STANdard OC12' q:':MASK:STANdard?' \
  w:':MASK:MASKPRE:SERIALTRIG ON' q:':MASK:MASKPRE:SERIALTRIG?' w:':MASK:USER:BITRate 155.52E6' \
  q:':MASK:USER:BITRate?'
expectRun standards '= FST1
= OC12
= AMI
= 155520000'

# A mask file under the data root's C: disk; a path the instrument cannot hold is
# refused and nothing is written.
long=$(printf 'n%.0s' $(seq 1 120))
sessionRun files w:'*CLS' w:':SAVe:MASK "m1"' q:'*OPC?' w:":SAVe:MASK \"$long\"" e:':EVMsg?'
[ -f "$work/data/c/MvlScope/Masks/m1" ] || fail "no mask file in MvlScope/Masks: $(ls -R "$work/data/c")"
grep -q '^= 257,"File name error' "$work/files.out" || fail "a long path was not refused: $(cat "$work/files.out")"
[ -z "$(find "$work/data/c" -name 'nnnn*')" ] || fail "a refused path wrote a file"

sessionRestart
sessionRun kept w:':HEADer OFF' q:':MASK:USER:BITRate?'
expectRun kept '= 155520000'
sessionEnd
echo "mask commands system test passed"
