/*
 * Turns the ids of a change list into calibration and diagnostic runs in the executor's own task.
 * The change procedure passes the ids to the calDiagExec functions and posts inputAvailable to
 * itself when a request passes the check; the input procedure then does the run and reports back
 * over channel M1. The static initialiser at the end ties these procedures to the executor type.
 */
#include "executors/utility/diag_executor.h"

#include "diagnostics/cal_diag_exec.h"
#include "executive/signal_ids.h"
#include "executive/src/executor.h"
#include "executors/utility/util_net_mgr_process.h"

namespace {

constexpr int32_t kCalDiagRequestId = 0x400001;

void sendSelf(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, self->self);
}

void initializationStart(xPrsNode*, xPrdNode*, xSignalNode) { calDiagExecInitialize(); }

// The request only posts inputAvailable: the run starts after the list has been
// acknowledged to the net manager.
void processChangesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const RtlDataIdChangedType& changes = xLocals<ExecProcessChangesParams>(frame).changes;
    // The count arrives with the signal, so the array's capacity caps the loop as well.
    for (int32_t k = 0; k < changes.changeCount && k < static_cast<int32_t>(RtlDataIdArrayType::kBytes / 4); ++k) {
        const int32_t id = changes.dataId[static_cast<size_t>(k)];
        // The check comes before the id is processed. Any result but 1 posts nothing, yet the id
        // still goes to calDiagExecProcessChange.
        if (id == kCalDiagRequestId && calDiagExecCheckRequest2() == 1)
            sendSelf(self, sig::inputAvailable);
        calDiagExecProcessChange(id);
    }
}

void processInputStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    calDiagExecProcessInput();
    // Sent after the call returns and whatever its outcome, so the receiver can take it as the end
    // of the run.
    xSignalNode done = xNewSignal(sig::diagsFinished, 0);
    xOutput(self, &done, xFindReceiver(sig::diagsFinished, self, "M1"));
}

xProcedureType initializationProc("initialization", 0, initializationStart);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), processChangesStart);
xProcedureType processInputProc("processInput", 0, processInputStart);

void diagExecutorStart(xPrsNode* self, xSignalNode)
{
    executorSetDefaults(self);
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

}  // namespace

xProcessType diagExecutorType("diagExecutor", &executorType, sizeof(ExecutorVars));
const xInstanceSet aDiagExecutorSet("aDiagExecutor", &diagExecutorType);

namespace {

const bool declared = [] {
    diagExecutorType.start(diagExecutorStart)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("processInput", &processInputProc);
    xConnect(&aDiagExecutorSet, "M1", &aUtilNetMgrSet,
             {sig::executorBorn, sig::updated, sig::stopped, sig::diagsFinished});
    return true;
}();

}  // namespace
