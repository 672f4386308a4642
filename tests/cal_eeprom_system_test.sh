#!/usr/bin/env bash
# The calibration-constant ids and the board's serial EEPROM on the booted
# instrument: the shell reaches constants' banks by id (an id past the table logged,
# not asserted) and clips a stored status word; the EEPROM's write protection is
# lifted from the shell and its cells outlive the run under the data root; made
# silent from start-up, the same command reports the first step that failed.
# Usage: cal_eeprom_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork cal-eeprom-system
out=$work/boot.out
image=$work/data/eeprom.img

startBoard
# The power-up transaction runs every mapping, the calibration status words'
# among them: a word set before it ends is overwritten.
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
# Banks by id: the first and last id of bank 4 (service) and bank 17.
ask 'cc_getBank 0'
[ "$(value 'cc_getBank 0')" = "value = 0 = 0x0" ] || fail "id 0 is not in bank 0: $answer"
ask 'cc_getBank 102'
[ "$(value 'cc_getBank 102')" = "value = 4 = 0x4" ] || fail "id 102 is not in bank 4: $answer"
ask 'cc_getBank 103'
[ "$(value 'cc_getBank 103')" = "value = 5 = 0x5" ] || fail "id 103 is not in bank 5: $answer"
ask 'cc_getBank 1061'
[ "$(value 'cc_getBank 1061')" = "value = 17 = 0x11" ] || fail "id 1061 is not in bank 17: $answer"
ask 'cc_getBank 1062'
answers 'cc_getBank 1062' | grep -q "^value = -1 " || fail "id 1062 has a bank: $answer"
waitUntil "the out-of-range id was not logged" printed "cc_getBank: cc_id (426) out of range"
ask 'cc_idForString "CC_TRIGtrigAuxOffset"'
[ "$(value 'cc_idForString "CC_TRIGtrigAuxOffset"')" = "value = 1061 = 0x425" ] || fail "CC_TRIGtrigAuxOffset: $answer"

# A status word beyond its limits is stored as its maximum, 3.
ask 'cc_setUWord "CC_CVRCALSTAT", 7'
[ "$(value 'cc_setUWord "CC_CVRCALSTAT", 7')" = "value = 0 = 0x0" ] || fail "a clipped set succeeded: $answer"
waitUntil "the clip was not logged" printed "cc_loadV: CC_CVRCALSTAT was 7; clipped"
ask 'status = calloc 1, 4'
ask 'cc_getUWord "CC_CVRCALSTAT", status'
ask 'stored = 0'
ask 'memcpy &stored, status, 2'
ask 'stored'
grep -q "value = 3 = 0x3" <<<"$answer" || fail "CC_CVRCALSTAT is not 3: $answer"

ask 'x24165_NVwriteEnable'
grep -q "EEPROM write-enabled!" <<<"$answer" || fail "write protection not lifted: $answer"
noTaskStopped "after the EEPROM commands"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"

# A new board's EEPROM holds the two service banks' images the factory wrote (346
# bytes) and the blank cells behind them; the register at 2047 is no cell.
[ -f "$image" ] || fail "no EEPROM image under the data root"
[ "$(stat -c %s "$image")" = 2048 ] || fail "the EEPROM image is not 2048 bytes"
[ "$(tail -c +347 "$image" | od -An -v -tx1 | tr -s ' \n' '\n' | grep -v '^$' | sort -u)" = "ff" ] ||
  fail "the EEPROM behind the service banks is not all 0xFF"
[ "$(head -c 346 "$image" | od -An -v -tx1 | tr -s ' \n' '\n' | grep -v '^$' | sort -u)" != "ff" ] ||
  fail "the EEPROM holds no service banks"

# The EEPROM silent from start-up.
out=$work/silent.out
MVL_EEPROM_SILENT=1 startBoard
ask 'x24165_NVwriteEnable'
grep -q "EEPROM WP step #1 failed!" <<<"$answer" || fail "a silent EEPROM did not fail step 1: $answer"
noTaskStopped "with a silent EEPROM"
endBoard
echo "calibration-constant ids and EEPROM system test passed"
