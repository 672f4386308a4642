#include "executors/acquisition/acq_trevanish_executor.h"

#include "acquisition/acq_engine.h"
#include "executive/signal_ids.h"
#include "executive/src/execution_timer.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/acquisition/acq_executor_process.h"
#include "executors/acquisition/acq_net_mgr_process.h"

namespace {

// A stop of the run/stop setting while the series runs keeps its frames: the
// inputAvailable after the shutdown stays queued for the state that serves it.
// Any other stop (a restart after a batch, die, or an acquisition already
// up-mapped as stopped) drops whatever the engine reports meanwhile.
void stopAcqHwStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    if (!getMappedAcquireRunState() && getAcqRunState() == 1) {
        sdtAcqEngTrevanishStop();
        xPrdNextState(frame, "wait4trevanishhandshake");
        return;
    }
    sdtAcqEngStopNow();
    xPrdNextState(frame, "wait4Trevanishabort");
}
void stopAcqHwShutDown(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }
void stopAcqHwDropInput(xPrsNode*, xPrdNode*, xSignalNode) { ackAcqInputAvail(); }

xProcedureType stopAcqHwProc("stopAcqHw", 0, stopAcqHwStart);

}  // namespace

xProcessType acqTrevanishexecutorType("acqTrevanishexecutor", &acqExecutorType, sizeof(AcqExecutorVars));
const xInstanceSet aAcqTrevanishexecutorSet("aAcqTrevanishexecutor", &acqTrevanishexecutorType);

namespace {

const bool declared = [] {
    acqTrevanishexecutorType.virtualProcedure("stopAcqHw", &stopAcqHwProc);
    stopAcqHwProc.state("wait4trevanishhandshake").input(sig::acqHwShutDown, stopAcqHwShutDown).saveOthers();
    stopAcqHwProc.state("wait4Trevanishabort")
        .input(sig::acqHwShutDown, stopAcqHwShutDown)
        .input(sig::inputAvailable, stopAcqHwDropInput)
        .saveOthers();
    xConnect(&aAcqTrevanishexecutorSet, "M1", &aAcqNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aAcqTrevanishexecutorSet, "T1", &executionTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

}  // namespace
