#!/usr/bin/env bash
# A second signal path compensation on the booted instrument with one stage of
# channel 2 that cannot converge: the first compensation passes with errors on every
# channel; the errors then change on every channel and channel 2's 1 mV step gets an
# offset no balance DAC reaches (the board's back door). The second compensation
# ends "SPC failed" with the internal status CALfail; channels 1, 3 and 4 keep their
# new constants (their banks' files rewritten, their sines right under the new
# errors), channel 2 gets its bank back (its file untouched, its sine right once its
# first errors are back, where the second run's constants would miss by 13 %).
# Usage: spc_channel_fail_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork spc-channel-fail
out=$work/board.out

startBoard
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"

openClientQueue
. "$(dirname "$0")/spc_acquire_lib.sh"

# errors CHANNEL GAIN OFFSET: a channel's errors besides its attenuator's and DACs'.
errors() {
  printf '%s\n' "frontEndSimSetErrors $1, $2, $3, 0.0" \
    "frontEndSimSetAttenuatorError $1, 1, 0.02, 0.003" \
    "frontEndSimSetDacScalingErrors $1, 0.03, -0.04, 0.05" >&3
}
# The channel banks' files (bank ids 0-3 are the banks 10, 13, 11 and 14).
bankDir() { find "$work/data" -ipath "*/c_vxboot/calcons" -type d | head -n 1; }
bankSums() { local d; d=$(bankDir) && [ -n "$d" ] && (cd "$d" && md5sum 10 13 11 14); }
bankSum() { local files=(10 13 11 14); awk -v f="${files[$1]}" '$2 == f { print $1 }' <<<"$2"; }

for ch in 0 1 2 3; do errors $ch 0.08 0.4; done
compensate
waitFor "$internal" "$pass" "the first compensation did not pass"
first=$(bankSums) || fail "the first compensation left no banks' files"

# New errors everywhere; channel 2's 1 mV step (gain code 0) 300 divisions off.
for ch in 0 1 2 3; do errors $ch -0.05 -0.3; done
ask "frontEndSimSetStepError 1, 0, 0.0, 300.0"
compensate
waitFor "$internal" "$calFail" "the second compensation did not end CALfail"
second=$(bankSums)

# Channel 2 is bank 2; channels 1, 3 and 4 are banks 0, 1 and 3.
[ "$(bankSum 2 "$first")" = "$(bankSum 2 "$second")" ] || fail "channel 2's bank file was rewritten"
for bank in 0 1 3; do
  [ "$(bankSum $bank "$first")" != "$(bankSum $bank "$second")" ] || fail "bank $bank kept the first compensation's constants"
done

# Channel 2 back to its first errors and a sound 1 mV step: its restored constants
# fit them; the others' fit the new errors.
errors 1 0.08 0.4
ask "frontEndSimSetStepError 1, 0, 0.0, 0.0"
setUp
mismatches=0
checkAll "after the failed compensation"
[ $mismatches -eq 0 ] || fail "$mismatches channel settings are off after the failed compensation"

# The event log says so.
eventLogHas "SPC failed" || fail "the event log has no \"SPC failed\""

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "compensation with a failing channel system test passed"
