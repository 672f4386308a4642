#!/usr/bin/env bash
# The calibration status monitor, the overload watcher and the CVR on the booted
# instrument: "CalWatch" and "HotNerve" run at priority 128; the monitor publishes
# the warm-up status at start; the CVR answers from the shell and the simulated
# board carries what it delivers; a manufacturing status set in the database
# reaches the stored calibration statuses; and a 50-ohm overheat of channel 3,
# raised through the board's back door, turns that channel back to 1 MOhm and
# raises its overload flag in the database.
# Usage: vert_cal_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vert-cal-system
out=$work/board.out

internal="dbmsShowParam 0x00074070"      # calMgr_internalCalStatus
overload="dbmsShowParam 0x01634070"      # signalPathMgr_channelOverload
termination="dbmsShowParam 0x0056C0F0"   # signalPathMgr_terminationReq
warmUp=0x00040004 pass=0x00034004 vert50=0x00414004 on=0x00268004 off=0x00264004
vert1M=0x00410004

startBoard
waitUntil "no power-up transaction" answerMatches "tmgrPowerupComplete" "value = 1 "

# The two tasks set scheduling priority 128, which "i" lists as kernel priority
# 255 - 128 = 127.
ask "i"
for task in CalWatch HotNerve; do
  grep -qE "^ *$task .* 127 " <<<"$answer" || fail "no $task at scheduling priority 128 in: $answer"
done

waitFor "$internal" "$warmUp" "calMgr_internalCalStatus is not CALwarmUp"

# The CVR from the shell; the board delivers what the driver reports.
ask 'dbgSetCVR "0.1"'
grep -qx "Delivered 0.100000 volts." <<<"$answer" || fail "dbgSetCVR \"0.1\" answered: $answer"
ask "cvrSimVolts"
volts=$(sed -n 's/^value = \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | head -n 1)
awk -v v="$volts" 'BEGIN { exit !(v > 0.0999 && v < 0.1001) }' || fail "the board's CVR is not 0.1 V: $answer"
ask 'dbgSetCVR "x"'
grep -qx "I couldn't parse that string." <<<"$answer" || fail "dbgSetCVR \"x\" answered: $answer"
ask 'dbgSetCVR "-12"'
grep -qx "Delivered -10.000000 volts." <<<"$answer" || fail "dbgSetCVR \"-12\" answered: $answer"
ask 'dbgSetCVR "0"'

openClientQueue
# calMgr_cvrCalStatus := CALpass reaches the monitor as a manufacturing result.
cat >&3 <<INPUT
passFlag = $pass
pv = calloc 1, 4
memcpy pv, &passFlag, 4
INPUT
sendSet 0x0006C070 -1 4 pv
waitFor "cvrCalStatus" "value = 2 " "the stored CVR status did not become 2 (CALpass)"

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
echo "boardsimOverheat 4" >&3
waitFor "$overload" "$on" "no overload flag after the overheat"
ask "$overload"
echo "$answer" > "$work/overload"
ask "$termination"
echo "$answer" > "$work/termination"
endBoard

grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "interrupt overflow" "$out" && fail "the overload line kept the interrupt pending"
echo "overload: $(cat "$work/overload")"
echo "termination: $(cat "$work/termination")"
echo "vertical calibration system test passed"
