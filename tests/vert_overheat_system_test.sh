#!/usr/bin/env bash
# A 50-ohm overheat on the booted instrument: channel 3 set to 50 ohms through a
# transaction-manager client queue, then its termination overheats through the
# board's back door; the overload watcher "HotNerve" turns the channel back to
# 1 MOhm and raises its overload flag in the database, whose constraint reports the
# channel's overload error to the error receivers and lowers the flag again.
# Usage: vert_overheat_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vert-overheat-system
out=$work/board.out

overload="dbmsShowParam 0x01634070"      # signalPathMgr_channelOverload
termination="dbmsShowParam 0x0056C0F0"   # signalPathMgr_terminationReq
detection='raxDbgRead "GTL/OVLDIS", 1'  # overload detection off: bit n for channel n+1
vert50=0x00414004 on=0x00268004 vert1M=0x00410004
ch3Overload=16                           # error: CH3 switched to 1 MOhm due to overload

noFiftyOhms() { ask "$termination"; ! grep -q "$vert50" <<<"$answer"; }
# The receiver prints from another task; the shell's next answer flushes it.
errorsReported() { grep -c "^external error" "$out"; }
overloadReported() { ask "$overload"; grep -qx "external error $ch3Overload" "$out"; }

startBoard
waitUntil "no power-up transaction" answerMatches "tmgrPowerupComplete" "value = 1 "
# An external error receiver as a remote peer has one: it prints each error it gets.
ask 'ErrRepRegisterAsExternalReceiver ErrorReporterPtr, 0, printf, "external error %d\n"'
# The first pass drives the relays at 1 MOhm: overload detection off everywhere.
waitFor "$detection" "= 0xf\\}" "overload detection not off at 1 MOhm"
openClientQueue
# Channel 3 at 50 ohms, then its termination overheats.
cat >&3 <<INPUT
fifty = $vert50
fv = calloc 1, 4
memcpy fv, &fifty, 4
INPUT
sendSet 0x0056C0F0 2 4 fv
waitFor "$termination" "$vert50" "channel 3 did not take 50 ohms"
# The acquisition side commits the relays after the transaction: detection on for
# channel 3 only.
waitFor "$detection" "= 0xb\\}" "channel 3's relays never reached 50 ohms"
ask "$overload"
grep -q "$on" <<<"$answer" && fail "an overload before any overheat: $answer"
[ "$(errorsReported)" -eq 0 ] || fail "an error before any overheat"
# The acquisition board's interrupt source: the power-up diagnostics enable it
# after their tests, which this boot does not run; the one-splat engine never does.
ask "paiEnableInterrupt 0"
echo "boardsimOverheat 4" >&3
waitUntil "no overload error for channel 3 after the overheat" overloadReported
waitUntil "channel 3 did not go back to 1 MOhm" noFiftyOhms
waitFor "$detection" "= 0xf\\}" "overload detection still on after the overheat"
ask "$overload"
echo "$answer" > "$work/overload"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "interrupt overflow" "$out" && fail "the overload line kept the interrupt pending"
grep -q "$on" "$work/overload" && fail "the overload flag stayed raised: $(cat "$work/overload")"
[ "$(errorsReported)" -eq 1 ] || fail "not exactly one error: $(grep "^external error" "$out")"
echo "overheat system test passed"
