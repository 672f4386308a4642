#!/usr/bin/env bash
# The state-machine system as the start-up script starts it: sdtStart's task stays,
# "EnvTask" and "TimerTask" run at kernel priorities 10 and 90, and the shell goes
# on answering.
# Usage: sdt_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork sdt-system
out=$work/sdt.out

timeout 120 "$rtboard" $(boot) >"$out" 2>&1 <<'INPUT'
i
lkup "sdtStart"
sdtStart
i
INPUT
status=$?
[ $status -eq 0 ] || fail "rtboard ended with status $status"

grep -qxF -- '-> taskSpawn "tSdtStart", 100, 8, 80000, sdtStart' "$out" || fail "the script did not start sdtStart"
grep -q "^error:" "$out" && fail "an error line"
# i: NAME ENTRY TID PRI STATUS
priority() { awk -v n="$1" '$1 == n { print $4; exit }' "$out"; }
[ "$(priority EnvTask)" = 10 ] || fail "EnvTask not at priority 10"
[ "$(priority TimerTask)" = 90 ] || fail "TimerTask not at priority 90"
[ -n "$(priority tSdtStart)" ] || fail "sdtStart's task ended"
answered 'lkup "sdtStart"' "sdtStart"
# A second start from the shell is refused; the system keeps one environment.
grep -q "sdtStart: the state-machine system is already started" "$out" || fail "a second sdtStart was not refused"
[ "$(grep -c '^EnvTask ' "$out")" = 2 ] || fail "not one EnvTask in each of the two task lists"
echo PASS
