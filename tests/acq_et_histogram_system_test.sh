#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks, from its shell, the
# equivalent-time mover's diagnostic time-interpolator histogram switch: off at
# load with the full increment, switched to fraction bins and back by
# doTIhistogram, with no assertion on the way.
# Usage: acq_et_histogram_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-et-histogram-system
out=$work/boot.out

timeout 90 "$rtboard" $(boot) >"$out" 2>&1 <<'INPUT'
generateTIhistogram
tiIncrement
doTIhistogram 2
generateTIhistogram
doTIhistogram 0
generateTIhistogram
INPUT
status=$?
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"

[ "$(answers generateTIhistogram | sed -n 1p | grep -c "value = 0 ")" -eq 1 ] || fail "the histogram was on at load"
answered tiIncrement "value = 256 "
answers generateTIhistogram | sed -n 2p | grep -q "value = 2 " || fail "doTIhistogram 2 did not switch to fraction bins"
answers generateTIhistogram | sed -n 3p | grep -q "value = 0 " || fail "doTIhistogram 0 did not switch it off"
echo "PASS"
