#!/usr/bin/env bash
# The calibration-constant store on the booted instrument: the start-up script
# enters its operations in "Rtl_Dll"; a constant's name sent through a client
# queue of "tmgr" makes calConst_wordConstant read that constant through the
# store, and a value the shell stores in the store reads back the same way.
# Usage: cal_const_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork cal-const-system
out=$work/boot.out

# calConst_calConstString 0x00BF4068 (a dbmsNString: 32-bit length, 128 characters),
# calConst_wordConstant 0x00C10050. CC_SPCTEMP starts at its factory value, 20.
word="isdbGetParam 0x00C10050, -1, -1, 0"

startBoard
# The name's four placeholder bytes become its length.
cat >&3 <<INPUT
cc_getSizeByString "CC_PROBECATALOG"
rtl = dlopen "Rtl_Dll", 0
dlsym rtl, "cc_getWord"
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
name = calloc 1, 132
memcpy name, "XXXXCC_SPCTEMP", 14
length = 10
memcpy name, &length, 4
tmgrReqMessAddRequest m, 0x00BF4068, -1, 132, name
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
waitFor "$word" "index = -1, value = 20$" "calConst_wordConstant did not read CC_SPCTEMP's factory value"
echo 'cc_setWord "CC_SPCTEMP", 33' >&3
echo "$word" >&3
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"

answered 'cc_getSizeByString "CC_PROBECATALOG"' "value = 256 "
[ "$(value 'dlsym rtl, "cc_getWord"')" != "value = 0 = 0x0" ] || fail "no cc_getWord in Rtl_Dll"
grep -q "index = -1, value = 20$" "$out" || fail "calConst_wordConstant did not read CC_SPCTEMP's factory value"
answered 'cc_setWord "CC_SPCTEMP", 33' "value = 1 "
after "$word" | grep -q "index = -1, value = 33$" || fail "the value stored from the shell did not read back"
echo "calibration-constant system test passed"
