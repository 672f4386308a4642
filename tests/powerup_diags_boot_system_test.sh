#!/usr/bin/env bash
# The power-up sequence of the real start-up script, each boot on a new data root
# (a board as it leaves the factory). Every boot runs the power-up tests of user
# mode, which the factory board passes: diag_puStatus reads DIAGpass with no
# failure in any subsystem, and the acquisitions, held through the sequence, run
# afterwards. Switch 0x80 forces the tests on and has a passed power-up write its
# event-log entry. A board whose EEPROM does not answer fails the two calibration
# integrity tests: they are counted per subsystem, listed with their texts, and
# diag_puStatus reads DIAGfail. A start-up script that clears enablePowerupDiags
# skips the tests but still runs the phase calibration.
# Usage: powerup_diags_boot_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork powerup-diags-boot

# diag_puStatus 0x016D4070: DIAGpass 0x00C80004, DIAGfail 0x00C78004.
puStatus="dbmsShowParam 0x016D4070"
pass="value enumerator 0x00c80004"
# diag_puFailuresProc, Dsy, Acq, Trig, Misc (the order of the summary).
failureIds=(0x016CC054 0x016C4054 0x016C0054 0x016D0054 0x016C8054)
successEntry="SUCCESSFUL POWERUP. ALL TESTS PASSED"

# The tests take longer than one wait's minute on a loaded host or the sanitizer build.
waitFinished() {
  local start=$SECONDS
  until printed "<< POWERUP DIAGS FINISHED >>"; do
    ownAlive $pid || fail "rtboard ended during the power-up tests"
    [ $((SECONDS - start)) -lt 300 ] || fail "the power-up task did not finish"
    pause 0.2
  done
  waitFor "topScriptComplete" "value = 1 " "the start-up script did not complete"
}

# failuresAre P D A T M: the published failure count of each subsystem.
failuresAre() {
  local k=0 n
  for n in "$@"; do
    answerMatches "dbmsShowParam ${failureIds[$k]}" "^ +value $n range " ||
      fail "subsystem $((k + 1)) does not publish $n failures: $answer"
    k=$((k + 1))
  done
}

# acquisitionsRun: acqMgr_acqStatus ACQrunning (0x006C4004): the held batches reached
# the executor once the sequence was over.
acquisitionsRun() {
  waitPrinted "acquisitions held until the power-up diagnostics are over"
  waitFor "dbmsShowParam 0x009A8070" "value enumerator 0x006c4004" "the acquisitions did not start after the sequence"
}

newBoard() { rm -rf "$work/data"; out=$work/$1.out; startBoard; }

# The factory board with its switches off: the tests run and pass.
newBoard default
waitFinished
printed "dipSwitch = 0x0, enablePowerupDiags = 1, puMode=0 " || fail "the switch byte, the module switch or the mode was not printed"
printed "CalDiagPowerUpDiagsEnabled = 1 " || fail "the tests were not enabled"
printed "!! SKIPPING POWERUP DIAGNOSTICS !!" && fail "the tests were skipped"
printed "POWERUP DIAGNOSTICS RESULTS:  ALL TESTS PASSED" || fail "the factory board did not pass every power-up test"
grep -q "^ F ==> " "$out" && fail "a test is listed as failed"
waitFor "$puStatus" "$pass" "diag_puStatus is not DIAGpass after the passed tests"
failuresAre 0 0 0 0 0
acquisitionsRun
# Every calibration bank of the factory board was valid at start-up.
answerMatches "calConStatus" "value = 0 = 0x0" || fail "the factory board started with invalid banks: $answer"
# Only switch 0x80 (or factory mode) has a passed power-up logged.
eventLogHas "$successEntry" && fail "a user-mode power-up without switch 0x80 wrote its event-log entry"
endBoard

# Forced on by the switch: the same tests, and the passed power-up in the event log.
export MVL_DIP_SWITCHES=0x80
newBoard forced
unset MVL_DIP_SWITCHES
waitFinished
printed "dipSwitch = 0x80, enablePowerupDiags = 1, puMode=0 " || fail "switch 0x80 was not read"
printed "POWERUP DIAGNOSTICS RESULTS:  ALL TESTS PASSED" || fail "the forced tests did not all pass"
waitFor "$puStatus" "$pass" "diag_puStatus is not DIAGpass after the forced tests"
eventLogHas "$successEntry" || fail "the passed power-up with switch 0x80 was not logged"
endBoard

# A board whose EEPROM is silent: its service banks stay unread, so the factory
# calibration is invalid and the compensation banks were saved under another tag.
export MVL_EEPROM_SILENT=1
newBoard silent
unset MVL_EEPROM_SILENT
waitFinished
waitFor "$puStatus" "value enumerator 0x00c78004" "diag_puStatus is not DIAGfail with failing tests"
# The 48 user-mode tests of the tree and the phase calibration.
grep -qxF "POWERUP DIAGNOSTICS RESULTS: 2 (of 49) tests FAILED" "$out" || fail "no summary of 2 failures in 49 tests"
grep -qxF " Misc Failures: 2" "$out" || fail "the Misc subsystem does not count both failures"
grep -A1 -xF ' F ==>  Misc-->Factory Cal Integrity-->Factory Cal Data' "$out" |
  grep -qxF '     1: Factory calibration values invalid.' || fail "the factory calibration test is not listed with its text"
grep -A1 -xF ' F ==>  Misc-->Cal Integrity (Run Cal)-->Cal Data' "$out" |
  grep -qxF '     2: SPC inconsistent with Factory cal. (Run SPC to correct)' ||
  fail "the compensation test is not listed with its text"
[ "$(grep -c '^ F ==> ' "$out")" = 2 ] || fail "other tests are listed as failed"
failuresAre 0 0 0 0 2
acquisitionsRun
endBoard

# An engineer's start-up script that clears the module switch: no test runs, the
# phase calibration does, and passes with the acquisition hardware to itself.
mkdir -p "$work/skip-startup"
cp "$startup"/* "$work/skip-startup/" 2>/dev/null
cp -r "$startup/factory" "$work/skip-startup/"
sed 's/^runPowerupDiags$/enablePowerupDiags = 0\nrunPowerupDiags/' "$startup/startup.cmd" >"$work/skip-startup/startup.cmd"
grep -qx "enablePowerupDiags = 0" "$work/skip-startup/startup.cmd" || fail "the start-up script does not call runPowerupDiags"
startup=$work/skip-startup
newBoard skip
waitFor "topScriptComplete" "value = 1 " "the start-up script did not complete"
printed "dipSwitch = 0x0, enablePowerupDiags = 0, puMode=0 " || fail "the cleared module switch was not printed"
printed "CalDiagPowerUpDiagsEnabled = 0 " || fail "the tests were not disabled"
printed "!! SKIPPING POWERUP DIAGNOSTICS !!" || fail "the tests were not skipped"
printed "POWERUP DIAGNOSTICS RESULTS" && fail "skipped tests printed a summary"
waitFor "$puStatus" "$pass" "diag_puStatus is not DIAGpass after the skipped tests"
acquisitionsRun
endBoard
echo "power-up diagnostics boot system test passed"
