#!/usr/bin/env bash
# Boots rtboard with the real start-up script and looks keywords of enumerated
# settings up through the kernel shell, as a service engineer would: a keyword in
# any case gives its enumerator, an enumerator gives its keyword back, and a
# keyword the table lacks answers -1 with a log line.
# Usage: gpib_enums_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib-enums-system
out=$work/boot.out

startBoard
# horzCmdr_acqMode 0x194170: SAMple is DIGsample 0xAC004.
ask 'gpibGetEnumVal 0x194170, "sample"'
grep -q "^value = 704516 = 0xac004" <<<"$answer" || fail "\"sample\" did not give DIGsample: $answer"
# The long form in upper case: PEAKdetect is DIGpkDetect 0xA8004.
ask 'gpibGetEnumVal 0x194170, "PEAKDETECT"'
grep -q "^value = 688132 = 0xa8004" <<<"$answer" || fail "\"PEAKDETECT\" did not give DIGpkDetect: $answer"

ask 's = gpibGetEnumStr 0x194170, 0xac004'
# awk would read the backslash of this line's echo as an escape: the line printed
# after the echo is looked for directly.
printf '%s\n' 'printf "%s\n", s' >&3
waitUntil "printf printed nothing" grep -qF -- '-> printf "%s\n", s' "$out"
ask "i"
grep -A1 -F -- '-> printf "%s\n", s' "$out" | tail -n 1 | grep -qx "SAMple" ||
  fail "the keyword of DIGsample is not SAMple"

# The mask standard whose keyword ends in the digit 0 (mask_selection 0x179C2F0,
# MASKE4Bin0 0xD78084).
ask 'gpibGetEnumVal 0x179C2F0, "e4_0"'
grep -q "^value = 14123140 = 0xd78084" <<<"$answer" || fail "\"e4_0\" did not give MASKE4Bin0: $answer"

ask 'gpibGetEnumVal 0x194170, "nosuch"'
grep -q "^value = -1" <<<"$answer" || fail "\"nosuch\" did not answer -1: $answer"
waitPrinted "HASH LOOKUP FAILED FOR nosuch"

# A value without a row for the parameter: null, and the value in the log.
ask 'gpibGetEnumStr 0x194170, 0x12345'
grep -q "^value = 0 = 0x0" <<<"$answer" || fail "an unknown value did not answer null: $answer"
waitPrinted "HASH LOOKUP FAILED FOR 0x12345"

endBoard
echo "PASS"
