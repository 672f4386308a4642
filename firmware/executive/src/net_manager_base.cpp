#include "executive/src/net_manager_base.h"

#include <vector>

#include "executive/sdt_platform.h"
#include "executive/sdt_priority.h"
#include "executive/signal_ids.h"
#include "executive/src/act_coordinator.h"
#include "executive/src/system_init_proc.h"
#include "mapper/cpp_net_mgr.h"
#include "mathmeas/runtime/executor_die_signal.h"
#include "platform/sys_log.h"

int32_t killExecListDebug = 0;

namespace {

NetManagerVars& vars(xPrsNode* self) { return xVars<NetManagerVars>(self); }

void output(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, xFindReceiver(id, self));
}

// ---- Virtual procedures the derived types must redefine ----
void initNotRedefined(xPrsNode*, xPrdNode*, xSignalNode)
{
    sdtAssert("netManager::initNetMgr has not been redefined.");
}
void hookupNotRedefined(xPrsNode*, xPrdNode*, xSignalNode)
{
    sdtAssert("netManager::hookupNetMgr has not been redefined.");
}
void startupNotRedefined(xPrsNode*, xPrdNode*, xSignalNode)
{
    sdtAssert("netManager::startupNetMgr has not been redefined.");
}
void processChangesNotRedefined(xPrsNode*, xPrdNode*, xSignalNode)
{
    sdtAssert("netManager::processChanges has not been redefined.");
}
void actCoorRequestIgnored(xPrsNode*, xPrdNode*, xSignalNode) {}

xProcedureType initNetMgr("initNetMgr", sizeof(InitNetMgrParams), initNotRedefined);
xProcedureType hookupNetMgr("hookupNetMgr", 0, hookupNotRedefined);
xProcedureType startupNetMgr("startupNetMgr", 0, startupNotRedefined);
xProcedureType processChanges("processChanges", sizeof(ProcessChangesParams), processChangesNotRedefined);
xProcedureType processActCoorRequest("processActCoorRequest", 0, actCoorRequestIgnored);

// ---- getAllRtlData ----
struct GetAllLocals {
    CppNetMgr* cppNetMgr;
    RtlDataIdChangedType* changedIds;
    std::vector<int32_t>* overflow;
};

void getAllStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    GetAllLocals& l = xLocals<GetAllLocals>(frame);
    cppNetMgrGetDataFromMapper(l.cppNetMgr);
    l.changedIds->changeCount = 0;
    xPrdNextState(frame, "waitForDataTransmission");
}

void getAllDataElement(xPrsNode*, xPrdNode* frame, xSignalNode s)
{
    GetAllLocals& l = xLocals<GetAllLocals>(frame);
    const int32_t dataId = xGetWord(s, 5);
    const int32_t size = xGetWord(s, 6);
    const uint32_t dataWord = static_cast<uint32_t>(xGetWord(s, 7));
    void* data = xWordToPointer(dataWord);
    xReleaseWord(dataWord);
    RtlDataIdChangedType& ids = *l.changedIds;
    // A full block list gives the transaction id and one id per item, one more than
    // the list holds: the rest waits for a further delivery of the same batch.
    if (ids.changeCount < NETMGR_MAX_CHANGED_IDS)
        ids.dataId[static_cast<size_t>(ids.changeCount++)] = dataId;
    else if (l.overflow != nullptr)
        l.overflow->push_back(dataId);
    else
        sdtAssert("netManager::getAllRtlData: more than %d changed data in one batch", NETMGR_MAX_CHANGED_IDS);
    cppNetMgrHandleDataElementSent(l.cppNetMgr, dataId, size, data);
}

void getAllEnd(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

xProcedureType getAllRtlDataProc("getAllRtlData", sizeof(GetAllLocals), getAllStart);

// ---- killExecutorWithTimeout ----
struct KillLocals {
    SDL_PId executor;
    int32_t osTaskId;
};

void killStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    KillLocals& l = xLocals<KillLocals>(frame);
    xResetTimer(self, sig::killTimer);
    xSetTimer(self, sig::killTimer, NETMGR_KILL_FIRST_TICKS);
    xSignalNode die = xNewSignal(sig::die, 0);
    xOutput(self, &die, l.executor);
    xPrdNextState(frame, l.osTaskId == 0 ? "waitForStopped" : "waitForStoppedOrTimer");
}

void killStopped(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xResetTimer(self, sig::killTimer);
    xReturn(frame);
}

void ignoreUpdated(xPrsNode*, xPrdNode*, xSignalNode) {}

void killFirstTimeout(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    executorSendVxWorksDieSignal(xLocals<KillLocals>(frame).osTaskId);
    xResetTimer(self, sig::killTimer);
    xSetTimer(self, sig::killTimer, NETMGR_KILL_SECOND_TICKS);
    xPrdNextState(frame, "waitAgainForTimerOrDead");
}

void killSecondTimeout(xPrsNode*, xPrdNode*, xSignalNode)
{
    SYS_logMsg("killExecutorWithTimeout: The executor did not respond to the second die signal.\n");
}

xProcedureType killExecutorProc("killExecutorWithTimeout", sizeof(KillLocals), killStart);

// ---- killExecListWithTimeout ----
struct KillListLocals {
    ExecIdList list;
    int32_t stoppedCount;
    int32_t forcedCount;
    SDL_PId sender;
};

void killListStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    KillListLocals& l = xLocals<KillListLocals>(frame);
    l.stoppedCount = 0;
    l.forcedCount = 0;
    if (l.list.execCount < 1) {
        sdtAssert("netMgr: killExecListWithTimeout received with empty exec list");
        xReturn(frame);
        return;
    }
    if (killExecListDebug)
        SYS_logMsg("killExecListWithTimeout: killing %d executors, useBruteForce=%d\n", l.list.execCount,
                   l.list.useBruteForce);
    for (int32_t k = 0; k < l.list.execCount && k < NETMGR_MAX_EXECS; ++k) {
        xSignalNode die = xNewSignal(sig::die, 0);
        xOutput(self, &die, l.list.execIds[k].execPid);
    }
    xResetTimer(self, sig::killTimer);
    xSetTimer(self, sig::killTimer, NETMGR_KILL_FIRST_TICKS);
    xPrdNextState(frame, l.list.useBruteForce ? "waitForStoppedOrTimer" : "waitForStopped");
}

// The list item of the sender; asserts when there is none.
ExecIdItem* stoppedItem(xPrsNode* self, KillListLocals& l, const char* debugFormat)
{
    l.sender = self->sender;
    for (int32_t k = 0; k < l.list.execCount && k < NETMGR_MAX_EXECS; ++k)
        if (l.list.execIds[k].execPid == l.sender) {
            if (killExecListDebug)
                SYS_logMsg(debugFormat, k);
            return &l.list.execIds[k];
        }
    sdtAssert("netMgr: killExecListWithTimeout: stopped received from an exec that is not in the list");
    return nullptr;
}

void killListStopped(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    KillListLocals& l = xLocals<KillListLocals>(frame);
    ExecIdItem* item = stoppedItem(self, l, "killExecListWithTimeout: exec %d stopped\n");
    if (!item)
        return;
    if (item->execOsTaskId == 0 && l.list.useBruteForce) {
        sdtAssert("netMgr: killExecListWithTimeout: execOsTaskId = 0");
        return;
    }
    item->execOsTaskId = 0;
    if (++l.stoppedCount == l.list.execCount) {
        xResetTimer(self, sig::killTimer);
        if (killExecListDebug)
            SYS_logMsg("killExecListWithTimeout: all exec stopped. Exiting ...\n");
        xReturn(frame);
    }
}

void killListFirstTimeout(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    KillListLocals& l = xLocals<KillListLocals>(frame);
    for (int32_t k = 0; k < l.list.execCount && k < NETMGR_MAX_EXECS; ++k)
        if (l.list.execIds[k].execOsTaskId != 0) {
            executorSendVxWorksDieSignal(l.list.execIds[k].execOsTaskId);
            ++l.forcedCount;
            if (killExecListDebug)
                SYS_logMsg("killExecListWithTimeout: brute force kill exec %d\n", k);
        }
    xResetTimer(self, sig::killTimer);
    xSetTimer(self, sig::killTimer, NETMGR_KILL_SECOND_TICKS);
    xPrdNextState(frame, "waitAgainForTimerOrDead");
}

void killListKilled(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    KillListLocals& l = xLocals<KillListLocals>(frame);
    ExecIdItem* item = stoppedItem(self, l, "killExecListWithTimeout: exec %d killed\n");
    if (!item)
        return;
    if (item->execOsTaskId == 0) {
        sdtAssert("netMgr: killExecListWithTimeout: execOsTaskId = 0");
        return;
    }
    item->execOsTaskId = 0;
    if (--l.forcedCount == 0) {
        xResetTimer(self, sig::killTimer);
        if (killExecListDebug)
            SYS_logMsg("killExecListWithTimeout: all exec killed. Exiting ...\n");
        xReturn(frame);
    }
}

void killListSecondTimeout(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    if (killExecListDebug)
        SYS_logMsg("killExecListWithTimeout: timeout occured.\n%d executors did not respond to the second die "
                   "signal.\n",
                   xLocals<KillListLocals>(frame).forcedCount);
}

xProcedureType killExecListProc("killExecListWithTimeout", sizeof(KillListLocals), killListStart);

// ---- The process ----
void netMgrStart(xPrsNode* self, xSignalNode)
{
    NetManagerVars& v = vars(self);
    v.netMgrId = 0;
    v.cppNetMgr = nullptr;
    v.changedIds = RtlDataIdChangedType{};
    v.actCoorRequest = 0;
    v.pidCell = self->self;
    sdtSetNetMgrDefaultPriority();
    xNextState(self, "systemInit");
}

void onSystemInit(xPrsNode* self, xSignalNode)
{
    InitNetMgrParams p{&vars(self).cppNetMgr};
    xCallVirtual(self, "initNetMgr", &p, sizeof p);
    output(self, sig::phaseComplete);
    xNextState(self, "systemHookUp");
}

void onSystemHookup(xPrsNode* self, xSignalNode)
{
    xCallVirtual(self, "hookupNetMgr");
    output(self, sig::phaseComplete);
    xNextState(self, "waitForSystemStartup");
}

void onSystemStartup(xPrsNode* self, xSignalNode)
{
    NetManagerVars& v = vars(self);
    xCallVirtual(self, "startupNetMgr");
    // Registered before the phase completes: once start-up is acknowledged any net
    // manager may ask the coordinator for the others, and the coordinator must
    // already know them all.
    xSignalNode reg = xNewSignal(sig::registerWithActCoor, 4);
    xPutWord(reg, 5, v.netMgrId);
    xOutput(self, &reg, xFindReceiver(sig::registerWithActCoor, self));
    output(self, sig::phaseComplete);
    xNextState(self, "Idle");
}

void onChangeNotify(xPrsNode* self, xSignalNode)
{
    NetManagerVars& v = vars(self);
    std::vector<int32_t> overflow;
    getAllRtlData(self, v.cppNetMgr, &v.changedIds, &overflow);
    cppNetMgrAllDataReceived(v.cppNetMgr);
    ProcessChangesParams p{&v.cppNetMgr, v.changedIds};
    xCallVirtual(self, "processChanges", &p, sizeof p);
    // Ids past one list's room follow in further lists of the same batch, each
    // starting with the transaction id as every list does.
    for (size_t next = 0; next < overflow.size();) {
        RtlDataIdChangedType& more = v.changedIds;
        more.changeCount = 1;
        more.dataId[0] = 0;
        while (next < overflow.size() && more.changeCount < NETMGR_MAX_CHANGED_IDS)
            more.dataId[static_cast<size_t>(more.changeCount++)] = overflow[next++];
        ProcessChangesParams rest{&v.cppNetMgr, more};
        xCallVirtual(self, "processChanges", &rest, sizeof rest);
    }
}

void onActNet(xPrsNode* self, xSignalNode s)
{
    vars(self).actCoorRequest = xGetWord(s, 5);
    xCallVirtual(self, "processActCoorRequest");
}

}  // namespace

xProcessType netManagerType("NetManager", nullptr, sizeof(NetManagerVars));

namespace {

const bool declared = [] {
    netManagerType.start(netMgrStart)
        .virtualProcedure("initNetMgr", &initNetMgr)
        .virtualProcedure("hookupNetMgr", &hookupNetMgr)
        .virtualProcedure("startupNetMgr", &startupNetMgr)
        .virtualProcedure("processChanges", &processChanges)
        .virtualProcedure("processActCoorRequest", &processActCoorRequest);
    netManagerType.state("systemInit").input(sig::systemInit, onSystemInit);
    netManagerType.state("systemHookUp").input(sig::systemHookup, onSystemHookup);
    netManagerType.state("waitForSystemStartup").input(sig::systemStartup, onSystemStartup).saveOthers();
    netManagerType.state("Idle").input(sig::changeNotify, onChangeNotify).input(sig::actNet, onActNet);

    getAllRtlDataProc.state("waitForDataTransmission")
        .input(sig::dataElementSent, getAllDataElement)
        .input(sig::endOfData, getAllEnd)
        .saveOthers();

    killExecutorProc.state("waitForStopped").input(sig::stopped, killStopped).input(sig::updated, ignoreUpdated).saveOthers();
    killExecutorProc.state("waitForStoppedOrTimer")
        .input(sig::stopped, killStopped)
        .input(sig::updated, ignoreUpdated)
        .input(sig::killTimer, killFirstTimeout)
        .saveOthers();
    killExecutorProc.state("waitAgainForTimerOrDead")
        .input(sig::stopped, killStopped)
        .input(sig::updated, ignoreUpdated)
        .input(sig::killTimer, killSecondTimeout)
        .saveOthers();

    killExecListProc.state("waitForStopped")
        .input(sig::stopped, killListStopped)
        .input(sig::updated, ignoreUpdated)
        .saveOthers();
    killExecListProc.state("waitForStoppedOrTimer")
        .input(sig::stopped, killListStopped)
        .input(sig::updated, ignoreUpdated)
        .input(sig::killTimer, killListFirstTimeout)
        .saveOthers();
    killExecListProc.state("waitAgainForTimerOrDead")
        .input(sig::stopped, killListKilled)
        .input(sig::updated, ignoreUpdated)
        .input(sig::killTimer, killListSecondTimeout)
        .saveOthers();
    return true;
}();

}  // namespace

void getAllRtlData(xPrsNode* self, CppNetMgr* cppNetMgr, RtlDataIdChangedType* changedIds,
                   std::vector<int32_t>* overflow)
{
    GetAllLocals params{cppNetMgr, changedIds, overflow};
    xCallProcedure(self, &getAllRtlDataProc, &params, sizeof params);
}

void killExecutorWithTimeout(xPrsNode* self, SDL_PId executor, int32_t osTaskId)
{
    KillLocals params{executor, osTaskId};
    xCallProcedure(self, &killExecutorProc, &params, sizeof params);
}

void killExecListWithTimeout(xPrsNode* self, const ExecIdList& list)
{
    KillListLocals params{};
    params.list = list;
    xCallProcedure(self, &killExecListProc, &params, sizeof params);
}

void netMgrSendDiagReady(xPrsNode* self, int32_t netMgrId)
{
    NetMgrList list;
    list.numberOfNetMgrs = 1;
    list.netMgrs[0] = netMgrId;
    constexpr size_t bytes = 4 + NetMgrList::kBytes;
    xSignalNode out = xNewSignal(sig::netAct, bytes);
    SignalParamWriter w(xParams(out), bytes);
    w.putInt(sig::DIAG_READY);
    w.put(list);
    xOutput(self, &out, xFindReceiver(sig::netAct, self));
}

void netMgrDeclareStatic(const xInstanceSet* set, const char* sysInitGate)
{
    xConnect(&sysInitializationProcSet, sysInitGate, set, {sig::systemInit, sig::systemHookup, sig::systemStartup});
    xConnect(set, "SYSTEM_GATE", &sysInitializationProcSet, {sig::phaseComplete});
    xConnect(set, "ACT_GATE", &activityCoordinatorSet, {sig::registerWithActCoor, sig::netAct});
    sdtRegisterStaticProcess(set);
}
