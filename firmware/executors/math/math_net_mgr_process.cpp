#include "executors/math/math_net_mgr_process.h"

#include <cstdio>

#include "executive/signal_ids.h"
#include "executive/src/execution_timer.h"
#include "executive/src/net_manager_base.h"
#include "executive/src/system_init_proc.h"
#include "executors/math/math_executor.h"
#include "executors/math/math_up_mapper.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/math_cpp_net_mgr.h"
#include "mathmeas/runtime/math_runtime.h"
#include "platform/sys_log.h"
#include "shellSym.h"

int32_t mathSdtDebug = 0;

MathBlockSets mathBlockSets = {&aMathUpMapperSet, &aMathExecutorSet, &aMathImmedExecutorSet,
                               &aMathStaticExecutorSet};

namespace {

constexpr int32_t kTargetArray = 50;
constexpr int32_t kScannedTargets = 19;

struct ExecutorState {
    int32_t inUse;
    SDL_PId executorPid;
    int32_t osTaskId;
    MathMeasCodeBlockList* initCodeBlockList;
    MathMeasCodeBlockList* codeBlockList;
    MathMeasCodeBlockList* termCodeBlockList;
    MathMeas_RTL_Data* rtlData;
};

struct KillExecList {
    int32_t count;
    int32_t index[kTargetArray];
};

struct MathNetMgrVars : NetManagerVars {
    ExecutorState targets[kTargetArray];
    MathMeasCodeBlockPool* freeCodeBlockList;
    void* mapperData;
    int32_t changedId;
    void* envData;
    MathMeas_RTL_UpMapRequests* upMapRequests;
    SDL_PId upMapperPid;
    int32_t upMapperTaskId;
    uint32_t finishedSlot;
    int32_t finishedIndex;
    KillExecList killList;
    SDL_PId selfPid;
};

// The one instance's variables, for the views of tests and the shell.
MathNetMgrVars* theVars = nullptr;

MathNetMgrVars& vars(xPrsNode* self) { return xVars<MathNetMgrVars>(self); }

// Locals of one processChanges call; its parameters come first.
struct ChangeLocals {
    ProcessChangesParams p;
    uint64_t transactionId;
    int32_t itemIndex;
    int32_t targetIndex;
    int32_t codeBlockCount;
    int16_t immediateMode;
    int16_t staticMode;
    int16_t executionState;
    int32_t sentCount;
    int32_t ackCount;
    MathMeas_RTL_Data* program;   // the program of the executor being created
};
ChangeLocals& locals(xPrdNode* frame) { return xLocals<ChangeLocals>(frame); }

void send(xPrsNode* self, int32_t id, SDL_PId to)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, to);
}

void sendTransactionId(xPrsNode* self, SDL_PId to, uint64_t transactionId)
{
    xSignalNode out = xNewSignal(sig::setTransactionId, 8);
    SignalParamWriter w(xParams(out), 8);
    w.putU64(transactionId);
    xOutput(self, &out, to);
}

void sendEnvironment(xPrsNode* self, SDL_PId to, int32_t environmentId, void* environment)
{
    xSignalNode out = xNewSignal(sig::setMathEnvironment, 8);
    xPutWord(out, 5, static_cast<int16_t>(environmentId));
    xPutWord(out, 6, static_cast<int32_t>(xPointerToWord(environment)));
    xOutput(self, &out, to);
}

void sendChanges(xPrsNode* self, SDL_PId to, const RtlDataIdChangedType& changes)
{
    xSignalNode out = xNewSignal(sig::updateSettings, RtlDataIdChangedType::kBytes);
    SignalParamWriter w(xParams(out), RtlDataIdChangedType::kBytes);
    w.put(changes);
    xOutput(self, &out, to);
}

bool isEnvironment(int32_t id) { return id >= 800 && id <= 1303; }
bool isProgram(int32_t id) { return id >= 100 && id <= 500; }

void* environmentRecord(int32_t id)
{
    void* record = fetchNonTopologicalExprChangeMapperData(id);
    mathmeas_Assert(record != nullptr);
    return record;
}

// ---- Killing ----

void cleanUpAfterKilledExec(xPrsNode* self, int32_t index)
{
    MathNetMgrVars& v = vars(self);
    ExecutorState& e = v.targets[index];
    deleteCodeBlockList(v.freeCodeBlockList, e.initCodeBlockList);
    deleteCodeBlockList(v.freeCodeBlockList, e.codeBlockList);
    deleteCodeBlockList(v.freeCodeBlockList, e.termCodeBlockList);
    if (e.rtlData != nullptr)
        deleteRTLData(e.rtlData);
    e = ExecutorState{};
}

void killExecutor(xPrsNode* self, int32_t index)
{
    const ExecutorState& e = vars(self).targets[index];
    killExecutorWithTimeout(self, e.executorPid, fetchKillWithTimeOut() != 0 ? e.osTaskId : 0);
    cleanUpAfterKilledExec(self, index);
}

void killExecutors(xPrsNode* self)
{
    MathNetMgrVars& v = vars(self);
    ExecIdList list;
    list.useBruteForce = fetchKillWithTimeOut() != 0 ? 1 : 0;
    list.execCount = v.killList.count;
    for (int32_t k = 0; k < v.killList.count; ++k) {
        const ExecutorState& e = v.targets[v.killList.index[k]];
        list.execIds[k] = ExecIdItem{e.executorPid, e.osTaskId};
    }
    killExecListWithTimeout(self, list);
    for (int32_t k = 0; k < v.killList.count; ++k)
        cleanUpAfterKilledExec(self, v.killList.index[k]);
}

void toKillList(MathNetMgrVars& v, int32_t index)
{
    v.killList.index[v.killList.count++] = index;
    v.targets[index].inUse = 0;
}

// ---- sendEnvironments ----

struct SendEnvLocals {
    int32_t count;
    int32_t first;
    int32_t* targetIndex;
};

// From the target in hand on: the next one in use gets the environment, and the
// procedure waits for its envAck; past the range it returns.
void sendEnvNext(xPrsNode* self, xPrdNode* frame)
{
    SendEnvLocals& l = xLocals<SendEnvLocals>(frame);
    MathNetMgrVars& v = vars(self);
    for (; *l.targetIndex - l.first < l.count; ++*l.targetIndex) {
        if (v.targets[*l.targetIndex].inUse) {
            sendEnvironment(self, v.targets[*l.targetIndex].executorPid, v.changedId & 0xFFFF, v.mapperData);
            xPrdNextState(frame, "waitForEnvAck");
            return;
        }
    }
    xReturn(frame);
}

void sendEnvStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    SendEnvLocals& l = xLocals<SendEnvLocals>(frame);
    *l.targetIndex = l.first;
    sendEnvNext(self, frame);
}

void sendEnvAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ++*xLocals<SendEnvLocals>(frame).targetIndex;
    sendEnvNext(self, frame);
}

xProcedureType sendEnvironmentsProc("sendEnvironments", sizeof(SendEnvLocals), sendEnvStart);

void sendEnvironments(xPrsNode* self, int32_t count, int32_t first, int32_t* targetIndex)
{
    SendEnvLocals l{count, first, targetIndex};
    xCallProcedure(self, &sendEnvironmentsProc, &l, sizeof l);
}

// ---- processChanges ----

void startPhase(xPrsNode* self, xPrdNode* frame);

// The target range of an environment item: first index and count.
void environmentRange(int32_t id, int32_t* first, int32_t* count)
{
    *count = 1;
    if (id == MATHMEAS_ENVIRONMENT_ITEM) {
        *first = 0;
        *count = kScannedTargets;
    } else if (id == MATHMEAS_MATH_ENVIRONMENT_ITEM) {
        *first = 0;
        *count = 4;
    } else if (id == MATHMEAS_MEAS_ENVIRONMENT_ITEM) {
        *first = 4;
        *count = 9;
    } else if (id == MATHMEAS_HISTO_ENVIRONMENT_ITEM) {
        *first = 13;
    } else if (id >= MATHMEAS_MATH_SPECIFIC_ITEM && id < MATHMEAS_MEAS_SPECIFIC_ITEM) {
        *first = fetchTargetIndexForSlotId(static_cast<uint32_t>(id - 895));
    } else {
        *first = fetchTargetIndexForSlotId(static_cast<uint32_t>(id - 987));
    }
}

// Step 5 from the item in hand: applies items until one must wait for an answer,
// then the start phase.
void applyItems(xPrsNode* self, xPrdNode* frame)
{
    ChangeLocals& l = locals(frame);
    MathNetMgrVars& v = vars(self);
    for (; l.itemIndex < l.p.changes.changeCount; ++l.itemIndex) {
        const int32_t id = l.p.changes.dataId[static_cast<size_t>(l.itemIndex)];
        v.changedId = id;
        if (id == MATHMEAS_KILL_ITEM)
            continue;
        if (id == MATHMEAS_UPMAP_ITEM) {
            v.upMapRequests = fetchUpMapRequestChangeMapperData();
            mathmeas_Assert(v.upMapRequests != nullptr);
            xSignalNode out = xNewSignal(sig::upMapSetup, 4);
            xPutWord(out, 5, static_cast<int32_t>(xPointerToWord(v.upMapRequests)));
            xOutput(self, &out, v.upMapperPid);
            xPrdNextState(frame, "waitForUpMapAck");
            return;
        }
        if (isEnvironment(id)) {
            v.mapperData = environmentRecord(id);
            int32_t first = 0, count = 0;
            environmentRange(id, &first, &count);
            sendEnvironments(self, count, first, &l.targetIndex);
            continue;
        }
        l.executionState = fetchExecutorState(id);
        MathMeas_RTL_Data* program = fetchTopologicalExprChangeMapperData(id);
        if (l.executionState != 1) {
            if (program != nullptr) {
                mathmeas_Assert(!v.targets[fetchTargetIndex(program)].inUse);
                deleteRTLData(program);
            }
            continue;
        }
        // On with no program (a measurement switched on without a type): nothing
        // to run, the items after it still apply.
        if (program == nullptr)
            continue;
        l.targetIndex = fetchTargetIndex(program);
        l.codeBlockCount = fetchCodeBlockCount(program);
        if (l.codeBlockCount == 0) {
            // Nothing to run: the item is skipped and the program given back; the
            // items after it still apply.
            deleteRTLData(program);
            continue;
        }
        l.immediateMode = fetchExecutorMode(program);
        l.staticMode = fetchStaticExecutorMode(program);
        l.program = program;
        const xInstanceSet* set = l.immediateMode == 1 ? mathBlockSets.immediate
                                  : l.staticMode == 1  ? mathBlockSets.staticExec
                                                       : mathBlockSets.executor;
        xCreate(self, set);
        xPrdNextState(frame, "waitForTheBirthOfAnExecutor");
        return;
    }
    l.targetIndex = 0;
    startPhase(self, frame);
}

// Step 6 from the target in hand: the next executor in use gets startExecution.
void startPhase(xPrsNode* self, xPrdNode* frame)
{
    ChangeLocals& l = locals(frame);
    MathNetMgrVars& v = vars(self);
    for (; l.targetIndex < kScannedTargets; ++l.targetIndex) {
        if (v.targets[l.targetIndex].inUse) {
            send(self, sig::startExecution, v.targets[l.targetIndex].executorPid);
            xPrdNextState(frame, "waitForTheConqueringHero");
            return;
        }
    }
    xReturn(frame);
}

void changesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ChangeLocals& l = locals(frame);
    l.transactionId = getMathTransactionId();
    sendTransactionId(self, vars(self).upMapperPid, l.transactionId);
    xPrdNextState(frame, "waitForMathUpMapperTransactionAck");
}

// Steps 2 to 4, once the up-mapper has the transaction.
void upMapperTransactionAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ChangeLocals& l = locals(frame);
    MathNetMgrVars& v = vars(self);
    const RtlDataIdChangedType& changes = l.p.changes;
    v.killList.count = 0;
    for (int32_t k = 1; k < changes.changeCount; ++k) {
        const int32_t id = changes.dataId[static_cast<size_t>(k)];
        if (id == MATHMEAS_KILL_ITEM) {
            const MathMeas_RTL_KillRequests* kills = fetchKillRequestChangeMapperData();
            for (int32_t i = fetchKillRequestCount(kills) - 1; i >= 0; --i) {
                const int32_t index = fetchKillRequestIndex(kills, i);
                if (fetchKillRequest(kills, i) != 0 && index >= 0 && v.targets[index].inUse)
                    toKillList(v, index);
            }
        } else if (isProgram(id) && fetchExecutorState(id) == 1) {
            MathMeas_RTL_Data* program = fetchTopologicalExprChangeMapperData(id);
            if (program == nullptr)
                continue;
            const int32_t index = fetchTargetIndex(program);
            if (v.targets[index].inUse) {
                mathmeas_Assert(fetchExecutorMode(program) != 1);
                toKillList(v, index);
            }
        }
    }
    for (int32_t t = 0; t < kScannedTargets; ++t)
        if (v.targets[t].inUse) {
            sendTransactionId(self, v.targets[t].executorPid, l.transactionId);
            ++l.sentCount;
            if (mathSdtDebug)
                SYS_logMsg("MathNetMgr: send setTransactionId\n");
        }
    if (v.killList.count > 0)
        killExecutors(self);
    l.itemIndex = 1;
    if (l.ackCount < l.sentCount)
        xPrdNextState(frame, "waitForTransactionAck");
    else
        applyItems(self, frame);
}

void transactionAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ChangeLocals& l = locals(frame);
    if (mathSdtDebug)
        SYS_logMsg("MathNetMgr: received ackTransactionId\n");
    if (++l.ackCount >= l.sentCount)
        applyItems(self, frame);
}

void upMapAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    sendChanges(self, vars(self).upMapperPid, locals(frame).p.changes);
    xPrdNextState(frame, "WaitForUpMapperUpdated");
}

void nextItem(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ++locals(frame).itemIndex;
    applyItems(self, frame);
}

void executorBorn(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    ChangeLocals& l = locals(frame);
    ExecutorState& e = vars(self).targets[l.targetIndex];
    e.inUse = 1;
    e.executorPid = self->sender;
    e.osTaskId = xGetWord(s, 5);
    sendTransactionId(self, e.executorPid, l.transactionId);
    xPrdNextState(frame, "waitForCreatedTransactionAck");
}

void createdTransactionAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ChangeLocals& l = locals(frame);
    MathNetMgrVars& v = vars(self);
    ExecutorState& e = v.targets[l.targetIndex];
    e.initCodeBlockList = fetchInitCodeBlockList(l.program, v.freeCodeBlockList);
    e.codeBlockList = fetchCodeBlockList(l.program, v.freeCodeBlockList);
    e.termCodeBlockList = fetchTermCodeBlockList(l.program, v.freeCodeBlockList);
    v.envData = environmentRecord(MATHMEAS_ENVIRONMENT_ITEM);
    sendEnvironment(self, e.executorPid, MATHMEAS_ENVIRONMENT_ITEM, v.envData);
    xPrdNextState(frame, "waitForGlobalAck");
}

void sendEnvDuringCreation(xPrsNode* self, xPrdNode* frame, int32_t environmentId, const char* next)
{
    MathNetMgrVars& v = vars(self);
    v.envData = environmentRecord(environmentId);
    sendEnvironment(self, v.targets[locals(frame).targetIndex].executorPid, environmentId, v.envData);
    xPrdNextState(frame, next);
}

void globalAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const int32_t id = vars(self).changedId;
    if (id >= MATHMEAS_MATH_CODE_ITEM && id < MATHMEAS_MATH_CODE_ITEM + 4)
        sendEnvDuringCreation(self, frame, MATHMEAS_MATH_ENVIRONMENT_ITEM, "waitForMathAck");
    else if (id >= MATHMEAS_MEAS_CODE_ITEM && id < MATHMEAS_MEAS_CODE_ITEM + MATHMEAS_MEAS_SLOTS)
        sendEnvDuringCreation(self, frame, MATHMEAS_MEAS_ENVIRONMENT_ITEM, "waitForMeasAck");
    else
        sendEnvDuringCreation(self, frame, MATHMEAS_HISTO_ENVIRONMENT_ITEM, "waitForHistoAck");
}

void specificAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    sendEnvDuringCreation(self, frame, vars(self).changedId + 800, "waitForSpecificAck");
}

void lastEnvAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ChangeLocals& l = locals(frame);
    const ExecutorState& e = vars(self).targets[l.targetIndex];
    xSignalNode out = xNewSignal(sig::setMathTarget, 16);
    xPutWord(out, 5, static_cast<int32_t>(xPointerToWord(l.program)));
    xPutWord(out, 6, static_cast<int32_t>(xPointerToWord(e.initCodeBlockList)));
    xPutWord(out, 7, static_cast<int32_t>(xPointerToWord(e.codeBlockList)));
    xPutWord(out, 8, static_cast<int32_t>(xPointerToWord(e.termCodeBlockList)));
    xOutput(self, &out, e.executorPid);
    xPrdNextState(frame, "waitForTargetAck");
}

void targetAck(xPrsNode*, xPrdNode* frame, xSignalNode) { xPrdNextState(frame, "WaitForUpdatedSignalFromExecInit"); }

void updatedFromExecInit(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ChangeLocals& l = locals(frame);
    ExecutorState& e = vars(self).targets[l.targetIndex];
    e.rtlData = l.program;
    mathProgramGivenToExecutor(l.program);
    sendChanges(self, e.executorPid, l.p.changes);
    xPrdNextState(frame, "WaitForUpdated");
}

void startAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ++locals(frame).targetIndex;
    startPhase(self, frame);
}

xProcedureType changesProc("processChanges", sizeof(ChangeLocals), changesStart);

// ---- Phases ----

void init(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathNetMgrVars& v = vars(self);
    for (ExecutorState& e : v.targets)
        e = ExecutorState{};
    v.killList = KillExecList{};
    v.upMapperPid = SDL_NULL;
    v.selfPid = self->self;
    v.netMgrId = sig::NETMGR_MATH;
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = mathCppNetMgrInit(&v.selfPid);
    v.freeCodeBlockList = setupFreeCodeBlockList();
    theVars = &v;
}

void hookup(xPrsNode*, xPrdNode*, xSignalNode) { mathCppNetMgrHookup(); }

void startup(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    mathCppNetMgrStartup();
    xCreate(self, mathBlockSets.upMapper);
    xPrdNextState(frame, "waitForTheBirthOfTheUpMapper");
}

void upMapperBorn(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    MathNetMgrVars& v = vars(self);
    v.upMapperPid = self->sender;
    v.upMapperTaskId = xGetWord(s, 5);
    xReturn(frame);
}

xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), init);
xProcedureType hookupProc("hookupNetMgr", 0, hookup);
xProcedureType startupProc("startupNetMgr", 0, startup);

// An immediate executor is done: its target is free for the next request. A
// report for a target already freed (killed earlier in a transaction) is stale.
void onExecutorFinished(xPrsNode* self, xSignalNode s)
{
    MathNetMgrVars& v = vars(self);
    v.finishedSlot = static_cast<uint32_t>(xGetWord(s, 5));
    v.finishedIndex = fetchTargetIndexForSlotId(v.finishedSlot);
    if (v.targets[v.finishedIndex].inUse && v.targets[v.finishedIndex].executorPid == self->sender)
        killExecutor(self, v.finishedIndex);
}

}  // namespace

xProcessType mathNetMgrType("mathNetMgr", &netManagerType, sizeof(MathNetMgrVars));
const xInstanceSet aMathNetMgrSet("aMathNetMgr", &mathNetMgrType);

MathTargetView mathNetMgrTarget(int32_t targetIndex)
{
    if (theVars == nullptr)
        return MathTargetView{};
    const ExecutorState& e = theVars->targets[targetIndex];
    return MathTargetView{e.inUse, e.executorPid, e.osTaskId, e.codeBlockList, e.rtlData};
}

int32_t mathNetMgrCodeBlockListsOut()
{
    return theVars != nullptr && theVars->freeCodeBlockList != nullptr ? mathCodeBlockListsOut(theVars->freeCodeBlockList)
                                                                        : 0;
}

void mathNetMgrShow()
{
    for (int32_t t = 0; t < kScannedTargets; ++t) {
        const MathTargetView e = mathNetMgrTarget(t);
        if (e.inUse)
            std::printf("target %2d: executor 0x%x, task 0x%x\n", static_cast<int>(t),
                        static_cast<unsigned>(e.executorPid), static_cast<unsigned>(e.osTaskId));
    }
    // The environments as the block received them; "cleared": the record carries a
    // clear request.
    for (int32_t k = 0; k < MATHMEAS_MEAS_SLOTS; ++k) {
        const auto* e = static_cast<const MathMeas_RTL_MeasSpecificEnvironment*>(
            mathReceivedRecord(MATHMEAS_MEAS_SPECIFIC_ITEM + k));
        if (e == nullptr)
            continue;
        std::printf("slot %d: high %.3f, low %.3f, direction %d/%d, cleared %d\n", static_cast<int>(k),
                    static_cast<double>(e->highRefRelative), static_cast<double>(e->lowRefRelative),
                    static_cast<int>(e->source1.direction), static_cast<int>(e->source2.direction),
                    e->clearTag != 0 ? 1 : 0);
    }
    const auto* histo =
        static_cast<const MathMeas_RTL_HistogramEnvironment*>(mathReceivedRecord(MATHMEAS_HISTO_ENVIRONMENT_ITEM));
    const auto* global = static_cast<const MathMeas_RTL_Environment*>(mathReceivedRecord(MATHMEAS_ENVIRONMENT_ITEM));
    if (histo != nullptr && global != nullptr)
        std::printf("histogram: cleared %d; null waveforms %d\n", histo->clearTag != 0 ? 1 : 0,
                    global->mathMayRun == 0 ? 1 : 0);
    std::fflush(stdout);
}

SHELL_FUNC(mathNetMgrShow);
SHELL_VAR(mathSdtDebug);

namespace {

const bool declared = [] {
    mathNetMgrType.virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc);
    mathNetMgrType.state("Idle").input(sig::executorFinished, onExecutorFinished);
    startupProc.state("waitForTheBirthOfTheUpMapper").input(sig::executorBorn, upMapperBorn).saveOthers();

    // Every state of processChanges saves these two for Idle and drops the rest.
    auto state = [](const char* name, int32_t id, xPrdTransition fn) {
        changesProc.state(name).input(id, fn).save(sig::executorFinished).save(sig::changeNotify);
    };
    state("waitForMathUpMapperTransactionAck", sig::ackTransactionId, upMapperTransactionAck);
    state("waitForTransactionAck", sig::ackTransactionId, transactionAck);
    state("waitForUpMapAck", sig::upMapAck, upMapAck);
    state("WaitForUpMapperUpdated", sig::updated, nextItem);
    state("waitForTheBirthOfAnExecutor", sig::executorBorn, executorBorn);
    state("waitForCreatedTransactionAck", sig::ackTransactionId, createdTransactionAck);
    state("waitForGlobalAck", sig::envAck, globalAck);
    state("waitForMathAck", sig::envAck, specificAck);
    state("waitForMeasAck", sig::envAck, specificAck);
    state("waitForHistoAck", sig::envAck, lastEnvAck);
    state("waitForSpecificAck", sig::envAck, lastEnvAck);
    state("waitForTargetAck", sig::targetAck, targetAck);
    state("WaitForUpdatedSignalFromExecInit", sig::updated, updatedFromExecInit);
    state("WaitForUpdated", sig::updated, nextItem);
    state("waitForTheConqueringHero", sig::startAck, startAck);
    sendEnvironmentsProc.state("waitForEnvAck").input(sig::envAck, sendEnvAck).saveOthers();

    netMgrDeclareStatic(&aMathNetMgrSet, SYSINIT_MATH_GATE);
    return true;
}();

}  // namespace
