#!/usr/bin/env bash
# Frame time stamps on the booted instrument: a clock offset set through a client
# queue of "tmgr" reaches the acquisition block, which requests a new
# synchronisation; synchronising then takes GMT as the processor's clock plus that
# offset. The shell prints the stamp texts: a fraction that rounds up carries into
# the seconds, the month reads "Mar", a short and a long difference.
# Usage: time_stamp_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork time-stamp-system
export TZ=UTC0   # the absolute text is local time

syncState() { ask "showTimeStampSync"; syncLine=$(grep -m1 "^ppcOffset" <<<"$answer"); }
field() { sed -n "s/.*$1 \(-\{0,1\}[0-9]*\).*/\1/p" <<<"$syncLine"; }

out=$work/board.out
startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
waitFor "showSysTime" "winOffset 0 \([1-9]" "the power-up mapping did not reach the acquisition block"

# Synchronised now, against the power-up offset (again, should its delivery come
# after the first synchronisation).
synchronised() { ask "acqSyncTimeStamp 0"; syncState; [ "$(field syncRequest)" = 0 ]; }
waitUntil "still a synchronisation request after synchronising" synchronised

# realDateTime_ppcOffset := 3600
openClientQueue
cat >&3 <<INPUT
o = 3600
c = calloc 1, 4
memcpy c, &o, 4
INPUT
sent=$(date +%s)
sendSet 0x01278054 -1 4 c
waitFor "showTimeStampSync" "ppcOffset 3600 " "the new offset did not reach the time stamps"
syncState
before=$(date +%s)
# A move may already have synchronised, against the new offset, any time after it
# was sent; the shell's call then finds no request and keeps that synchronisation.
[ "$(field syncRequest)" = 1 ] || before=$sent
ask "acqSyncTimeStamp 0"
syncState
after=$(date +%s)
[ "$(field syncRequest)" = 0 ] || fail "the synchronisation did not clear its request: $syncLine"
gmt=$(field syncGmtSec)
[ "$gmt" -ge $((before + 3600)) ] && [ "$gmt" -le $((after + 3600)) ] ||
  fail "synchronised to $gmt, not the clock plus 3600 ($before..$after)"

ask "showTimeStamp 1047000059, 0.9999999999996, 3"
grep -qx "07 Mar 2003 01:21:00.000" <<<"$answer" || fail "absolute text: $answer"
ask "showTimeStamp 1047000000, 0.123456789012, 12"
grep -qx "07 Mar 2003 01:20:00.123 456 789 012" <<<"$answer" || fail "absolute text, 12 digits: $answer"
ask "showTimeStampDelta 0, -0.5, 0, 3"
grep -qx -- "-00:00:00.500" <<<"$answer" || fail "short difference text: $answer"
ask "showTimeStampDelta 360000, 0.0, 0, 3"
grep -qx "000:004 04:00:00.000" <<<"$answer" || fail "long difference text: $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS (offset 3600 synchronised to $gmt; stamp texts)"
