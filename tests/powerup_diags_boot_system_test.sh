#!/usr/bin/env bash
# The power-up sequence of the real start-up script. With the DIP switches off and
# the tests not forced on, the boot skips the tests, still runs the phase
# calibration (which passes only with the acquisition hardware to itself: the
# acquisition block holds its batches until the sequence is over) and publishes
# diag_puStatus DIAGpass; the acquisitions run afterwards. With switch 0x80 the
# power-up tests run: the tests the board cannot pass are counted, listed with their
# texts, and diag_puStatus reads DIAGfail.
# Usage: powerup_diags_boot_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork powerup-diags-boot

# diag_puStatus 0x016D4070: DIAGpass 0x00C80004, DIAGfail 0x00C78004.
puStatus="dbmsShowParam 0x016D4070"

out=$work/skip.out
startBoard
waitFor "topScriptComplete" "value = 1 " "the start-up script did not complete"
printed "dipSwitch = 0x0, enablePowerupDiags = 0, puMode=0 " || fail "the switch byte or the mode was not printed"
printed "!! SKIPPING POWERUP DIAGNOSTICS !!" || fail "the tests were not skipped"
printed "POWERUP DIAGNOSTICS RESULTS" && fail "skipped tests printed a summary"
waitFor "$puStatus" "value enumerator 0x00c80004" "diag_puStatus is not DIAGpass after the skipped tests"
waitPrinted "acquisitions held until the power-up diagnostics are over"
# acqMgr_acqStatus ACQrunning (0x006C4004): the held batches reach the executor.
waitFor "dbmsShowParam 0x009A8070" "value enumerator 0x006c4004" "the acquisitions did not start after the sequence"
endBoard

# Forced on by the switch: every power-up test of user mode runs.
out=$work/forced.out
export MVL_DIP_SWITCHES=0x80
startBoard
unset MVL_DIP_SWITCHES
# The tests take longer than one wait's minute on a loaded host or the sanitizer build.
start=$SECONDS
until printed "<< POWERUP DIAGS FINISHED >>"; do
  ownAlive $pid || fail "rtboard ended during the power-up tests"
  [ $((SECONDS - start)) -lt 300 ] || fail "the power-up task did not finish"
  pause 0.2
done
waitFor "topScriptComplete" "value = 1 " "the start-up script did not complete"
printed "dipSwitch = 0x80, enablePowerupDiags = 0, puMode=0 " || fail "switch 0x80 was not read"
printed "CalDiagPowerUpDiagsEnabled = 1 " || fail "switch 0x80 did not enable the tests"
waitFor "$puStatus" "value enumerator 0x00c78004" "diag_puStatus is not DIAGfail with failing tests"
summary=$(grep -E "^POWERUP DIAGNOSTICS RESULTS: [0-9]+ \(of [0-9]+\) tests FAILED$" "$out") ||
  fail "no failure summary"
failed=$(sed -E 's/.*: ([0-9]+) \(of.*/\1/' <<<"$summary")
# The list holds one entry per failed test: status, names and the test's text.
listed=$(grep -cE '^ F ==>  [A-Za-z]+-->[^>]+-->.+$' "$out")
[ "$listed" -eq "$failed" ] || fail "$failed failed tests but $listed listed"
grep -A1 -xF ' F ==>  Acquisition-->Vertical-->50OhmOvld' "$out" | grep -qxF '     no test at index 39' ||
  fail "the test without a function is not listed with its text"
# The GPIB interface test passes at power-up.
grep -qF -- "-->GPIB-->" "$out" && fail "the GPIB interface test failed at power-up"
endBoard
echo "power-up diagnostics boot system test passed"
