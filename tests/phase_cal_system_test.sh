#!/usr/bin/env bash
# Boots rtboard with the real start-up script, whose power-up sequence aligns the
# four demuxes on the simulated board's hidden phases, and runs the demux phase
# calibration through the shell: it finds them aligned and answers 0; bypassed it logs its line and answers 0 without a step;
# without a trigger it gives up after five attempts with the no-trigger error.
# Usage: phase_cal_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork phase-cal-system
out=$work/boot.out

startBoard
waitFor "wfmMemInitialized" "value = 1 " "the waveform memory was not initialised"
stopAcquisitions

# The hidden phases (40, 2490, -1660, 5620 ps) against demux 1: moves 0, 3, -2, 7.
# The boot's power-up sequence calibrated them already, before any acquisition.
moves() {
  moves=""
  for k in 0 1 2 3; do ask "demuxStepSimMove $k"; moves="$moves$(grep -o '^value = -\?[0-9]*' <<<"$answer" | cut -d' ' -f3) "; done
}
frames() { ask "demuxStepSimFrames"; grep -o '^value = [0-9]*' <<<"$answer" | cut -d' ' -f3; }
moves
[ "$moves" = "0 3 -2 7 " ] || fail "the power-up calibration moved the demuxes by $moves"
booted=$(frames)
[ "$booted" -ge 2 ] || fail "the power-up calibration took no calibrating and verifying step: $booted"
# Run again, it finds them aligned: one calibrating and one verifying step, no move.
# A loaded host may need more than a minute.
askSeconds=240
ask "doDigPhaseCal 0"
grep -q "^value = 0 " <<<"$answer" || fail "doDigPhaseCal did not pass: $answer"
moves
[ "$moves" = "0 3 -2 7 " ] || fail "the demuxes moved by $moves"
[ "$(frames)" = $((booted + 2)) ] || fail "not one calibrating and one verifying step: $answer"
# The calibration manager's step runs it again: the demuxes already line up.
ask "runPhaseCal"
grep -q "^value = 0 " <<<"$answer" || fail "runPhaseCal did not pass: $answer"
ask "demuxStepSimMove 3"
grep -q "^value = 7 " <<<"$answer" || fail "a second calibration moved demux 4: $answer"

# Bypassed: the log line, 0, no step taken.
ask "enablePhaseCal = 0"
ask "doDigPhaseCal 0"
grep -q "^value = 0 " <<<"$answer" || fail "the bypassed calibration did not answer 0: $answer"
waitPrinted "############ bypassing Phase Cal ############"
[ "$(frames)" = $((booted + 4)) ] || fail "the bypassed calibration took a step: $answer"

# A trigger that never comes: five attempts, the reason, then giving up.
ask "enablePhaseCal = 1"
ask "demuxStepSimSetNoTrigger 1"
ask "doDigPhaseCal 0"
grep -q "^value = 2 " <<<"$answer" || fail "no trigger did not give the error word 2: $answer"
[ "$(grep -c "^no trigger$" <<<"$answer")" -eq 5 ] || fail "not five attempts without a trigger"
grep -qF "giving up, leaving demuxes uncalibrated ..." <<<"$answer" || fail "no giving-up line"
grep -qF " ==== SUMMARY: ====" <<<"$answer" || fail "the acquisition's diagnosis was not printed"
ask "demuxStepSimSetNoTrigger 0"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "phase calibration system test passed"
