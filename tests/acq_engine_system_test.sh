#!/usr/bin/env bash
# The acquisition engine on the booted instrument: the first batch of changes
# prepares the one-splat engine (its task at priority 150), the register layer's
# devices are initialised (the trigger level DAC answers), acquisitions go on; once
# Run/Stop stopped them a freeze shows in whyDontAcqGo; the per-frame engine, chosen
# and prepared while stopped, acquires once Run/Stop runs again.
# Usage: acq_engine_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-engine

out=$work/board.out
startBoard
waitFor 'taskNameToId "aAcqExecutor"' "value = [1-9]" "no acquisition executor after the first batch"
waitFor 'taskNameToId "acqEngineOneSplat"' "value = [1-9]" "the first batch did not prepare the one-splat engine"
ask "i"
# The task list shows twelve characters of a name.
grep -qE "^acqEngineOne .* 150 " <<<"$answer" || fail "i does not list acqEngineOneSplat at priority 150"
# The trigger supervisor writes the level in a task of its own, in no fixed order
# with the engine's preparation: its value is reached, not there at once.
waitFor 'raxDbgRead "DAC/TrigLevel[0]"' "\{2047 = 0x7ff\}" "DAC/TrigLevel[0] does not reach the trigger supervisor's 2047"

counted() {   # count := acqEngineStartCount (acquisitions started), asked afresh
  ask "acqEngineStartCount"
  count=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer")
}
countGrew() { counted; [ -n "$count" ] && [ "$count" -gt "$countBefore" ]; }
counted
countBefore=$count
[ -n "$countBefore" ] || fail "no acqEngineStartCount"
waitUntil "acquisitions do not go on with the one-splat engine ($countBefore -> $count)" countGrew

# Run/Stop stops the acquisitions (a front-panel request through a client queue of
# "tmgr"): once no cycle starts any more, a freeze holds and shows in whyDontAcqGo.
runStop="isdbGetParam 0x00938070, -1, -1, 0"     # acqMgr_runStop
acqRun=0x660004 acqStop=0x664004
openClientQueue
pressRunStop
waitFor "$runStop" "value = $acqStop" "Run/Stop did not stop the acquisition"
countHolds() {
  counted
  local before=$count
  pause 0.5
  counted
  [ -n "$count" ] && [ "$count" = "$before" ]
}
waitUntil "acquisitions still start after Run/Stop stopped them ($count)" countHolds
ask "freezeAcq"
ask "whyDontAcqGo"
grep -qxF "  ACQINIT   (1) Acquisition is stuck in reset or turned OFF" <<<"$answer" ||
  fail "whyDontAcqGo did not name the stuck acquisition init after freezeAcq: $answer"
for heading in "Demux:" "BTL:" "GTL:"; do
  grep -qxF "$heading" <<<"$answer" || fail "whyDontAcqGo printed no $heading"
done

# The per-frame engine chosen and prepared while stopped; Run/Stop runs the
# acquisitions again, now on it.
ask "use_acq_engine = 1"
ask "acqEngPrepareForStart 15"
waitFor 'taskNameToId "acqEngine"' "value = [1-9]" "no acqEngine task after the preparation"
ask "i"
grep -qE "^acqEngine .* 150 " <<<"$answer" || fail "i does not list acqEngine at priority 150"
counted
countBefore=$count
pressRunStop
waitFor "$runStop" "value = $acqRun" "a second Run/Stop did not run the acquisition"
waitUntil "acquisitions do not go on with the per-frame engine ($countBefore -> $count)" countGrew

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "AcqExecutor Assert" "$out" && fail "the acquisition executor asserted"
echo "acquisition engine system test passed"
