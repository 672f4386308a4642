#!/usr/bin/env bash
# The start-up phases on the booted instrument: four power-up acknowledgements, the
# executive's tasks by name (the system initialisation process gone once the
# startup phase is through), the four net managers at kernel priority 140, and the
# acquisition board answering its probe.
# Usage: startup_phases_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork startup-phases
out=$work/phases.out

names="EnvTask TimerTask activityCoordinator executionTimer aMathNetMgr aAcqNetMgr aUtilNetMgr aDsyNetMgr"
startBoard
# The process stops right after its last acknowledgement, which lets the script go
# on: the shell may ask before it has stopped.
waitFor 'taskNameToId "sysInitializationProc"' "^value = -1" "sysInitializationProc still runs"
{
  for n in $names; do echo "taskNameToId \"$n\""; done
  echo i
  echo acqHwPresent
} >&3
endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"

acks=$(answers waitForRtlPowerUpAck | grep -c '^value = 0 ')
[ "$acks" = 4 ] || fail "$acks acknowledgements instead of 4"
for line in send_signal_systemInit send_signal_systemHookup send_signal_systemStartup; do
  grep -qxF -- "-> $line" "$out" || fail "the script did not run $line"
done

for n in $names; do
  case "$(value "taskNameToId \"$n\"")" in
    "value = -1"*|"") fail "no task $n" ;;
  esac
done

# i: NAME ENTRY TID PRI STATUS
priority() { awk -v n="$1" '$1 == n { print $4; exit }' "$out"; }
for n in aAcqNetMgr aDsyNetMgr aMathNetMgr aUtilNetMgr; do
  [ "$(priority $n)" = 140 ] || fail "$n not at kernel priority 140"
done
case "$(value acqHwPresent)" in
  "value = 1"*) ;;
  *) fail "acqHwPresent did not answer 1" ;;
esac
echo PASS
