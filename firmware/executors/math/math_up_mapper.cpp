#include "executors/math/math_up_mapper.h"

#include <mutex>

#include "executive/signal_ids.h"
#include "executive/src/execution_timer.h"
#include "executive/src/executor.h"
#include "executors/math/math_net_mgr_process.h"
#include "mathmeas/runtime/executor_fp.h"
#include "mathmeas/runtime/math_runtime.h"

namespace {

struct UpMapperVars : ReadWriteExecutorVars {
    SDL_PId netMgrPid;
    uint64_t transactionId;
    MathMeas_RTL_UpMapRequests* upMapRequests;
};
UpMapperVars& vars(xPrsNode* self) { return xVars<UpMapperVars>(self); }

std::mutex lastLock;
MathUpMapperView last{};

void toNetMgr(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, vars(self).netMgrPid);
}

void initialization(xPrsNode* self, xPrdNode*, xSignalNode)
{
    vars(self).netMgrPid = self->parent;
    setupExecutorToHandleFloatingPointNumbers();
}

void emptyProc(xPrsNode*, xPrdNode*, xSignalNode) {}

void onTransactionId(xPrsNode* self, xSignalNode s)
{
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    r.getU64(&vars(self).transactionId);
    {
        std::lock_guard<std::mutex> hold(lastLock);
        last.transactionId = vars(self).transactionId;
    }
    toNetMgr(self, sig::ackTransactionId);
}

void onUpMapSetup(xPrsNode* self, xSignalNode s)
{
    const auto word = static_cast<uint32_t>(xGetWord(s, 5));
    auto* requests = static_cast<MathMeas_RTL_UpMapRequests*>(xWordToPointer(word));
    xReleaseWord(word);
    vars(self).upMapRequests = requests;
    if (requests != nullptr) {
        std::lock_guard<std::mutex> hold(lastLock);
        last.fastCount = fetchUpMapRequestCount(requests, 1);
        last.slowCount = fetchUpMapRequestCount(requests, 2);
        for (int32_t i = 0; i < last.slowCount; ++i)
            last.slow[i] = fetchUpMapRequest(requests, 2, i);
    }
    toNetMgr(self, sig::upMapAck);
}

void start(xPrsNode* self, xSignalNode)
{
    executorSetDefaults(self);
    readWriteExecutorSetDefaults(self);
    UpMapperVars& v = vars(self);
    v.netMgrPid = SDL_NULL;
    v.transactionId = 0;
    v.upMapRequests = nullptr;
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

xProcedureType initializationProc("initialization", 0, initialization);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), emptyProc);
xProcedureType setUpSteadyStateProc("setUpSteadyState", 0, emptyProc);
xProcedureType nextReadCycleSetUpProc("nextReadCycleSetUp", 0, emptyProc);

}  // namespace

xProcessType mathUpMapperType("mathUpMapper", &readWriteExecutorType, sizeof(UpMapperVars));
const xInstanceSet aMathUpMapperSet("aMathUpMapper", &mathUpMapperType);

MathUpMapperView mathUpMapperLast()
{
    std::lock_guard<std::mutex> hold(lastLock);
    return last;
}

namespace {

const bool declared = [] {
    mathUpMapperType.start(start)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("setUpSteadyState", &setUpSteadyStateProc)
        .virtualProcedure("nextReadCycleSetUp", &nextReadCycleSetUpProc);
    mathUpMapperType.state("WaitForInfo")
        .input(sig::setTransactionId, onTransactionId)
        .input(sig::upMapSetup, onUpMapSetup);
    xConnect(&aMathUpMapperSet, "M1", &aMathNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aMathUpMapperSet, "T1", &executionTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

}  // namespace
