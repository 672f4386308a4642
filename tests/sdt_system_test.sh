#!/usr/bin/env bash
# Starts the state-machine system from the shell of a booted instrument: taskSpawn
# returns at once, "EnvTask" and "TimerTask" run at kernel priorities 10 and 90, and
# the shell goes on answering.
# Usage: sdt_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork sdt-system
out=$work/sdt.out

# The delay only gives sdtStart's task its turn before "i" looks.
timeout 120 "$rtboard" $(boot) >"$out" 2>&1 <<'INPUT'
taskSpawn "tSdtStart", 100, 8, 80000, sdtStart
taskDelay 120
i
lkup "sdtStart"
INPUT
status=$?
[ $status -eq 0 ] || fail "rtboard ended with status $status"

answered 'taskSpawn "tSdtStart", 100, 8, 80000, sdtStart' "value = "
grep -q "^error:" "$out" && fail "an error line"
# i: NAME ENTRY TID PRI STATUS
priority() { awk -v n="$1" '$1 == n { print $4; exit }' "$out"; }
[ "$(priority EnvTask)" = 10 ] || fail "EnvTask not at priority 10"
[ "$(priority TimerTask)" = 90 ] || fail "TimerTask not at priority 90"
[ -n "$(priority tSdtStart)" ] || fail "sdtStart's task ended"
answered 'lkup "sdtStart"' "sdtStart"
echo PASS
