#!/usr/bin/env bash
# The equivalent-time calibration on the booted instrument: with the acquisitions
# stopped (their executor runs on), etCal measures the simulated board's
# two time interpolators, prints its loop converging into the slow window, passes
# both passes and saves bank 5; an interpolator kept metastable through the board's
# back door fails both passes and leaves bank 5's constants as they were.
# Usage: et_cal_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork et-cal-system
out=$work/boot.out

# The answer's "value = N" line.
valueOf() { grep -oE 'value = -?[0-9]+' <<<"$1" | head -n 1 | grep -oE -- '-?[0-9]+$'; }

startBoard
stopAcquisitions
ask "cc_bankSaves 5"
saves=$(valueOf "$answer")
[ -n "$saves" ] || fail "no count of bank 5 saves"

ask "printETCalFlag = 1"
ask "etCal"
calibration=$answer
grep -q "etcal          PASSED" <<<"$calibration" || fail "etCal did not pass"
grep -q "^value = 1 " <<<"$calibration" || fail "etCal did not answer 1"
grep -q "ET cal failure" <<<"$calibration" && fail "etCal reported a failure"
# The slow pass: its "main range" lines up to its final settings; more than one
# (the board's main ramp starts off the window) and the last inside 816..824.
slow=$(awk '/^etcal / { exit } /^main range = / { print $4 }' <<<"$calibration")
[ "$(wc -l <<<"$slow")" -ge 2 ] || fail "the slow pass did not step its DACs: $slow"
last=$(tail -n 1 <<<"$slow")
[ "$last" -ge 816 ] && [ "$last" -le 824 ] || fail "the slow pass ended at main range $last"
first=$(head -n 1 <<<"$slow")
[ "$first" -gt 824 ] || fail "the slow pass started inside its window ($first)"
fast=$(awk '/^etcal / { n++; next } n == 1 && /^main range = / { print $4 }' <<<"$calibration" | tail -n 1)
[ "$fast" -ge 165 ] && [ "$fast" -le 171 ] || fail "the fast pass ended at main range $fast"

ask "cc_bankSaves 5"
[ "$(valueOf "$answer")" -eq $((saves + 2)) ] || fail "bank 5 was not saved by both passes"
ask "r = 0"
ask "cc_query &r, 1026"
ask "r"
[ "$(valueOf "$answer")" -eq 800 ] || fail "the main equivalent-time range constant is not 800"
ask "cc_query &r, 1027"
ask "r"
scale=$(valueOf "$answer")
[ "$scale" -gt 31000 ] && [ "$scale" -le 32767 ] || fail "the main equivalent-time scale is $scale"

# A main interpolator metastable on every firing: both passes fail, bank 5 as it was.
ask "printETCalFlag = 0"
ask "tiInterpSimSetMetastable 0, 1"
ask "etCal"
grep -q "ET cal failure (SLOW FAST)" <<<"$answer" || fail "the metastable interpolator did not fail both passes"
grep -q "^value = 0 " <<<"$answer" || fail "etCal did not answer 0"
ask "cc_query &r, 1027"
ask "r"
[ "$(valueOf "$answer")" -eq "$scale" ] || fail "a failed calibration changed the scale"
ask "cc_bankSaves 5"
[ "$(valueOf "$answer")" -eq $((saves + 2)) ] || fail "a failed calibration saved bank 5"
ask "tiInterpSimSetMetastable 0, 0"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "equivalent-time calibration system test passed"
