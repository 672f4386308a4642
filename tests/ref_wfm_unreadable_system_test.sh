#!/usr/bin/env bash
# A reference whose file can no longer be read, on the booted instrument: a remote
# curve makes reference 2 and its file; the file's version text is then damaged in
# the data root and the instrument restarts. The restart's recall pass leaves
# reference 2 undefined, logs the file as unreadable and keeps it, byte for byte,
# as CVX_REF2.WFM.bad beside where it was; nothing is removed.
# Usage: ref_wfm_unreadable_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork ref-wfm-unreadable
gpibPort

sessionBoot
/usr/bin/python3 - "$MVL_GPIB_PORT" >"$work/curve.out" 2>&1 <<'PY' || { cat "$work/curve.out"; fail "the curve was not sent"; }
import sys
import pyvisa
rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource("TCPIP::127.0.0.1::%s::SOCKET" % sys.argv[1], read_termination="\n",
                        write_termination="\n", open_timeout=5000)
inst.timeout = 30000
inst.write(":HEADer OFF;*CLS;:DATa:DESTination REF2;:DATa:STARt 1;:WFMInpre:NR_Pt 4;:WFMInpre:ENCdg BIN;"
           ":WFMInpre:BN_Fmt RI;:WFMInpre:BYT_Or MSB;:WFMInpre:BYT_Nr 2;:WFMInpre:PT_Fmt Y;"
           ":WFMInpre:XINcr 1E-9;:WFMInpre:YMUlt 0.01")
inst.write_binary_values(":CURVe ", [100, 200, 300, 400], datatype="h", is_big_endian=True)
print("= " + inst.query("*OPC?"))
inst.close()
PY
defined2="isdbGetParam 0x00B80070, 1, 1, 0"
waitFor "$defined2" "value = 0x670004$" "reference 2 did not become defined"
dir=$work/data/c/MvlScope/Waveforms
file=$dir/CVX_REF2.WFM
[ -f "$file" ] || fail "no CVX_REF2.WFM in the data root: $(find "$work/data" -name 'CVX_REF*')"
# The version text ":WFM#001" (bytes 2-9) no longer reads as one.
printf 'XXXX' | dd of="$file" bs=1 seek=2 conv=notrunc status=none
cp "$file" "$work/damaged.wfm"

sessionRestart
waitFor "$defined2" "value = 0x774004$" "reference 2 with an unreadable file is still defined"
[ -f "$dir/CVX_REF2.WFM.bad" ] || fail "the unreadable file was not kept as CVX_REF2.WFM.bad: $(ls "$dir")"
cmp -s "$dir/CVX_REF2.WFM.bad" "$work/damaged.wfm" || fail "CVX_REF2.WFM.bad is not the file as it was"
[ ! -e "$file" ] || fail "CVX_REF2.WFM is still there beside its .bad copy"
waitPrinted "reference 2 file cannot be read; kept as CVX_REF2.WFM.bad" "no log line for the unreadable file"
noTaskStopped "the recall of an unreadable reference"

# Another restart: the kept file stays as it is.
sessionRestart
waitFor "$defined2" "value = 0x774004$" "reference 2 became defined again"
cmp -s "$dir/CVX_REF2.WFM.bad" "$work/damaged.wfm" || fail "CVX_REF2.WFM.bad changed on the next restart"
sessionEnd
echo "unreadable reference file system test passed"
