#!/usr/bin/env bash
# The calibration-constant store on the booted instrument, checked by a reader of
# the file layout of its own (cal_store_check.py): the boot of a board whose
# EEPROM was never programmed writes every file bank (data, tag, checksum) with
# its statistics and the service banks' EEPROM image; a channel bank of the earlier layout ("ccbank0.dat") is taken over; a
# set from the shell clips and logs; saved constants (a per-mode interleave
# phase among them) read back after a restart, while a bank whose file had a
# byte flipped comes back at factory with its bit in calConStatus. With the
# EEPROM silent from start-up the factory-calibration test "521" fails over GPIB
# with its text and a client-2 entry in the event log.
# Usage: cal_store_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork cal-store-system
. "$(dirname "$0")/gpib_session_lib.sh"
valueOf() { grep -oE 'value = -?[0-9]+' <<<"$1" | head -n 1 | grep -oE -- '-?[0-9]+$'; }
check="python3 $(dirname "$0")/cal_store_check.py"
boot=$work/data/c_vxboot

# A board whose EEPROM never left the blank state (all cells 0xFF) and a blank
# disk: no factory calibration to start from.
mkdir -p "$work/data"
head -c 2048 /dev/zero | tr '\0' '\377' >"$work/data/eeprom.img"
sessionBoot
ask 'calConStatus'
# Every bank was reset to factory and saved; then the power-up phase calibration's
# interpolator calibration passed and saved bank 16 (bank id 5) again, which marks
# it valid.
grep -q "value = 196607 = 0x2ffff" <<<"$answer" || fail "calConStatus after the first boot: $answer"
calcons=$(find "$work/data" -ipath "*/c_vxboot/calcons" -type d | head -n 1)
[ -n "$calcons" ] || fail "the boot made no bank directory"
boot=$(dirname "$calcons")
$check banks "$calcons" || fail "the boot's bank files are not what their layout says"
$check eeprom "$work/data/eeprom.img" || fail "the boot's EEPROM image is not what its layout says"

# A status word beyond its limits is stored as its maximum and the clip logged.
ask 'cc_setUWord "CC_CVRCALSTAT", 7'
[ "$(value 'cc_setUWord "CC_CVRCALSTAT", 7')" = "value = 0 = 0x0" ] || fail "a clipped set succeeded: $answer"
waitUntil "the clip was not logged" printed "cc_loadV: CC_CVRCALSTAT was 7; clipped"
ask 'showCCat "CC_CVRCALSTAT"'
grep -q "^3$" <<<"$answer" || fail "CC_CVRCALSTAT is not 3: $answer"

# Saved calibrations: an interleave phase of channel 2 (bank id 2) and a
# time-interpolator range (bank id 5), then a restart.
ask 'cc_setUWord "CC_ACQILV_4WAYCH2_ATOD1C", 1234'
ask 'cc_saveIDBank 2'
[ "$(value 'cc_saveIDBank 2')" = "value = 0 = 0x0" ] || fail "bank id 2 not saved: $answer"
ask 'cc_setLong "CC_ACQTI_MAIN_ET_RANGE", 812'
ask 'cc_saveIDBank 5'
[ "$(value 'cc_saveIDBank 5')" = "value = 0 = 0x0" ] || fail "bank id 5 not saved: $answer"
$check banks "$calcons" || fail "the saved bank files are not what their layout says"
sessionEnd

# A byte of bank 16's range (its 33rd byte: 16 16-bit values, then the range)
# flipped through the data root.
$check flip "$(find "$calcons" -maxdepth 1 -name 16 | head -n 1)" 33
# Channel 1 as a data root from before the bank files keeps it: its old file only.
rm -f "$calcons/10" "$calcons/10.stat"
$check oldbank "$boot/ccbank0.dat" 0.0101 || fail "could not write the old channel file"
sessionBoot
ask 'calConStatus'
# Bank 16 came back at factory; the power-up calibration saved it again.
grep -q "value = 0 = 0x0" <<<"$answer" || fail "calConStatus after the damaged file: $answer"
printed "cc_restoreBank: took over C:/vxBoot/ccbank0.dat" || fail "the take-over was not logged"
printed "cc_init: bank 16 reset to factory" || fail "the reset of bank 16 was not logged"
ask 'showCCat "CC_ACQTI_MAIN_ET_RANGE"'
grep -q "^800$" <<<"$answer" || fail "bank 16 is not at factory: $answer"
ask 'showCCat "CC_ACQILV_4WAYCH2_ATOD1C"'
grep -q "^1234$" <<<"$answer" || fail "the interleave phase was lost at the restart: $answer"
ask 'showCCat "CC_VERT_ATTENGAIN_100X_CH1"'
grep -q "^0.010100" <<<"$answer" || fail "channel 1's old calibration was not taken over: $answer"
$check banks "$calcons" || fail "bank 16 was not saved again"
sessionEnd

# The EEPROM silent from start-up: the factory calibration test fails.
export MVL_EEPROM_SILENT=1
sessionBoot
ask 'calConStatus'
value=$(valueOf "$answer")
[ $(( value & 0x20010 )) -eq $(( 0x20010 )) ] || fail "a silent EEPROM left the service banks valid: $answer"
sessionRun mode 'w::DIAg:STATE EXECute' 'q:*OPC?'
waitFor 'taskNameToId "aDsyExecutor"' "value = -1" "diagnostic mode was not entered"
entries521() { ask "cvxErrorLogPrintAll"; grep -cE " T Pu=[0-9]+ T=-?[0-9]+ TestId=521\$" <<<"$answer"; }
before=$(entries521)
# The boot's power-up sequence ran the manager already.
shellNumber calDiagManagerRuns
runs=$((number + 1))
sessionRun request 'w::TEST "521"'
waitFor "calDiagManagerRuns" "value = $runs " "the test request did not run"
waitFor "rtlCalDiagRequest" "value = 0 " "the test request did not end"
sessionRun results 'q::TEST:RESults:VERBose?' 'q::TEST:RESults?'
grep -q '^= :TEST:RESULTS:VERBOSE ".*1: Factory calibration values invalid\."' "$work/results.out" ||
  { cat "$work/results.out"; fail "test 521 did not report the invalid factory values"; }
sessionHas results '= :TEST:RESULTS "521"' "the failure id is not 521"
after=$(entries521)
[ "$after" = $((before + 1)) ] || fail "the failure was not logged: $before then $after entries of test 521"
noTaskStopped "with a silent EEPROM"
sessionEnd
unset MVL_EEPROM_SILENT
echo "calibration-constant store system test passed"
