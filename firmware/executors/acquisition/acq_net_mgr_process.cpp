#include "executors/acquisition/acq_net_mgr_process.h"

#include "acquisition/acq_engine.h"
#include "acquisition/acq_sdt_lib.h"
#include "executive/signal_ids.h"
#include "executive/src/system_init_proc.h"
#include "executors/acquisition/acq_executor_process.h"
#include "executors/acquisition/acq_roll_executor.h"
#include "executors/acquisition/acq_trevanish_executor.h"
#include "executors/acquisition/acq_zvh_executor.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/sys_log.h"

CppNetMgr* acqNetMgrInitBlock(void* pidCell)
{
    CppNetMgr* mgr = acqCppNetMgrInit(pidCell);
    // The trigger graph's selectors and subscriptions need the mapper helper.
    acqModelSupportInit();
    acqTriggerFacadeInit();
    return mgr;
}

void acqNetMgrHookupBlock() { acqCppNetMgrHookup(); }

const xInstanceSet* acqExecutorSetOf(uint32_t acqType)
{
    switch (acqType) {
    case ACQ_TYPE_RT:
    case ACQ_TYPE_ET:
        return &aAcqExecutorSet;
    case ACQ_TYPE_TREVANISH:
        return &aAcqTrevanishexecutorSet;
    case ACQ_TYPE_ROLL:
        return &aAcqRollExecutorSet;
    case ACQ_TYPE_ZVH:
        return &aAcqZvhExecutorSet;
    default:
        return nullptr;
    }
}

namespace {

AcqNetMgrVars& vars(xPrsNode* self) { return xVars<AcqNetMgrVars>(self); }

// ---- Phases ----
void init(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqNetMgrVars& v = vars(self);
    v.ownPid = self->self;
    v.netMgrId = sig::NETMGR_ACQ;
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = acqNetMgrInitBlock(&v.ownPid);
}

void hookup(xPrsNode*, xPrdNode*, xSignalNode) { acqNetMgrHookupBlock(); }

void startup(xPrsNode* self, xPrdNode*, xSignalNode)
{
    AcqNetMgrVars& v = vars(self);
    if (!v.startupDone) {
        v.startupDone = true;
        acqCppNetMgrStartup();
        initTimeOfCreation();
        acqCreateDefaultWfmHeaderTemplates();
    }
    // The next batch creates an executor without stopping one.
    v.executorAcqType = 0;
}

// ---- changeAcqExecutor ----
struct ChangeLocals {
    uint32_t newType;
};

void createExecutor(xPrsNode* self, xPrdNode* frame)
{
    AcqNetMgrVars& v = vars(self);
    const uint32_t type = xLocals<ChangeLocals>(frame).newType;
    const xInstanceSet* set = acqExecutorSetOf(type);
    if (!set) {
        SYS_logMsg("acqNetMgr: no acquisition executor for acquire type 0x%x\n", static_cast<_Vx_usr_arg_t>(type));
        v.executorAcqType = 0;
        xReturn(frame);
        return;
    }
    v.executorPid = xCreate(self, set);
    v.executorAcqType = type;
    acqSetCurrentAcqExecutor(&v.executorPid);
    xPrdNextState(frame, "waitForUpdated");
}

void changeStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqNetMgrVars& v = vars(self);
    uint32_t type = getMappedAcquireType();
    if (type == ACQ_TYPE_ET)
        type = ACQ_TYPE_RT;
    xLocals<ChangeLocals>(frame).newType = type;
    if (v.executorAcqType == type)
        return;
    if (v.executorAcqType != 0) {
        setAcqExecutorKillPending(true);
        xSignalNode die = xNewSignal(sig::die, 0);
        xOutput(self, &die, v.executorPid);
        xPrdNextState(frame, "waitForStopped");
        return;
    }
    createExecutor(self, frame);
}

void changeStopped(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    setAcqExecutorKillPending(false);
    vars(self).executorAcqType = 0;
    createExecutor(self, frame);
}

void changeUpdated(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

xProcedureType changeAcqExecutorProc("changeAcqExecutor", sizeof(ChangeLocals), changeStart);

// ---- processChanges ----
void changesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqNetMgrVars& v = vars(self);
    // No batch reaches the hardware while the boot's power-up sequence runs.
    acqWaitForPowerupDiags();
    xCallProcedure(self, &changeAcqExecutorProc);
    if (v.executorAcqType == 0) {
        // No executor to run the batch: nothing waits for it.
        acqTransactionComplete(0);
        return;
    }
    const ProcessChangesParams& p = xLocals<ProcessChangesParams>(frame);
    xSignalNode out = xNewSignal(sig::updateSettings, RtlDataIdChangedType::kBytes);
    SignalParamWriter w(xParams(out), RtlDataIdChangedType::kBytes);
    w.put(p.changes);
    xOutput(self, &out, v.executorPid);
    xPrdNextState(frame, "waitForUpdatedExecutor");
}

void changesUpdated(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    acqTransactionComplete(0);
    xReturn(frame);
}

// ---- processActCoorRequest ----
void sendDiagReady(xPrsNode* self) { netMgrSendDiagReady(self, sig::NETMGR_ACQ); }

void actStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqNetMgrVars& v = vars(self);
    if (v.actCoorRequest != sig::DIAG_START) {
        sdtAssert("acqNetMgr: ActNet signal received: NOT DIAG_START");
        return;
    }
    // No executor runs before the first batch, nor after diagnostics until the next:
    // its pid may name one that has ended.
    if (v.executorAcqType != 0)
        killExecutorWithTimeout(self, v.executorPid, 0);
    sendDiagReady(self);
    xPrdNextState(frame, "waitForDiagToFinish");
}

void actNetDuringDiag(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    AcqNetMgrVars& v = vars(self);
    v.actCoorRequest = xGetWord(s, 5);
    if (v.actCoorRequest == sig::DIAG_DONE)
        xCallVirtual(self, "startupNetMgr");
    else
        sdtAssert("acqNetMgr: ActNet signal received: NOT DIAG_DONE");
    xReturn(frame);
}

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), init);
xProcedureType hookupProc("hookupNetMgr", 0, hookup);
xProcedureType startupProc("startupNetMgr", 0, startup);
xProcedureType changesProc("processChanges", sizeof(ProcessChangesParams), changesStart);
xProcedureType actProc("processActCoorRequest", 0, actStart);

void netMgrStart(xPrsNode* self, xSignalNode sig)
{
    AcqNetMgrVars& v = vars(self);
    v.ownPid = self->self;
    v.startupDone = false;
    v.executorPid = SDL_NULL;
    v.executorAcqType = 0;
    xSuperStart(self, sig, &acqNetMgrType);
}

}  // namespace

xProcessType acqNetMgrType("acqNetMgr", &netManagerType, sizeof(AcqNetMgrVars));
const xInstanceSet aAcqNetMgrSet("aAcqNetMgr", &acqNetMgrType);

namespace {

const bool declared = [] {
    acqNetMgrType.start(netMgrStart)
        .virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc)
        .virtualProcedure("processActCoorRequest", &actProc);
    changesProc.state("waitForUpdatedExecutor")
        .input(sig::updated, changesUpdated)
        .save(sig::changeNotify)
        .save(sig::actNet)
        .discardOthers();
    for (const char* state : {"waitForStopped", "waitForUpdated"})
        changeAcqExecutorProc.state(state).save(sig::changeNotify).save(sig::actNet).discardOthers();
    changeAcqExecutorProc.state("waitForStopped").input(sig::stopped, changeStopped);
    changeAcqExecutorProc.state("waitForUpdated").input(sig::updated, changeUpdated);
    actProc.state("waitForDiagToFinish").input(sig::actNet, actNetDuringDiag).saveOthers();
    netMgrDeclareStatic(&aAcqNetMgrSet, SYSINIT_ACQ_GATE);
    return true;
}();

}  // namespace
