#!/usr/bin/env bash
# The vertical channels on the booted instrument: the vertical side's default
# look-up-table blocks reach the database after boot, so each channel's gain table
# is set; 20 dB written to the attenuation in dB of channel 1 through a client queue
# of "tmgr" reads back as an attenuation of 10.
# Usage: vertical_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vertical-system
gainLut="isdbGetParam 0x00540058, 0, 3, 0"    # signalPathMgr_gainLUT, all four channels
atten="isdbGetParam 0x0067405C, 0, 0, 0"      # signalPathMgr_externalAtten, channel 1
# The four elements' values of the last gain-table answer, one a line.
gainTables() { sed -n 's/.*index = \([0-3]\).*value = \([^ ]*\).*/\1 \2/p' <<<"$answer"; }
# allTables: a fresh answer holds the four gain tables, none of them 0.
allTables() {
  ask "$gainLut"
  tables=$(gainTables)
  [ "$(echo "$tables" | grep -c .)" -eq 4 ] && echo "$tables" | awk '$2 == "0" { exit 1 }'
}

out=$work/board.out
startBoard
# The tables come up once "tmgr" runs; ask until all four are there.
waitUntil "not every channel has its gain table after boot" allTables
echo "showVertChannels" >&3

# signalPathMgr_externalAttendB[0] = 20.0 (the float's bit pattern).
cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
db = 0x41A00000
value = calloc 1, 4
memcpy value, &db, 4
tmgrReqMessAddRequest m, 0x013CC05C, 0, 4, value
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
waitFor "$atten" "value = (10(\.0*)?|1\.0+e\+01)( |$)" "20 dB did not read back as 10"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "vertical system test passed"
