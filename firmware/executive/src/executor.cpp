/*
 * Gives executors their common life cycle and leaves the actual work to virtual procedures, most
 * of which are empty here. The start transition sets defaults and sends the process a signal to
 * itself; handling that signal announces the executor, initializes it and enters WaitForInfo.
 * There, settings, input, timer ticks and read grants each call the matching procedures. Both
 * endings, by die or by interruption, run stopProc before reporting stopped and stopping the
 * process.
 */
#include "executive/src/executor.h"

#include "executive/sdt_platform.h"
#include "executive/sdt_priority.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "mathmeas/runtime/executor_interruption.h"

namespace {

ExecutorVars& vars(xPrsNode* self) { return xVars<ExecutorVars>(self); }

// The receiver is looked up from the signal's id and the gate, so callers need not hold the pid of
// a net manager or timer.
void outputThrough(xPrsNode* self, xSignalNode* sig, const char* gate)
{
    const int32_t id = (*sig)->id;
    xOutput(self, sig, xFindReceiver(id, self, gate));
}

void sendToNetMgr(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    outputThrough(self, &out, "M1");
}

// ---- The base procedures ----
void emptyProc(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

void stopProcStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // Slot use ends before the kill is requested, so an override can still work with its slots
    // here.
    xCallVirtual(self, "stopSlotUse");
    sendKillSlots(self->self, SDL_NULL);
    // The procedure returns only when SlotsKilled arrives. Other signals that come meanwhile, such
    // as ticks or settings, are dropped.
    xPrdNextState(frame, "WaitForDeadSlots");
}
void stopProcSlotsKilled(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

void timedOperationsStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    executorSendTimerAck(self, xLocals<ExecTimedOperationsParams>(frame).listId);
}

xProcedureType dieProc("dieProc", 0, emptyProc);
xProcedureType initializationProc("initialization", 0, emptyProc);
xProcedureType nextCycleSetUpProc("nextCycleSetUp", 0, emptyProc);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), emptyProc);
xProcedureType processInputProc("processInput", 0, emptyProc);
xProcedureType setUpSteadyStateProc("setUpSteadyState", 0, emptyProc);
xProcedureType enterSteadyStateProc("enterSteadyState", 0, emptyProc);
xProcedureType stopProcProc("stopProc", 0, stopProcStart);
xProcedureType timedOperationsProc("timedOperations", sizeof(ExecTimedOperationsParams), timedOperationsStart);
xProcedureType stopSlotUseProc("stopSlotUse", 0, emptyProc);
xProcedureType nextReadCycleSetUpProc("nextReadCycleSetUp", 0, emptyProc);
xProcedureType processDataProc("processData", 0, emptyProc);

// ---- Transitions ----
void executorStart(xPrsNode* self, xSignalNode)
{
    executorSetDefaults(self);
    executorAwaitSetup(self);
}

void readWriteExecutorStart(xPrsNode* self, xSignalNode)
{
    // The base defaults cover only the ExecutorVars part, so the read grant fields are set
    // separately.
    readWriteExecutorSetDefaults(self);
    executorStart(self, nullptr);
}

void onSetupDone(xPrsNode* self, xSignalNode)
{
    ExecutorVars& v = vars(self);
    v.execTimestamp.transactionId = 0;
    v.auxTimestamp = TimestampStructType{};
    sdtSetExecutorDefaultPriority();
    v.osTaskId = getOsTaskId();
    // The net manager gets the task id before initialization runs, and updated only after the
    // steady state is set up.
    xSignalNode born = xNewSignal(sig::executorBorn, 4);
    xPutWord(born, 5, v.osTaskId);
    outputThrough(self, &born, "M1");
    xCallVirtual(self, "initialization");
    xCallVirtual(self, "setUpSteadyState");
    sendToNetMgr(self, sig::updated);
    xNextState(self, "WaitForInfo");
}

void onUpdateSettings(xPrsNode* self, xSignalNode s)
{
    ExecutorVars& v = vars(self);
    SignalParamReader reader(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    v.changedIds = RtlDataIdChangedType{};
    reader.get(&v.changedIds);
    // The timestamp is passed by address, so processChanges works on the process's own variable,
    // while the changed ids are passed by value or reference as the parameter type declares.
    ExecProcessChangesParams p{v.changedIds, &v.execTimestamp};
    xCallVirtual(self, "processChanges", &p, sizeof p);
    xCallVirtual(self, "setUpSteadyState");
    // The net manager is answered before enterSteadyState, so its wait does not include that step.
    sendToNetMgr(self, sig::updated);
    xCallVirtual(self, "enterSteadyState");
}

void onInputAvailable(xPrsNode* self, xSignalNode)
{
    xCallVirtual(self, "processInput");
    xCallVirtual(self, "nextCycleSetUp");
}

void onTimerTick(xPrsNode* self, xSignalNode s)
{
    ExecTimedOperationsParams p{xGetWord(s, 5)};
    // Kept in the variables as well as passed, so the list id outlasts the call.
    vars(self).timedListId = p.listId;
    xCallVirtual(self, "timedOperations", &p, sizeof p);
}

void onDie(xPrsNode* self, xSignalNode)
{
    // From here on an interruption finds nothing to resume.
    deleteExecutorSetjmpTableEntries();
    // This must come before stopProc. An interruption during that wait would otherwise land in
    // onInterrupted, which calls stopProc again and sends a second stopped.
    xClearInterruptResume(self);
    xCallVirtual(self, "stopProc");
    sendToNetMgr(self, sig::stopped);
    xStop(self);
}

// Where an interruption lands: the start transition's other way out.
void onInterrupted(xPrsNode* self, xSignalNode)
{
    // The same ending as in onDie, so the net manager hears stopped whichever way the executor
    // ends.
    xCallVirtual(self, "stopProc");
    sendToNetMgr(self, sig::stopped);
    xStop(self);
}

void onReadGrant(xPrsNode* self, xSignalNode s)
{
    ReadWriteExecutorVars& v = xVars<ReadWriteExecutorVars>(self);
    SignalParamReader reader(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    // The reader moves through the parameters, so the reads must keep the signal's order: request
    // id, timestamp, slot data.
    reader.getInt(&v.readGrantReqId);
    reader.get(&v.readGrantTimestamp);
    v.readGrantData = SlotDataList{};
    reader.get(&v.readGrantData);
    // The data is processed before the next read cycle is set up, while the grant's fields still
    // belong to this read.
    xCallVirtual(self, "processData");
    xCallVirtual(self, "nextReadCycleSetUp");
}

}  // namespace

xProcessType executorType("Executor", nullptr, sizeof(ExecutorVars));
// The variables must begin with the ExecutorVars part, because the inherited transitions reach it
// through vars(self).
xProcessType readWriteExecutorType("ReadWriteExecutor", &executorType, sizeof(ReadWriteExecutorVars));

namespace {

const bool declared = [] {
    executorType.start(executorStart)
        .virtualProcedure("dieProc", &dieProc)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("nextCycleSetUp", &nextCycleSetUpProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("processInput", &processInputProc)
        .virtualProcedure("setUpSteadyState", &setUpSteadyStateProc)
        .virtualProcedure("enterSteadyState", &enterSteadyStateProc)
        .virtualProcedure("stopProc", &stopProcProc)
        .virtualProcedure("timedOperations", &timedOperationsProc)
        .virtualProcedure("stopSlotUse", &stopSlotUseProc);
    // Signals that arrive before set-up is finished are saved, not lost: an early die is handled
    // once WaitForInfo is reached.
    executorType.state("WaitForExecSetupForInteruption").input(sig::execSetupDone, onSetupDone).saveOthers();
    executorType.state("WaitForInfo")
        .input(sig::updateSettings, onUpdateSettings)
        .input(sig::inputAvailable, onInputAvailable)
        .input(sig::execTimerTick, onTimerTick)
        .input(sig::die, onDie)
        .discardOthers();
    stopProcProc.state("WaitForDeadSlots").input(sig::SlotsKilled, stopProcSlotsKilled).discardOthers();

    readWriteExecutorType.start(readWriteExecutorStart)
        .virtualProcedure("nextReadCycleSetUp", &nextReadCycleSetUpProc)
        .virtualProcedure("processData", &processDataProc);
    // Only ReadGrant is added; the other inputs of this state come from the parent type.
    readWriteExecutorType.state("WaitForInfo").input(sig::ReadGrant, onReadGrant);
    return true;
}();

}  // namespace

void executorSetDefaults(xPrsNode* self) { vars(self) = ExecutorVars{}; }

void readWriteExecutorSetDefaults(xPrsNode* self)
{
    ReadWriteExecutorVars& v = xVars<ReadWriteExecutorVars>(self);
    v.readGrantReqId = 0;
    v.readGrantTimestamp = TimestampStructType{};
    v.readGrantData = SlotDataList{};
}

// Sending the signal to itself makes the rest of set-up a transition of its own, which runs after
// the start transition has ended.
void executorAwaitSetup(xPrsNode* self)
{
    xSignalNode done = xNewSignal(sig::execSetupDone, 0);
    xOutput(self, &done, self->self);
    xNextState(self, "WaitForExecSetupForInteruption");
}

// Ties the saved context to onInterrupted, which then runs if the executor is interrupted; onDie
// removes the tie.
void executorInterruptionPoint(xPrsNode* self)
{
    void* context = executorSetupForInterruption();
    xSetInterruptContext(self, context, executorContextBytes, onInterrupted);
}

// Calls the base procedure directly. An override of stopProc can use this for the common part,
// where a virtual call would lead back to the override itself.
void executorBaseStopProc(xPrsNode* self) { xCallProcedure(self, &stopProcProc); }

void executorBaseTimedOperations(xPrsNode* self, int32_t listId)
{
    ExecTimedOperationsParams p{listId};
    xCallProcedure(self, &timedOperationsProc, &p, sizeof p);
}

// The list id must be the one the tick carried: the timer searches only that list for the sender,
// and sends no further tick from it until the ack is in. A tick with 1000 is answered with 1000.
void executorSendTimerAck(xPrsNode* self, int32_t listId)
{
    xSignalNode ack = xNewSignal(sig::execTimerAck, 4);
    xPutWord(ack, 5, listId);
    outputThrough(self, &ack, "T1");
}
