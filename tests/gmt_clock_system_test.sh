#!/usr/bin/env bash
# The GMT clock on the booted instrument: the acquisition executor's start strobed
# the demultiplexers' counters and kept the counter value of system second 0, so
# that the board's reset falls between this test's start and now; the four latched
# counters print with their spread and convert to the time now; a clock offset and
# a time zone set through a client queue of "tmgr" reach the time record; the date
# line is the clock plus that offset in local time, with the whole zone name.
# Usage: gmt_clock_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gmt-clock-system
zone=CoordinatedUniversalTimeHere
export TZ="<$zone>0"   # longer than the 18 bytes the date line once had
rate=15624999
started=$(date +%s)

field() { sed -n "s/.*$1 \(-\{0,1\}[0-9]*\).*/\1/p" <<<"$answer"; }

out=$work/board.out
startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
waitFor "showSysTime" "winOffset 0 \([1-9]" "the power-up mapping did not reach the time record"
waitFor "demuxClockSimStrobes" "value = [1-9]" "the executor's start did not strobe the counters"

# -demuxOffset is the counter's zero in system ticks (bash wraps at 64 bits).
ask "showSysTime"
offset=$(field demuxOffset)
[ -n "$offset" ] || fail "no demuxOffset in: $answer"
zero=$(( -offset / rate ))
[ $zero -ge $((started - 1)) ] && [ $zero -le "$(date +%s)" ] ||
  fail "the counters' zero, system second $zero, is not the board's reset (test started at $started)"

ask "readTimestamp"
lines=$(grep -E '^DEMUX [A-D] TS=\[[0-9]+\] Delta=\(-?[0-9]+\)$' <<<"$answer")
[ "$(cut -c7 <<<"$lines" | tr -d '\n')" = ABCD ] || fail "not four counter lines A to D: $answer"
now=$(date +%s)
sum=0
while read -r ts delta; do
  gmt=$(( (ts - offset) / rate ))
  [ $gmt -ge $((started - 1)) ] && [ $gmt -le $now ] || fail "counter $ts converts to second $gmt, not now ($now)"
  sum=$((sum + delta))
done < <(sed 's/.*TS=\[\([0-9]*\)\] Delta=(\(-\{0,1\}[0-9]*\))/\1 \2/' <<<"$lines")
[ $sum -ge -2 ] && [ $sum -le 2 ] || fail "the spreads do not add up to 0: $lines"

# realDateTime_ppcOffset := 3600 s, realDateTime_timeZone := 300 min (GMT - 5 h).
openClientQueue
cat >&3 <<INPUT
o = 3600
c = calloc 1, 4
memcpy c, &o, 4
z = 300
d = calloc 1, 4
memcpy d, &z, 2
INPUT
sendSet 0x01278054 -1 4 c
sendSet 0x0127C050 -1 2 d
waitFor "showSysTime" "winOffset 3600 " "the clock offset did not reach the time record"
waitFor "showSysTime" "timeZone 5 h 18000 s" "the time zone did not reach the time record"

before=$(date +%s)
ask "printCurrentDateTime"
dateLine() { grep -E "^[0-9]{2}[A-Z][a-z]{2}[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} $zone  $" "$out" | tail -1; }
waitUntil "no date line printed" dateLine
after=$(date +%s)
line=$(dateLine)
expected=no
for ((t = before; t <= after; ++t)); do
  [ "$line" = "$(LC_ALL=C date -d "@$((t + 3600))" '+%d%b%y %H:%M:%S') $zone  " ] && expected=yes
done
[ $expected = yes ] || fail "the date line \"$line\" is not the clock plus 3600 s"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS (counters synchronised at the executor's start, offset and zone received, date line \"$line\")"
