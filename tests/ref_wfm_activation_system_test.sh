#!/usr/bin/env bash
# A reference's curve after it was replaced, on the booted instrument: a remote
# controller sends a curve into REF2 (4-byte floating point) and REF3 (2-byte
# integers) and shows them, then sends another curve into each. After a restart
# (the power-up activation from the references' files) and after each is turned
# off and on again, :CURVe? of the reference gives back, byte for byte, the bytes
# of the curve sent into it last. A third curve, then off and on: the third. A
# curve into REF3 while the C: disk is full cannot be stored: REF3's curve query
# still answers (the write's grant was given back) with null points only (-32768),
# REF3's file is as it was, and off and on REF3 shows the third curve again. With
# one bit of its file's checksum changed, off and on REF3 shows null points only,
# none of the file's.
# Usage: ref_wfm_activation_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork ref-wfm-activation
gpibPort
client="/usr/bin/python3 $(dirname "$0")/ref_wfm_activation_client.py"
refs="REF2:float REF3:int"

# step NAME ARGS...: one client session, its output in $work/NAME.out.
step() {
  local name=$1
  shift
  $client "$MVL_GPIB_PORT" "$@" >"$work/$name.out" 2>&1 || { cat "$work/$name.out"; fail "step $name failed"; }
}

# sendAll NAME: the curve NAME into every reference; its bytes in $work/REF.last.
sendAll() {
  local r
  for r in $refs; do
    step "$1-${r%:*}" send "${r%:*}" "${r#*:}" "$1" "$work/${r%:*}.last"
  done
}

# offOnAll: every reference off, then on again.
offOnAll() {
  local r
  for r in $refs; do
    step "off-on-${r%:*}" off-on "${r%:*}"
  done
}

# readBack WHAT: each reference's first 1000 points are the bytes of the curve
# sent into it last.
readBack() {
  local r ref
  for r in $refs; do
    ref=${r%:*}
    step "read-$ref" read "$ref" "${r#*:}" "$work/$ref.read" 1000
    cmp "$work/$ref.read" "$work/$ref.last" || fail "$1: $ref's curve is not the curve sent into it last"
  done
}

sessionBoot
sendAll first
for r in $refs; do cp "$work/${r%:*}.last" "$work/${r%:*}.first"; done
sendAll second
for r in $refs; do
  cmp -s "$work/${r%:*}.first" "$work/${r%:*}.last" && fail "the two curves into ${r%:*} are the same bytes"
done
readBack "after the second curve"

sessionRestart
readBack "after the restart"
offOnAll
readBack "after off and on"

sendAll third
offOnAll
readBack "the third curve after off and on"

# The C: disk full (a sparse file larger than the disk on its host folder).
file3=$work/data/c/MvlScope/Waveforms/CVX_REF3.WFM
cp "$file3" "$work/ref3-kept.wfm"
truncate -s 2G "$work/data/c/filler.bin"
step unstored unstored REF3 int first
rm -f "$work/data/c/filler.bin"
step read-unstored read REF3 int "$work/unstored.bin" 1000
/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(b"\x80\x00" * 1000)' >"$work/nulls.bin"
cmp "$work/unstored.bin" "$work/nulls.bin" || fail "REF3 holds points of the curve that could not be stored"
cmp -s "$file3" "$work/ref3-kept.wfm" || fail "the curve that could not be stored changed REF3's file"
refs="REF3:int"
offOnAll
readBack "REF3 after a curve that could not be stored, off and on"

# One bit of the stored checksum changed: the file fails its check.
/usr/bin/python3 - "$file3" <<'PY' || fail "REF3's file could not be changed"
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[-1] ^= 0x04
open(sys.argv[1], "wb").write(data)
PY
offOnAll
step read-damaged read REF3 int "$work/damaged.bin" 1000
cmp "$work/damaged.bin" "$work/nulls.bin" || fail "REF3 shows points of a file that fails its check"
noTaskStopped "the reference activations"
sessionEnd
echo "reference activation system test passed"
