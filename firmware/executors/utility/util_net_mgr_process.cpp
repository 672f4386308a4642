#include "executors/utility/util_net_mgr_process.h"

#include "diagnostics/cal_diag_exec.h"
#include "executive/sdt_platform.h"
#include "executive/signal_ids.h"
#include "executive/src/system_init_proc.h"
#include "executors/utility/diag_executor.h"
#include "executors/utility/sr_wfm_executor.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/sys_log.h"

namespace {

constexpr int32_t kDiagModeId = 0x400000;
constexpr int32_t kDiagRequestId = 0x400001;

UtilNetMgrVars& vars(xPrsNode* self) { return xVars<UtilNetMgrVars>(self); }

// ---- Phases ----
void init(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    UtilNetMgrVars& v = vars(self);
    v.ownPid = self->self;
    v.netMgrId = sig::NETMGR_UTIL;
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = utilCppNetMgrInit(&v.ownPid);
}

void hookup(xPrsNode*, xPrdNode*, xSignalNode) { utilCppNetMgrHookup(); }

// Each executor is created once the previous one has initialised.
void startup(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    utilCppNetMgrStartup();
    vars(self).diagExecutorPid = xCreate(self, &aDiagExecutorSet);
    xPrdNextState(frame, "waitForDiagExec");
}

void startupDiagExecUpdated(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    vars(self).savRecExecutorPid = xCreate(self, &aSaveRecallWfmExecutorSet);
    xPrdNextState(frame, "waitForSavRecExec");
}

void startupSavRecExecUpdated(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

// ---- processChanges ----
struct ChangesLocals {
    ProcessChangesParams params;
    int32_t diagRequest;
    bool doDiag;
    bool toDiagExecutor;
    bool noCoordination;
    int32_t request;
    NetMgrList list;
    int32_t index;
};

void debugLog(const char* format, _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0)
{
    if (saveWfmDbgSDTFlag)
        SYS_logMsg(format, a1, a2, 0, 0, 0, 0);
}

void sendUpdateSettings(xPrsNode* self, const RtlDataIdChangedType& changes, SDL_PId to)
{
    xSignalNode out = xNewSignal(sig::updateSettings, RtlDataIdChangedType::kBytes);
    SignalParamWriter w(xParams(out), RtlDataIdChangedType::kBytes);
    w.put(changes);
    xOutput(self, &out, to);
}

void sendNetAct(xPrsNode* self, int32_t request, const NetMgrList& list)
{
    constexpr size_t bytes = 4 + NetMgrList::kBytes;
    xSignalNode out = xNewSignal(sig::netAct, bytes);
    SignalParamWriter w(xParams(out), bytes);
    w.putInt(request);
    w.put(list);
    xOutput(self, &out, xFindReceiver(sig::netAct, self, "ACT_GATE"));
}

void step6(xPrsNode* self, xPrdNode* frame)
{
    ChangesLocals& l = xLocals<ChangesLocals>(frame);
    debugLog("utilNetMgrProcChgs: sending the updateSettings signal to s/r wfm Exec\n");
    sendUpdateSettings(self, l.params.changes, vars(self).savRecExecutorPid);
    xPrdNextState(frame, "waitForUpdatedSavRecExecutor");
}

void step5(xPrsNode* self, xPrdNode* frame)
{
    ChangesLocals& l = xLocals<ChangesLocals>(frame);
    if (!l.toDiagExecutor) {
        step6(self, frame);
        return;
    }
    // A request outside diagnostic mode would leave the diagnostic executor's run
    // unanswered by the net manager; the batch goes on to save/recall instead.
    if (l.diagRequest == 1 && !vars(self).utilDiagMode) {
        SYS_logMsg("UtilNetMgr: diagRequest is made, but utilDiagMode=False\n", 0, 0, 0, 0, 0, 0);
        step6(self, frame);
        return;
    }
    sendUpdateSettings(self, l.params.changes, vars(self).diagExecutorPid);
    xPrdNextState(frame, "waitForUpdatedDiagExecutor");
}

void changesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    UtilNetMgrVars& v = vars(self);
    ChangesLocals& l = xLocals<ChangesLocals>(frame);
    l.diagRequest = 0;
    l.doDiag = false;
    l.toDiagExecutor = false;
    l.noCoordination = true;
    l.request = 0;
    l.list = NetMgrList{};
    const RtlDataIdChangedType& changes = l.params.changes;
    debugLog("utilNetMgrProcChgs: changeCount = %d\n", changes.changeCount);
    for (l.index = 0; l.index < changes.changeCount; ++l.index) {
        const int32_t id = changes.dataId[static_cast<size_t>(l.index)];
        debugLog("utilNetMgrProcChgs: dataId[%d] = 0x%lx\n", l.index, static_cast<uint32_t>(id));
        if (id <= 0x3FFFFF || id > MAX_DIAG_ID)
            continue;
        if (id == kDiagRequestId) {
            l.diagRequest = calDiagExecCheckRequest2();
            l.toDiagExecutor = true;
            l.doDiag = true;
        } else if (id == kDiagModeId) {
            switch (calDiagExecCheckRequest(v.utilDiagMode)) {
            case 1:
                l.request = sig::DIAG_START;
                v.utilDiagMode = true;
                l.noCoordination = false;
                break;
            case 2:
                l.request = sig::DIAG_DONE;
                v.utilDiagMode = false;
                l.noCoordination = false;
                break;
            case 0:
                l.noCoordination = true;
                break;
            default:
                sdtAssert("UtilNetMgr:processChanges: disableDiagActCoor");
                xReturn(frame);
                return;
            }
            l.doDiag = true;
        }
    }
    debugLog("utilNetMgrProcChgs: Preparing to send data.\n");
    if (!l.doDiag) {
        step6(self, frame);
        return;
    }
    debugLog("utilNetMgrProcChgs: doDiag == TRUE\n");
    if (!l.noCoordination) {
        l.list.numberOfNetMgrs = 2;
        l.list.netMgrs[0] = sig::NETMGR_ACQ;
        l.list.netMgrs[1] = sig::NETMGR_DSY;
        sendNetAct(self, l.request, l.list);
        if (l.request == sig::DIAG_START) {
            xPrdNextState(frame, "getReadyForDiags");
            return;
        }
    }
    step5(self, frame);
}

void changesActNet(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    if (xGetWord(s, 5) != sig::DIAG_READY) {
        sdtAssert("UtilNetMgr: DIAG_READY was expected");
        return;
    }
    step5(self, frame);
}

void changesDiagExecutorUpdated(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ChangesLocals& l = xLocals<ChangesLocals>(frame);
    if (l.diagRequest == 1) {
        if (vars(self).utilDiagMode)
            xPrdNextState(frame, "waitForDiagsToFinish");
        else
            sdtAssert("UtilNetMgr: diagRequest is made, but utilDiagMode=False");
    } else if (l.diagRequest == 0) {
        step6(self, frame);
    } else {
        sdtAssert("UtilNetMgr: updateSettings received, diagRequest not 0 or 1");
    }
}

void changesDiagsFinished(xPrsNode* self, xPrdNode* frame, xSignalNode) { step6(self, frame); }

void changesSavRecUpdated(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), init);
xProcedureType hookupProc("hookupNetMgr", 0, hookup);
xProcedureType startupProc("startupNetMgr", 0, startup);
xProcedureType changesProc("processChanges", sizeof(ChangesLocals), changesStart);

void netMgrStart(xPrsNode* self, xSignalNode sig)
{
    UtilNetMgrVars& v = vars(self);
    v.ownPid = self->self;
    v.savRecExecutorPid = SDL_NULL;
    v.diagExecutorPid = SDL_NULL;
    v.utilDiagMode = false;
    xSuperStart(self, sig, &utilNetMgrType);
}

}  // namespace

xProcessType utilNetMgrType("utilNetMgr", &netManagerType, sizeof(UtilNetMgrVars));
const xInstanceSet aUtilNetMgrSet("aUtilNetMgr", &utilNetMgrType);

namespace {

const bool declared = [] {
    static_assert(offsetof(ChangesLocals, params) == 0, "the parameters start the locals");
    utilNetMgrType.start(netMgrStart)
        .virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc);
    startupProc.state("waitForDiagExec")
        .input(sig::updated, startupDiagExecUpdated)
        .save(sig::changeNotify)
        .discardOthers();
    startupProc.state("waitForSavRecExec")
        .input(sig::updated, startupSavRecExecUpdated)
        .save(sig::changeNotify)
        .discardOthers();
    changesProc.state("getReadyForDiags").input(sig::actNet, changesActNet).saveOthers();
    changesProc.state("waitForUpdatedDiagExecutor")
        .input(sig::updated, changesDiagExecutorUpdated)
        .save(sig::changeNotify)
        .discardOthers();
    changesProc.state("waitForDiagsToFinish")
        .input(sig::diagsFinished, changesDiagsFinished)
        .save(sig::changeNotify)
        .discardOthers();
    changesProc.state("waitForUpdatedSavRecExecutor")
        .input(sig::updated, changesSavRecUpdated)
        .save(sig::changeNotify)
        .discardOthers();
    netMgrDeclareStatic(&aUtilNetMgrSet, SYSINIT_UTIL_GATE);
    return true;
}();

}  // namespace
