#!/usr/bin/env bash
# A 50-ohm overheat on the booted instrument: channel 3 set to 50 ohms through a
# transaction-manager client queue, then its termination overheats through the
# board's back door; the overload watcher "HotNerve" turns the channel back to
# 1 MOhm and raises its overload flag in the database.
# Usage: vert_overheat_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vert-overheat-system
out=$work/board.out

overload="dbmsShowParam 0x01634070"      # signalPathMgr_channelOverload
termination="dbmsShowParam 0x0056C0F0"   # signalPathMgr_terminationReq
vert50=0x00414004 on=0x00268004 vert1M=0x00410004

startBoard
waitUntil "no power-up transaction" answerMatches "tmgrPowerupComplete" "value = 1 "
openClientQueue
# Channel 3 at 50 ohms, then its termination overheats.
cat >&3 <<INPUT
fifty = $vert50
fv = calloc 1, 4
memcpy fv, &fifty, 4
INPUT
sendSet 0x0056C0F0 2 4 fv
waitFor "$termination" "$vert50" "channel 3 did not take 50 ohms"
ask "$overload"
grep -q "$on" <<<"$answer" && fail "an overload before any overheat: $answer"
# The acquisition board's interrupt source: the power-up diagnostics enable it
# after their tests, which this boot does not run; the one-splat engine never does.
ask "paiEnableInterrupt 0"
echo "boardsimOverheat 4" >&3
waitFor "$overload" "$on" "no overload flag after the overheat"
ask "$overload"
echo "$answer" > "$work/overload"
ask "$termination"
echo "$answer" > "$work/termination"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "interrupt overflow" "$out" && fail "the overload line kept the interrupt pending"
grep -q "$vert1M" "$work/termination" || fail "channel 3 did not go back to 1 MOhm: $(cat "$work/termination")"
echo "overheat system test passed"
