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
gainTables() { after "$gainLut" | sed -n 's/.*index = \([0-3]\).*value = \([^ ]*\).*/\1 \2/p'; }

out=$work/board.out
startBoard
# The tables come up once "tmgr" runs; ask until all four are there.
# Asks queued while the board boots are answered one after the other, so the last
# answer is read once per round: a later look may find the next ask unanswered.
tables=""
for _ in $(seq 1 100); do
  echo "$gainLut" >&3
  sleep 0.3
  tables=$(gainTables)
  [ "$(echo "$tables" | awk '$2 != "0"' | wc -l)" -eq 4 ] && break
  kill -0 $pid 2>/dev/null || fail "rtboard ended early"
done
[ "$(echo "$tables" | grep -c .)" -eq 4 ] || fail "no answer with the four gain tables"
echo "$tables" | awk '$2 == "0" { exit 1 }' || fail "a channel has no gain table after boot: $(echo "$tables" | tr '\n' ' ')"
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
for _ in $(seq 1 100); do
  echo "$atten" >&3
  sleep 0.2
  after "$atten" | grep -q "value = 10\(\.0*\)\?[ e]" && break
  after "$atten" | grep -q "value = 1\.0000e+01" && break
  kill -0 $pid 2>/dev/null || fail "rtboard ended early"
done
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
after "$atten" | grep -Eq "value = (10(\.0*)?|1\.0+e\+01)( |$)" || fail "20 dB did not read back as 10: $(after "$atten")"
echo "vertical system test passed"
