#!/usr/bin/env bash
# The date and time fields and the autoset and time-synchronisation layers on the
# booted instrument: the power-up mapping passes both layers without an assertion,
# time_month written 13 and time_year written 2040 through a client queue of
# "tmgr" read back 12 and 2037, and a new clock offset reaches the acquisition block.
# Usage: clock_autoset_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork clock-autoset-system
month="isdbGetParam 0x0147C050, -1, -1, 0"   # time_month
year="isdbGetParam 0x014880D0, -1, -1, 0"    # time_year

out=$work/board.out
startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
waitFor "showSysTime" "winOffset 0 \([1-9]" "the power-up mapping did not reach the time-synchronisation receivers"

# Shorts of 2 bytes and a long of 4, each from its own buffer; one transaction each.
openClientQueue
cat >&3 <<INPUT
v = 13
a = calloc 1, 4
memcpy a, &v, 2
w = 2040
b = calloc 1, 4
memcpy b, &w, 2
o = 3600
c = calloc 1, 4
memcpy c, &o, 4
INPUT
sendSet 0x0147C050 -1 2 a
waitFor "$month" ", value = 12$" "time_month written 13 does not read 12"
sendSet 0x014880D0 -1 2 b
waitFor "$year" ", value = 2037$" "time_year written 2040 does not read 2037"
sendSet 0x01278054 -1 4 c
waitFor "showSysTime" "winOffset 3600 " "the new clock offset did not reach the block"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS (time_month 13 reads 12, time_year 2040 reads 2037)"
