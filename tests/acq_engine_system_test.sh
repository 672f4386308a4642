#!/usr/bin/env bash
# The acquisition engine on the booted instrument: the first batch of changes
# prepares the one-splat engine (its task at priority 150), the register layer's
# devices are initialised (the trigger level DAC answers), acquisitions go on; a
# freeze shows in whyDontAcqGo; the per-frame engine, once chosen and prepared,
# acquires too.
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
ask 'raxDbgRead "DAC/TrigLevel[0]"'
grep -q "2047" <<<"$answer" || fail "DAC/TrigLevel[0] does not answer the trigger supervisor's 2047: $answer"

counted() {   # count := acqEngineStartCount (acquisitions started), asked afresh
  ask "acqEngineStartCount"
  count=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer")
}
countGrew() { counted; [ -n "$count" ] && [ "$count" -gt "$countBefore" ]; }
counted
countBefore=$count
[ -n "$countBefore" ] || fail "no acqEngineStartCount"
waitUntil "acquisitions do not go on with the one-splat engine ($countBefore -> $count)" countGrew

# The per-frame engine chosen but not yet prepared: its starts do nothing, so once
# the one-splat cycle under way has ended no cycle releases the acquisition init
# line again after the freeze.
ask "use_acq_engine = 1"
waitFor "acqEngineState" "value = 2" "the one-splat cycle under way did not end"
# A start that read the engine kind just before the change may still run one cycle:
# freeze and ask again until the freeze holds.
frozenAndStuck() {
  ask "freezeAcq"
  ask "whyDontAcqGo"
  grep -qxF "  ACQINIT   (1) Acquisition is stuck in reset or turned OFF" <<<"$answer"
}
waitUntil "whyDontAcqGo did not name the stuck acquisition init after freezeAcq" frozenAndStuck
for heading in "Demux:" "BTL:" "GTL:"; do
  grep -qxF "$heading" <<<"$answer" || fail "whyDontAcqGo printed no $heading"
done

# The per-frame engine prepared; the executor, still waiting for the input of the
# start that did nothing, gets it from one start by hand and acquires on.
ask "acqEngPrepareForStart 15"
waitFor 'taskNameToId "acqEngine"' "value = [1-9]" "no acqEngine task after the preparation"
ask "startAcqEngine"
ask "i"
grep -qE "^acqEngine .* 150 " <<<"$answer" || fail "i does not list acqEngine at priority 150"
counted
countBefore=$count
waitUntil "acquisitions do not go on with the per-frame engine ($countBefore -> $count)" countGrew

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "AcqExecutor Assert" "$out" && fail "the acquisition executor asserted"
echo "acquisition engine system test passed"
