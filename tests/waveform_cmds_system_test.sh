#!/usr/bin/env bash
# The waveform command group on a booted board with a fresh data root, driven by a
# controller through PyVISA (waveform_cmds_client.py): channel 1 switched on
# through the service group and stopped after some acquisitions, its record in
# each encoding and a point range, the identification, a curve written into
# reference 1 (its file under the data root) and read back once the reference is
# on, the 8-byte preamble refused, and :WAVFrm? over channel 1 and reference 1.
# Usage: waveform_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork waveform_cmds
gpibPort
client="/usr/bin/python3 $(dirname "$0")/waveform_cmds_client.py"

step() {   # STEP: one step of the client, in its own session
  $client "$MVL_GPIB_PORT" "$1" >"$work/$1.out" 2>&1 || { cat "$work/$1.out"; fail "step $1 failed"; }
}

sessionBoot
step acquire
step curves
step reference
[ -f "$work/data/c/MvlScope/Waveforms/CVX_REF1.WFM" ] || fail "the curve made no file of reference 1"
step wavfrm
sessionEnd
echo "waveform commands system test passed"
