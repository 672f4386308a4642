#!/usr/bin/env bash
# The calibration status monitor, the overload watcher and the CVR on the booted
# instrument: "CalWatch" and "HotNerve" run at priority 128; the monitor publishes
# the warm-up status at start; the CVR answers from the shell and the simulated
# board carries what it delivers; a manufacturing status set in the database
# reaches the stored calibration statuses.
# Usage: vert_cal_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vert-cal-system
out=$work/board.out

internal="dbmsShowParam 0x00074070"      # calMgr_internalCalStatus
warmUp=0x00040004 pass=0x00034004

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

endBoard

grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "vertical calibration system test passed"
