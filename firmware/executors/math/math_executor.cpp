/*
 * Runs math programs on source waveforms and writes each result into a target slot, as a repeating
 * executor and two variants that replace some of its virtual procedures and state inputs. A
 * program arrives with setMathTarget, its target slot is created, and a batch of settings then
 * names its sources. Read grants lead to processMathData, which checks the transaction and calls
 * setupTargetAndExecute to write the target and give the sources back. Handlers first store a
 * signal's content in MathExecVars, and the procedures work from there. Signals that interrupt a
 * wait are often posted again to the own queue.
 */
#include "executors/math/math_executor.h"

#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "executive/src/executor.h"
#include "executors/math/math_net_mgr_process.h"
#include "mathmeas/runtime/executor_fp.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "mathmeas/runtime/math_runtime.h"
#include "platform/sys_log.h"
#include "waveform/wfm_access.h"

namespace {

// State shared by the base executor and both variants. start() resets it by assigning a fresh
// struct, so a new field has to be valid when zero or be set there as well.
struct MathExecVars : ReadWriteExecutorVars {
    uint16_t sourceIndex;
    uint32_t targetSlot;
    // Taken from the word of each write grant and used until the write is done; it is not a
    // pointer to keep for later executions.
    WfmFacade* targetWfm;
    // A change to mode 2 registers the sources for reading all buffers, and a change from 2 to 1
    // undoes it. previousReadMode holds the mode of the last batch, 0 before the first.
    int16_t readMode;
    int16_t previousReadMode;
    SDL_PId netMgr;
    SDL_PId selfCopy;
    int16_t timerControlled;
    // Is 1 while a timed operation runs without a timer tick behind it. timedEnd then sends no
    // acknowledgement, and the ways out of the operation clear the flag for the next one.
    int16_t ownTimedOperation;
    // The two previous fields record how the executor is driven at present, while timerControlled
    // and intervalClass hold what the environment asks for. unregisterFromTimer works from the
    // previous pair and clears it.
    int16_t previousTimerControlled;
    int16_t intervalClass;
    int16_t previousIntervalClass;
    int32_t busyTickListId;
    int16_t staticMode;
    int16_t runAllowed;
    // At 0 the program is executed. At 1 the target is set to a null waveform once and the mode
    // moves to 2; at any value but 0 only the display step runs instead of the program.
    int16_t nullWfmMode;
    int16_t tempBuffersAllocated;
    // Raised when a read of the sources is sent and lowered when they are given back or the cancel
    // is confirmed. processTransaction relies on it: a read that is not marked here would not be
    // cancelled.
    int32_t readOutstanding;
    // Holds the acquisition counter and the transaction id that the next read asks for. A new
    // transaction puts the counter back to 0; in the repeating executor, a grant of the same
    // transaction moves it on.
    TimestampStructType requestedTimestamp;
    TimestampStructType targetTimestamp;
    SlotReqList sourceSlots;
    WfmFacade* targetHeader;
    void* executionStack;
    MathMeas_RTL_Data* rtlData;
    // Null until initializeTarget has taken a program over. The stop procedures test this pointer
    // to decide whether there is anything to terminate.
    MathMeas_RTL_Data* rtlDataCopy;
    uint64_t transactionId;
    MathMeasEnvMgr* envMgr;
    MathMeasPersistentTemps* persistentTemps;
    int16_t environmentId;
    void* environment;
    MathMeasCodeBlockList* initCodeBlocks;
    MathMeasCodeBlockList* codeBlocks;
    MathMeasCodeBlockList* termCodeBlocks;
    int32_t readReqId;
    // Set when a grant belongs to a later transaction than the one asked for. After a tick's
    // operation, timedEnd reacts by leaving the timer.
    int32_t newerTransactionSeen;
    int32_t sourceCount;
    const int32_t* sourceSlotIds;
    const uint32_t* sourceWfms;
    CreateSlotOptionsType slotOptions;
};
MathExecVars& vars(xPrsNode* self) { return xVars<MathExecVars>(self); }

// ---- Signals ----

void toNetMgr(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, vars(self).netMgr);
}

// The word is sent only with withWord set; word 5 is the first parameter word, so the signal then
// has 4 bytes of parameters. The receiver is looked up by signal id and gate, and the gates are
// wired by the xConnect calls at the end.
void throughGate(xPrsNode* self, int32_t id, const char* gate, int32_t word = 0, bool withWord = false)
{
    xSignalNode out = xNewSignal(id, withWord ? 4 : 0);
    if (withWord)
        xPutWord(out, 5, word);
    xOutput(self, &out, xFindReceiver(id, self, gate));
}

// The signal goes through the own queue and is not handled on the spot, so it comes after whatever
// is already waiting. The timer flush and the re-posted signals depend on that order.
void toSelf(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, self->self);
}

void transactionIdToSelf(xPrsNode* self, uint64_t transactionId)
{
    xSignalNode out = xNewSignal(sig::setTransactionId, 8);
    SignalParamWriter w(xParams(out), 8);
    w.putU64(transactionId);
    xOutput(self, &out, self->self);
}

// The pointer travels as a word handle. takePointer released the handle of the received signal, so
// posting the environment again needs a new one, made here from the kept pointer.
void environmentToSelf(xPrsNode* self, int16_t environmentId, void* environment)
{
    xSignalNode out = xNewSignal(sig::setMathEnvironment, 8);
    xPutWord(out, 5, environmentId);
    xPutWord(out, 6, static_cast<int32_t>(xPointerToWord(environment)));
    xOutput(self, &out, self->self);
}

uint64_t transactionIdOf(xSignalNode s)
{
    uint64_t id = 0;
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    r.getU64(&id);
    return id;
}

// Resolves the handle first and releases it second. The word can therefore be taken just once per
// signal, and callers store the pointer for later use. The waveform words of grants are resolved
// elsewhere without this release.
void* takePointer(xSignalNode s, int word)
{
    const auto handle = static_cast<uint32_t>(xGetWord(s, word));
    void* p = xWordToPointer(handle);
    xReleaseWord(handle);
    return p;
}

void keepEnvironment(xPrsNode* self, xSignalNode s)
{
    MathExecVars& v = vars(self);
    v.environmentId = static_cast<int16_t>(xGetWord(s, 5));
    v.environment = takePointer(s, 6);
}

// Unpacks in the order in which the grant is packed: request id, timestamp, slot data. The slot
// data is emptied first, so no entry of an earlier grant with more sources is left behind.
void keepGrant(xPrsNode* self, xSignalNode s)
{
    MathExecVars& v = vars(self);
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    r.getInt(&v.readGrantReqId);
    r.get(&v.readGrantTimestamp);
    v.readGrantData = SlotDataList{};
    r.get(&v.readGrantData);
}

void takeChanges(xPrsNode* self, xSignalNode s)
{
    MathExecVars& v = vars(self);
    SignalParamReader r(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    v.changedIds = RtlDataIdChangedType{};
    r.get(&v.changedIds);
}

// Each use is followed by an ordinary way out of the handler, so the code does not count on the
// assertion to end the process. Keep that when adding a call.
void violation() { mathmeas_Assert(0); }

// ---- Plain procedures ----

void signalReadDones(xPrsNode* self)
{
    MathExecVars& v = vars(self);
    if (v.sourceSlots.numberOfSlots != 0)
        sendReadDoneList(self->self, SDL_NULL, &v.readReqId, &v.sourceSlots);
    v.readOutstanding = 0;
}

void processTransaction(xPrsNode* self) { xCallVirtual(self, "processTransaction"); }
void nextReadCycleSetUp(xPrsNode* self) { xCallVirtual(self, "nextReadCycleSetUp"); }

// unregisterFromTimer: off the timer list, then every tick and request queued
// before the flush marker is dropped.
void unregisterStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    // Not on the timer: there is nothing to flush, so the record is cleared and the caller goes on
    // at once.
    if (v.previousTimerControlled != 1) {
        v.previousTimerControlled = 0;
        v.previousIntervalClass = 0;
        xReturn(frame);
        return;
    }
    // Classes 1 and 2 are registered with the execution timer, which may send ticks until it has
    // acknowledged. Class 3 has no registration, so its flush begins straight away.
    if (v.previousIntervalClass == 1 || v.previousIntervalClass == 2) {
        throughGate(self, sig::execTimerUnregister, "T1",
                    v.previousIntervalClass == 1 ? sig::EXEC_TIMER_FAST_LIST : sig::EXEC_TIMER_SLOW_LIST, true);
        xPrdNextState(frame, "waitForUnregisterAck");
    } else if (v.previousIntervalClass == 3) {
        toSelf(self, sig::timerFlushMarker);
        xPrdNextState(frame, "flushingTheToilet");
    } else {
        violation();
        xReturn(frame);
    }
}
// The marker is posted after the timer's answer, so ticks sent before that answer stand ahead of
// it. With a queue of tick, updateSettings, marker, the tick is dropped, updateSettings is saved,
// and the marker ends the procedure.
void unregisterAck(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    toSelf(self, sig::timerFlushMarker);
    xPrdNextState(frame, "flushingTheToilet");
}
void flushTick(xPrsNode* self, xPrdNode*, xSignalNode s) { vars(self).busyTickListId = xGetWord(s, 5); }
void flushDrop(xPrsNode*, xPrdNode*, xSignalNode) {}
void flushDone(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    vars(self).previousTimerControlled = 0;
    vars(self).previousIntervalClass = 0;
    xReturn(frame);
}
xProcedureType unregisterFromTimerProc("unregisterFromTimer", 0, unregisterStart);
// Control comes back only when the procedure has returned, its waiting states included.
// processTimer can therefore register on another list directly after this call.
void unregisterFromTimer(xPrsNode* self) { xCallProcedure(self, &unregisterFromTimerProc); }

// timedOperations: one read and execution of the sources, for a tick of the
// execution timer (listId) or on the executor's own account (listId 0).
void updateSettingsToSelf(xPrsNode* self, const RtlDataIdChangedType& changes)
{
    xSignalNode out = xNewSignal(sig::updateSettings, RtlDataIdChangedType::kBytes);
    SignalParamWriter(xParams(out), RtlDataIdChangedType::kBytes).put(changes);
    xOutput(self, &out, self->self);
}
void timedStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    sendRead(self->self, SDL_NULL, &v.readReqId, &v.sourceSlots, &v.requestedTimestamp, MATH_EXEC_READ_TIMEOUT_WORD);
    v.readOutstanding = 1;
    // Cleared for each operation, so that timedEnd reacts to the grant of this read and not to an
    // earlier one.
    v.newerTransactionSeen = 0;
    xPrdNextState(frame, "WaitForRead");
}
// The timed operation is over: a tick is acknowledged after it.
void timedEnd(xPrsNode* self, xPrdNode* frame)
{
    MathExecVars& v = vars(self);
    // Class 3 is driven by MathMeasDoTimedOps and an own operation by the executor, so neither has
    // a tick to answer. What remains must carry the list id of its tick: a 0 here means that an
    // own operation was started without setting ownTimedOperation.
    if (v.intervalClass != 3 && v.ownTimedOperation != 1) {
        const int32_t listId = xLocals<ExecTimedOperationsParams>(frame).listId;
        if (listId == 0) {
            violation();
            xReturn(frame);
            return;
        }
        executorSendTimerAck(self, listId);
        // The tick is acknowledged first, then the executor leaves the timer because its settings
        // lag behind the sources. processTimer registers it again on a later startExecution or
        // first grant.
        if (v.newerTransactionSeen == 1) {
            unregisterFromTimer(self);
            v.newerTransactionSeen = 0;
        }
    }
    v.ownTimedOperation = 0;
    xReturn(frame);
}
void timedGrant(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    keepGrant(self, s);
    xCallVirtual(self, "processMathData");
    timedEnd(self, frame);
}
// The procedure does not stop the process itself. It posts die again for the calling state and
// ends the operation in the normal way, so a tick behind it is still acknowledged.
void timedDie(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    toSelf(self, sig::die);
    timedEnd(self, frame);
}
// Signals that end the timed operation unfinished; they are handled afresh in
// the state that called it.
void timedChanges(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    takeChanges(self, s);
    updateSettingsToSelf(self, vars(self).changedIds);
    vars(self).ownTimedOperation = 0;
    xReturn(frame);
}
void timedStartExecution(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    toSelf(self, sig::startExecution);
    vars(self).ownTimedOperation = 0;
    xReturn(frame);
}
void timedTransactionId(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    MathExecVars& v = vars(self);
    v.transactionId = transactionIdOf(s);
    transactionIdToSelf(self, v.transactionId);
    v.ownTimedOperation = 0;
    xReturn(frame);
}
void processEnvironmentChanges(xPrsNode* self);
void timedEnvironment(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    keepEnvironment(self, s);
    processEnvironmentChanges(self);
}
void busyTick(xPrsNode* self, xPrdNode*, xSignalNode s);
void dropSignal(xPrsNode*, xPrdNode*, xSignalNode);
xProcedureType timedOperationsProc("timedOperations", sizeof(ExecTimedOperationsParams), timedStart);
void timedOperations(xPrsNode* self, int32_t listId)
{
    ExecTimedOperationsParams p{listId};
    xCallVirtual(self, "timedOperations", &p, sizeof p);
}

// processTimer: on or off the execution timer as the environment's interval
// asks. Interval class 0 (0 < x < 0.1) is the user's time between measurements,
// which the settings allow: it runs as class 1 instead of stopping the executor.
void processTimer(xPrsNode* self)
{
    MathExecVars& v = vars(self);
    v.timerControlled = isTimerControlled(nullptr, v.envMgr);
    // The class is corrected before any comparison or registration below. With timer control on, a
    // class of 0 becomes 1 and so ends on the fast list; with it off, the class has no effect
    // here.
    v.intervalClass = mathmeasTimerInterval(v.envMgr);
    if (v.timerControlled == 1 && v.intervalClass == 0)
        v.intervalClass = 1;
    if (v.timerControlled != 1) {
        unregisterFromTimer(self);
    } else {
        // Same class as before, say 2 and 2: the registration stands and one execution is run with
        // the new environment. If the class went from 2 to 1, the slow list is left first and the
        // fast list is joined further down.
        if (v.previousTimerControlled == 1) {
            if (v.previousIntervalClass == v.intervalClass) {
                v.ownTimedOperation = 1;
                timedOperations(self, 0);
                v.previousTimerControlled = v.timerControlled;
                v.previousIntervalClass = v.intervalClass;
                return;
            }
            unregisterFromTimer(self);
        }
        if (v.intervalClass == 1 || v.intervalClass == 2) {
            // The flag has to be set before the call, since list id 0 without it counts as a
            // violation in timedEnd. This execution runs ahead of the registration and so does not
            // wait for a first tick.
            v.ownTimedOperation = 1;
            timedOperations(self, 0);
            throughGate(self, sig::execTimerRegister, "T1",
                        v.intervalClass == 1 ? sig::EXEC_TIMER_FAST_LIST : sig::EXEC_TIMER_SLOW_LIST, true);
        }
    }
    // Recorded last, because unregisterFromTimer clears both fields on its way.
    v.previousTimerControlled = v.timerControlled;
    v.previousIntervalClass = v.intervalClass;
}

// pauseTheExecutor: waits in Pause until an environment lets the executor run.
void pauseEnvironment(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    MathExecVars& v = vars(self);
    keepEnvironment(self, s);
    setupEnvironments(v.envMgr, v.environmentId, v.environment);
    v.runAllowed = allowedToRun(v.envMgr);
    // Each environment is acknowledged, also one that does not end the pause.
    toNetMgr(self, sig::envAck);
    if (v.runAllowed == 1) {
        // The read that was outstanding when an environment change caused the pause has been
        // cancelled, so reading is started again before control returns to the caller.
        nextReadCycleSetUp(self);
        xReturn(frame);
    }
}
void initializeTarget(xPrsNode* self);
// Also used by initTarget. Words 5 to 8 carry the run-time data and the code blocks for
// initialisation, execution and termination, in that order. The call at the end returns once the
// target slot exists.
void pauseTarget(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    MathExecVars& v = vars(self);
    v.rtlData = static_cast<MathMeas_RTL_Data*>(takePointer(s, 5));
    v.initCodeBlocks = static_cast<MathMeasCodeBlockList*>(takePointer(s, 6));
    v.codeBlocks = static_cast<MathMeasCodeBlockList*>(takePointer(s, 7));
    v.termCodeBlocks = static_cast<MathMeasCodeBlockList*>(takePointer(s, 8));
    initializeTarget(self);
}
void pauseTransactionId(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    MathExecVars& v = vars(self);
    v.transactionId = transactionIdOf(s);
    v.requestedTimestamp = TimestampStructType{0, v.transactionId};
    setEnvironmentTransactionId(v.envMgr, v.transactionId);
    toNetMgr(self, sig::ackTransactionId);
}
// Acknowledged without ending the pause; an environment that allows running, die or executorDie
// ends it.
void pauseStart(xPrsNode* self, xPrdNode*, xSignalNode) { toNetMgr(self, sig::startAck); }
// Handles a batch without leaving the pause. updated goes out last, so the net manager hears of it
// after the new sources have been taken over.
void pauseChanges(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    MathExecVars& v = vars(self);
    takeChanges(self, s);
    ExecProcessChangesParams p{v.changedIds, &v.execTimestamp};
    xCallVirtual(self, "processChanges", &p, sizeof p);
    xCallVirtual(self, "setUpSteadyState");
    throughGate(self, sig::updated, "M1");
}
// Serves both die and executorDie by posting the same id again, so that the state which called the
// pause receives it.
void pauseEnds(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    toSelf(self, s->id);
    xReturn(frame);
}
void pauseStartFn(xPrsNode*, xPrdNode* frame, xSignalNode) { xPrdNextState(frame, "Pause"); }
xProcedureType pauseTheExecutorProc("pauseTheExecutor", 0, pauseStartFn);
void pauseTheExecutor(xPrsNode* self) { xCallProcedure(self, &pauseTheExecutorProc); }

void processEnvironmentChanges(xPrsNode* self)
{
    MathExecVars& v = vars(self);
    setupEnvironments(v.envMgr, v.environmentId, v.environment);
    v.runAllowed = allowedToRun(v.envMgr);
    // The answer goes out before a possible pause. Sent after it, the net manager would wait for
    // as long as the pause lasts.
    toNetMgr(self, sig::envAck);
    if (v.runAllowed != 1) {
        // Called for its cancel of an outstanding read; the transaction id has not changed, but
        // ackTransactionId is sent as well.
        processTransaction(self);
        pauseTheExecutor(self);
    }
    // Asked after the pause, because further environments may have been set up during it.
    v.nullWfmMode = produceNullWaveforms(v.envMgr);
}

// The resume step of startExecution in WaitForFirstRead and waitForSlotCreation.
void resume(xPrsNode* self)
{
    MathExecVars& v = vars(self);
    v.requestedTimestamp = TimestampStructType{0, v.transactionId};
    v.runAllowed = allowedToRun(v.envMgr);
    if (v.runAllowed == 1) {
        nextReadCycleSetUp(self);
        toNetMgr(self, sig::startAck);
    } else {
        // Here the acknowledgement comes first, since pauseTheExecutor returns only at the end of
        // the pause.
        toNetMgr(self, sig::startAck);
        pauseTheExecutor(self);
    }
}

// initializeTarget: the program taken over, the target slot created.
void initTargetStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    // The stack and the cached copy are both made from the delivered rtlData before targetAck is
    // sent. From then on only the copy is read, so any new use of rtlData belongs above the
    // acknowledgement.
    v.executionStack = mathmeas_Execution_Init(v.rtlData, v.initCodeBlocks, v.codeBlocks, v.termCodeBlocks);
    v.rtlDataCopy = mathmeas_Cache_MapperData(v.rtlData);
    toNetMgr(self, sig::targetAck);
    v.targetSlot = fetchTarget(v.rtlDataCopy);
    v.persistentTemps = createPersistentTemps(v.rtlDataCopy);
    v.targetHeader = createTargetHeader(v.rtlDataCopy);
    v.staticMode = fetchStaticExecutorMode(v.rtlDataCopy);
    v.slotOptions.staticSlot = v.staticMode == 1 ? 1 : 0;
    v.slotOptions.waitTillConsumed = fetchBufferConsumptionMode(v.rtlDataCopy) == 1 ? 1 : 0;
    sendCreateSlot(self->self, SDL_NULL, v.targetSlot, v.targetHeader, &v.slotOptions);
    xPrdNextState(frame, "waitForSlotCreation");
}
// The sources are entered later by processChanges. Until then the list counts as empty, for which
// signalReadDones sends nothing.
void slotCreated(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    vars(self).sourceSlots.numberOfSlots = 0;
    xReturn(frame);
}
void creationStart(xPrsNode* self, xPrdNode*, xSignalNode) { resume(self); }
void creationTransactionId(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    vars(self).transactionId = transactionIdOf(s);
    processTransaction(self);
}
xProcedureType initializeTargetProc("initializeTarget", 0, initTargetStart);
void initializeTarget(xPrsNode* self) { xCallProcedure(self, &initializeTargetProc); }

// setupTargetAndExecute: one write of the target. A signal that overtakes the
// write cancels it and is handled again once the write is given back.
struct WriteLocals {
    int32_t interrupting;   // the signal to post again after WriteCancelled
};
// The caller has set targetTimestamp and the source count and pointers. They are used after the
// write grant arrives, so they have to stay valid across the wait.
void writeStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    sendWrite(self->self, SDL_NULL, v.targetSlot, &v.targetTimestamp, 0);
    xPrdNextState(frame, "waitForWriteGrant");
}
void writeGranted(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    MathExecVars& v = vars(self);
    v.targetWfm = static_cast<WfmFacade*>(xWordToPointer(static_cast<uint32_t>(xGetWord(s, 5))));
    if (v.nullWfmMode == 0) {
        mathmeas_Execution(v.sourceCount, v.targetSlot, v.sourceSlotIds, v.sourceWfms, v.targetWfm, v.envMgr,
                           v.executionStack, v.codeBlocks, v.rtlDataCopy, v.persistentTemps, &v.tempBuffersAllocated);
    } else {
        if (v.nullWfmMode == 1) {
            setNullWfm(v.targetWfm);
            v.nullWfmMode = 2;
        }
        mathmeas_Display_Waveform(v.sourceCount, v.targetSlot, v.sourceSlotIds, 0, v.targetWfm, v.envMgr,
                                  v.rtlDataCopy);
    }
    // The transaction id and the scaling are applied while the target is still held for writing.
    // Once the write is reported done the waveform must not be touched. The sources go back last,
    // after the execution that reads them.
    wfmSetTransactionId(v.targetWfm, v.targetTimestamp.transactionId);
    mathmeasAutoScaleMathWaveform(v.targetSlot, v.targetWfm, v.envMgr);
    sendWriteDone(self->self, SDL_NULL, v.targetSlot);
    signalReadDones(self);
    xReturn(frame);
}
// Keeps only the id of the interrupting signal. Content such as an environment or a transaction id
// must already be in the process variables, from where writeCancelled packs it again.
void cancelWrite(xPrsNode* self, xPrdNode* frame, int32_t interrupting, const char* next)
{
    xLocals<WriteLocals>(frame).interrupting = interrupting;
    sendCancelWrite(self->self, SDL_NULL, vars(self).targetSlot);
    xPrdNextState(frame, next);
}
void writeExecutorDie(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    cancelWrite(self, frame, sig::executorDie, "dieWaitForWriteCancelled");
}
void writeDie(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    cancelWrite(self, frame, sig::die, "stopWaitForWriteCancelled");
}
void writeEnvironment(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    keepEnvironment(self, s);
    cancelWrite(self, frame, sig::setMathEnvironment, "envWaitForWriteCancelled");
}
void writeTransactionId(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    vars(self).transactionId = transactionIdOf(s);
    cancelWrite(self, frame, sig::setTransactionId, "idWaitForWriteCancelled");
}
// An execution is already under way, so the tick starts nothing. It is acknowledged all the same,
// with the list id it brought.
void busyTick(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    MathExecVars& v = vars(self);
    v.busyTickListId = xGetWord(s, 5);
    executorSendTimerAck(self, v.busyTickListId);
}
void dropSignal(xPrsNode*, xPrdNode*, xSignalNode) {}
void writeStartExecution(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    violation();
    xReturn(frame);
}
void writeCancelled(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    MathExecVars& v = vars(self);
    v.targetSlot = static_cast<uint32_t>(xGetWord(s, 5));
    const int32_t again = xLocals<WriteLocals>(frame).interrupting;
    // An environment or a transaction id is packed again from the process variables; die and
    // executorDie have no parameters and need just their id.
    if (again == sig::setMathEnvironment)
        environmentToSelf(self, v.environmentId, v.environment);
    else if (again == sig::setTransactionId)
        transactionIdToSelf(self, v.transactionId);
    else
        toSelf(self, again);
    // No execution will take place for this grant, so the step that normally gives the sources
    // back is done here.
    signalReadDones(self);
    xReturn(frame);
}
xProcedureType setupTargetAndExecuteProc("setupTargetAndExecute", sizeof(WriteLocals), writeStart);

// ---- Virtual procedures ----

void initialization(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    v.netMgr = self->parent;
    v.slotOptions.singleBuffer = 1;
    v.slotOptions.freshBuffer = 0;
    setupExecutorToHandleFloatingPointNumbers();
    v.envMgr = createEnvMgr();
    // The environment manager receives the address of this copy, so it has to live as long as the
    // process variables.
    v.selfCopy = self->self;
    setSDLProcessId(v.envMgr, &v.selfCopy);
    xPrdNextState(frame, "waitForTargetSignal");
}
void initTransactionId(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    MathExecVars& v = vars(self);
    v.transactionId = transactionIdOf(s);
    v.requestedTimestamp = TimestampStructType{0, v.transactionId};
    setEnvironmentTransactionId(v.envMgr, v.transactionId);
    toNetMgr(self, sig::ackTransactionId);
}
void initEnvironment(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    MathExecVars& v = vars(self);
    keepEnvironment(self, s);
    setupEnvironments(v.envMgr, v.environmentId, v.environment);
    // Set again although initTransactionId does so too: the environment just set up may have
    // arrived after the id.
    setEnvironmentTransactionId(v.envMgr, v.transactionId);
    toNetMgr(self, sig::envAck);
}
// pauseTarget comes back when the target slot has been created, so the initialization ends with
// the program ready for its first batch.
void initTarget(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    pauseTarget(self, frame, s);
    xReturn(frame);
}
void initStartExecution(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    violation();
    xReturn(frame);
}

void processChanges(xPrsNode* self, xPrdNode*, xSignalNode)
{
    MathExecVars& v = vars(self);
    // Off the timer first, so that no tick starts a read while the source list is being replaced.
    unregisterFromTimer(self);
    v.sourceSlots = SlotReqList{};
    v.sourceSlots.numberOfSlots = fetchNumberOfSources(v.rtlDataCopy);
    v.readMode = static_cast<int16_t>(fetchReadMode(v.rtlDataCopy));
    // The slot list counts from 1 and the program's sources from 0. With two sources, slotIds[1]
    // and slotIds[2] receive fetchSource 0 and 1.
    for (v.sourceIndex = 1; v.sourceIndex <= v.sourceSlots.numberOfSlots; ++v.sourceIndex)
        v.sourceSlots.slotIds[v.sourceIndex] = fetchSource(v.rtlDataCopy, v.sourceIndex - 1);
    // Only a change of mode sends anything: 0 or 1 to 2 registers the sources, and 2 to 1 takes
    // them off again. Staying in the same mode sends nothing.
    if (v.readMode == 2 && (v.previousReadMode == 1 || v.previousReadMode == 0))
        sendRegisterReadAllBuffers(self->self, SDL_NULL, &v.sourceSlots);
    else if (v.readMode == 1 && v.previousReadMode == 2)
        sendUnregisterReadAllBuffers(self->self, SDL_NULL, &v.sourceSlots);
    // The process changes state in infoAwaitFirstRead, once this procedure and its caller are done
    // and the signal has come through the queue.
    toSelf(self, sig::awaitFirstRead);
    v.previousReadMode = v.readMode;
}

// Stands in for setUpSteadyState, which pauseChanges calls by name although this executor has no
// work to do in it.
void emptyProc(xPrsNode*, xPrdNode*, xSignalNode) {}

void nextReadCycleSetUpFn(xPrsNode* self, xPrdNode*, xSignalNode)
{
    MathExecVars& v = vars(self);
    // Under timer control timedOperations does the reading. A second read sent here would share
    // its readReqId and its readOutstanding flag.
    if (v.timerControlled == 1)
        return;
    sendRead(self->self, SDL_NULL, &v.readReqId, &v.sourceSlots, &v.requestedTimestamp, MATH_EXEC_READ_TIMEOUT_WORD);
    v.readOutstanding = 1;
}

void processData(xPrsNode* self, xPrdNode*, xSignalNode) { xCallVirtual(self, "processMathData"); }

void processMathData(xPrsNode* self, xPrdNode*, xSignalNode)
{
    MathExecVars& v = vars(self);
    const TimestampStructType& g = v.readGrantTimestamp;
    TimestampStructType& r = v.requestedTimestamp;
    // Example with counter and transaction: for a request of {0, 7}, a grant of {5, 7} is executed
    // and the request becomes {5, 7}. A grant of {6, 8} is given back unexecuted. A grant of {6,
    // 6} is still executed while the requested counter is 0, but is a violation once the request
    // stands at {5, 7}.
    if (g.transactionId == r.transactionId) {
        r.acquisitionCounter = g.acquisitionCounter;   // the next read asks for a newer acquisition
    } else if (r.transactionId < g.transactionId) {
        signalReadDones(self);
        v.newerTransactionSeen = 1;
        return;
    } else if (r.acquisitionCounter != 0) {
        violation();
        return;
    }
    v.targetTimestamp = g;
    v.sourceCount = v.readGrantData.numberOfEntries;
    // These pointers lead into the process variables and are used only after the write grant. The
    // states waiting for the write save updateSettings, so no batch replaces the source list in
    // between.
    v.sourceSlotIds = v.sourceSlots.slotIds.cells.data();
    v.sourceWfms = v.readGrantData.slotData.cells.data();
    xCallProcedure(self, &setupTargetAndExecuteProc);
}

// The caller stores the new id in transactionId beforehand. The acknowledgement is sent at once,
// but with a read outstanding the environment gets the id only after the cancel is confirmed.
void processTransactionStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    v.requestedTimestamp = TimestampStructType{0, v.transactionId};
    toNetMgr(self, sig::ackTransactionId);
    if (v.readOutstanding) {
        sendCancelSetRead(self->self, SDL_NULL, &v.readReqId, &v.sourceSlots);
        xPrdNextState(frame, "waitForCancel");
        return;
    }
    setEnvironmentTransactionId(v.envMgr, v.transactionId);
    xReturn(frame);
}
// A grant that crossed the cancel: kept, neither executed nor given back (the
// cancellation gives its buffers back).
void crossedGrant(xPrsNode* self, xPrdNode*, xSignalNode s) { keepGrant(self, s); }
void setReadCancelled(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    v.readOutstanding = 0;
    setEnvironmentTransactionId(v.envMgr, v.transactionId);
    xReturn(frame);
}

void stopSlotUse(xPrsNode* self, xPrdNode*, xSignalNode)
{
    MathExecVars& v = vars(self);
    // An executor stopped before it had its program has nothing to terminate.
    if (v.rtlDataCopy != nullptr)
        mathmeas_Acq_Term_Execution(v.targetHeader, v.envMgr, v.executionStack, v.termCodeBlocks, v.rtlDataCopy,
                                    v.persistentTemps);
    // Counterpart of the registration in processChanges; it names the sources of the last batch.
    if (v.readMode == 2)
        sendUnregisterReadAllBuffers(self->self, SDL_NULL, &v.sourceSlots);
}

void stopProcStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // The termination code works on the target, so it has to run before the slots are killed.
    xCallVirtual(self, "stopSlotUse");
    sendKillSlots(self->self, SDL_NULL);
    xPrdNextState(frame, "WaitForDeadSlots");
}
void stopSlotsKilled(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    // The header was handed over when the slot was created, so it is deleted only now that the
    // slots are gone. The run-time data copy and the environment manager have stayed alive until
    // here because the termination needed them.
    deleteTargetHeader(v.targetHeader);
    v.targetHeader = nullptr;
    unregisterFromTimer(self);
    deleteEnvMgr(v.envMgr);
    v.envMgr = nullptr;
    deletePersistentTemps(v.persistentTemps);
    v.persistentTemps = nullptr;
    deleteCache_MapperData(v.rtlDataCopy);
    v.rtlDataCopy = nullptr;
    deleteExecutionStack(v.executionStack);
    xReturn(frame);
}
// Nothing is read for the new transaction any more, but its acknowledgement is still sent to the
// net manager.
void stopTransactionId(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    vars(self).transactionId = transactionIdOf(s);
    toNetMgr(self, sig::ackTransactionId);
}

xProcedureType initializationProc("initialization", 0, initialization);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), processChanges);
xProcedureType setUpSteadyStateProc("setUpSteadyState", 0, emptyProc);
xProcedureType stopProcProc("stopProc", 0, stopProcStart);
xProcedureType stopSlotUseProc("stopSlotUse", 0, stopSlotUse);
xProcedureType nextReadCycleSetUpProc("nextReadCycleSetUp", 0, nextReadCycleSetUpFn);
xProcedureType processDataProc("processData", 0, processData);
xProcedureType processMathDataProc("processMathData", 0, processMathData);
xProcedureType processTransactionProc("processTransaction", 0, processTransactionStart);

// ---- Process transitions ----

void start(xPrsNode* self, xSignalNode)
{
    MathExecVars& v = vars(self);
    v = MathExecVars{};   // the base variables' defaults are zero as well
    v.runAllowed = 1;
    v.readReqId = MATH_EXEC_READ_REQ_ID;
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

void stopping(xPrsNode* self)
{
    deleteExecutorSetjmpTableEntries();
    xClearInterruptResume(self);
    // Returns after the slots are dead and the program's data is deleted, so stopped is reported
    // only then. xStop has to stay last, as it ends the process.
    xCallVirtual(self, "stopProc");
    throughGate(self, sig::stopped, "M1");
    xStop(self);
}

void infoEnvironment(xPrsNode* self, xSignalNode s)
{
    keepEnvironment(self, s);
    processEnvironmentChanges(self);
}
void infoTimedOps(xPrsNode* self, xSignalNode)
{
    MathExecVars& v = vars(self);
    // Class 3 executes on this signal and not on timer ticks. The second test ignores a request
    // that arrives after unregisterFromTimer has cleared the record, as after a new transaction
    // id.
    if (v.intervalClass == 3 && v.previousTimerControlled != 0)
        timedOperations(self, 0);
}
void infoTransactionId(xPrsNode* self, xSignalNode s)
{
    vars(self).transactionId = transactionIdOf(s);
    // Leaving the timer first flushes the ticks of the old transaction before its read is
    // cancelled. The startExecution that follows registers again through processTimer.
    unregisterFromTimer(self);
    processTransaction(self);
}
void infoStartExecution(xPrsNode* self, xSignalNode)
{
    // Acknowledged first, because processTimer may wait through a whole read and execution. After
    // it, nextReadCycleSetUp sends a read only if the timer is not in control, so the two do not
    // both keep a read going.
    toNetMgr(self, sig::startAck);
    processTimer(self);
    nextReadCycleSetUp(self);
}
void infoAwaitFirstRead(xPrsNode* self, xSignalNode) { xNextState(self, "WaitForFirstRead"); }

void firstGrant(xPrsNode* self, xSignalNode s)
{
    MathExecVars& v = vars(self);
    keepGrant(self, s);
    v.sourceCount = v.readGrantData.numberOfEntries;
    v.sourceSlotIds = v.sourceSlots.slotIds.cells.data();
    v.sourceWfms = v.readGrantData.slotData.cells.data();
    // The initialisation code runs on the first grant after each batch, ahead of the first
    // execution. It takes the sources from the grant just stored, so the three assignments above
    // have to come before it.
    mathmeas_Acq_Init_Execution(v.sourceCount, v.targetSlot, v.sourceSlotIds, v.sourceWfms, v.targetHeader, v.envMgr,
                                v.executionStack, v.initCodeBlocks, v.rtlDataCopy, v.persistentTemps);
    v.nullWfmMode = produceNullWaveforms(v.envMgr);
    xCallVirtual(self, "processData");
    processTimer(self);
    nextReadCycleSetUp(self);
    xNextState(self, "WaitForInfo");
}
// Does not ask whether the executor may run: resume does that when startExecution arrives.
void firstEnvironment(xPrsNode* self, xSignalNode s)
{
    MathExecVars& v = vars(self);
    keepEnvironment(self, s);
    setupEnvironments(v.envMgr, v.environmentId, v.environment);
    toNetMgr(self, sig::envAck);
}
void firstTransactionId(xPrsNode* self, xSignalNode s)
{
    vars(self).transactionId = transactionIdOf(s);
    processTransaction(self);
}
void firstStartExecution(xPrsNode* self, xSignalNode) { resume(self); }
void firstDie(xPrsNode* self, xSignalNode) { stopping(self); }
// processChanges has taken the executor off the timer and flushed the queue, so a tick or timed
// request in this state breaks the protocol. A further batch before the first grant is treated in
// the same way.
void firstViolation(xPrsNode*, xSignalNode) { violation(); }

// Sources of the grant just kept, for the run time.
void sourcesOfGrant(xPrsNode* self)
{
    MathExecVars& v = vars(self);
    v.sourceCount = v.readGrantData.numberOfEntries;
    v.sourceSlotIds = v.sourceSlots.slotIds.cells.data();
    v.sourceWfms = v.readGrantData.slotData.cells.data();
}
void initExecution(xPrsNode* self)
{
    MathExecVars& v = vars(self);
    mathmeas_Acq_Init_Execution(v.sourceCount, v.targetSlot, v.sourceSlotIds, v.sourceWfms, v.targetHeader, v.envMgr,
                                v.executionStack, v.initCodeBlocks, v.rtlDataCopy, v.persistentTemps);
}

// ---- mathImmediateExecutor: one execution per request, under a time-out ----

// The one execution is over: the net manager may kill the executor, which reads
// no more (timerControlled keeps nextReadCycleSetUp from reading).
void immedFinish(xPrsNode* self)
{
    MathExecVars& v = vars(self);
    xSignalNode out = xNewSignal(sig::executorFinished, 4);
    xPutWord(out, 5, static_cast<int32_t>(v.targetSlot));
    xOutput(self, &out, v.netMgr);
    v.timerControlled = 1;
}

void immedNextReadCycleSetUp(xPrsNode* self, xPrdNode*, xSignalNode)
{
    MathExecVars& v = vars(self);
    if (v.timerControlled == 1)
        return;
    // Restarting the timer gives each read its full time. If it runs out while the first grant is
    // awaited, immedTimeout ends the request.
    xResetTimer(self, sig::immedReadTimeout);
    xSetTimer(self, sig::immedReadTimeout, MATH_IMMED_READ_TIMEOUT_TICKS);
    sendRead(self->self, SDL_NULL, &v.readReqId, &v.sourceSlots, &v.requestedTimestamp, MATH_EXEC_READ_TIMEOUT_WORD);
    v.readOutstanding = 1;
}

// Sources of a transaction whose settings have not reached the executor yet.
bool immedGrantOfNewerTransaction(const MathExecVars& v)
{
    // A request for transaction 7 and a grant of 8 give true, a grant of 7 or 6 false. A static
    // program gives false for each grant, because its target is stamped with the executor's own
    // transaction id.
    return v.staticMode != 1 && v.requestedTimestamp.transactionId < v.readGrantTimestamp.transactionId;
}

void immedProcessMathData(xPrsNode* self, xPrdNode*, xSignalNode)
{
    MathExecVars& v = vars(self);
    if (v.staticMode == 1) {
        v.targetTimestamp = TimestampStructType{1, v.transactionId};
    } else {
        const TimestampStructType& g = v.readGrantTimestamp;
        TimestampStructType& r = v.requestedTimestamp;
        r.acquisitionCounter = g.acquisitionCounter;
        // immedFirstGrant turns such a grant away before it calls processData. This test covers a
        // call that does not come through there; the sources are given back in either place.
        if (immedGrantOfNewerTransaction(v)) {
            signalReadDones(self);
            return;
        }
        v.targetTimestamp = g;
    }
    sourcesOfGrant(self);
    xCallProcedure(self, &setupTargetAndExecuteProc);
}

// stopSlotUse: the termination runs on the target as its own slot holds it; the
// target's read is given back before the slots are killed.
struct ImmedStopLocals {
    SlotReqList programSources;   // those a read mode of 2 registered
};
void immedStopSlotUse(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    MathExecVars& v = vars(self);
    // Stopped before it had its program: no target slot to read.
    if (v.rtlDataCopy == nullptr) {
        xReturn(frame);
        return;
    }
    if (mathSdtDebug)
        SYS_logMsg("MathExec Immed %d: stopSlotUse: stopProc Begin\n", static_cast<_Vx_usr_arg_t>(v.targetSlot));
    // Set aside because sourceSlots is about to name the target alone, which lets keepGrant and
    // signalReadDones serve this read too. The saved list is needed afterwards to unregister the
    // sources.
    xLocals<ImmedStopLocals>(frame).programSources = v.sourceSlots;
    v.sourceSlots = SlotReqList{};
    v.sourceSlots.numberOfSlots = 1;
    v.sourceSlots.slotIds[1] = static_cast<int32_t>(v.targetSlot);
    const TimestampStructType none{};
    sendRead(self->self, SDL_NULL, &v.readReqId, &v.sourceSlots, &none, MATH_EXEC_READ_TIMEOUT_WORD);
    xPrdNextState(frame, "WaitForTargetRead");
}
void immedTargetRead(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    MathExecVars& v = vars(self);
    keepGrant(self, s);
    // The read named the target as its one slot, and lists count from 1, so entry 1 is the
    // target's waveform.
    v.targetWfm = static_cast<WfmFacade*>(xWordToPointer(v.readGrantData.slotData[1]));
    mathmeas_Acq_Term_Execution(v.targetWfm, v.envMgr, v.executionStack, v.termCodeBlocks, v.rtlDataCopy,
                                v.persistentTemps);
    signalReadDones(self);
    if (v.readMode == 2)
        sendUnregisterReadAllBuffers(self->self, SDL_NULL, &xLocals<ImmedStopLocals>(frame).programSources);
    xReturn(frame);
}

// The one execution has been done, so a further start is acknowledged and begins no read.
void immedInfoStartExecution(xPrsNode* self, xSignalNode) { toNetMgr(self, sig::startAck); }
void immedFirstGrant(xPrsNode* self, xSignalNode s)
{
    keepGrant(self, s);
    // Finishing here would end the request unmeasured, and the termination would
    // publish the unwritten target as its result. The newer transaction's
    // setTransactionId and startExecution reach this executor too and read again.
    if (immedGrantOfNewerTransaction(vars(self))) {
        signalReadDones(self);
        return;
    }
    sourcesOfGrant(self);
    initExecution(self);
    xCallVirtual(self, "processData");
    immedFinish(self);
    xNextState(self, "WaitForInfo");
}
// Runs the initialisation with no sources and reports the time-out to the environment. The request
// still ends with executorFinished.
void immedTimeout(xPrsNode* self, xSignalNode)
{
    MathExecVars& v = vars(self);
    v.sourceCount = 0;
    v.sourceSlotIds = v.sourceSlots.slotIds.cells.data();
    v.sourceWfms = v.readGrantData.slotData.cells.data();
    initExecution(self);
    mathmeas_TimeoutOfImmedOrSnap(v.envMgr);
    // The net manager may kill the executor after executorFinished, so a read under way is
    // cancelled first and the end is reported from immedReadCancelled.
    if (v.readOutstanding) {
        sendCancelSetRead(self->self, SDL_NULL, &v.readReqId, &v.sourceSlots);
        xNextState(self, "waitForImmedCancel");
        return;
    }
    immedFinish(self);
    xNextState(self, "WaitForInfo");
}
// Unlike resume, this does not ask allowedToRun, so an immediate executor is not paused by a start
// in this state.
void immedFirstStartExecution(xPrsNode* self, xSignalNode)
{
    MathExecVars& v = vars(self);
    v.requestedTimestamp = TimestampStructType{0, v.transactionId};
    sendUpdateTimestamp(self->self, SDL_NULL, v.targetSlot, &v.requestedTimestamp);
    nextReadCycleSetUp(self);
    toNetMgr(self, sig::startAck);
}
void immedReadCancelled(xPrsNode* self, xSignalNode)
{
    vars(self).readOutstanding = 0;
    immedFinish(self);
    xNextState(self, "WaitForInfo");
}
// A grant that crossed the cancel: kept, not executed (the cancel gives it back).
void immedCrossedGrant(xPrsNode* self, xSignalNode s) { keepGrant(self, s); }

// ---- mathStaticExecutor: one execution per startExecution ----

void staticNextReadCycleSetUp(xPrsNode* self, xPrdNode*, xSignalNode)
{
    MathExecVars& v = vars(self);
    // A program without sources has no grant to wait for. The signal to itself takes the grant's
    // place, so both cases go on from the same state. timerControlled is not looked at here.
    if (v.sourceSlots.numberOfSlots == 0) {
        toSelf(self, sig::executeWithoutRead);
        return;
    }
    sendRead(self->self, SDL_NULL, &v.readReqId, &v.sourceSlots, &v.requestedTimestamp, MATH_EXEC_READ_TIMEOUT_WORD);
    v.readOutstanding = 1;
}
void staticProcessMathData(xPrsNode* self, xPrdNode*, xSignalNode)
{
    MathExecVars& v = vars(self);
    // The target is stamped with the executor's own transaction and a fixed counter of 1, whatever
    // the sources carry. In transaction 9, repeated executions all write {1, 9}.
    v.targetTimestamp = TimestampStructType{1, v.transactionId};
    sourcesOfGrant(self);
    xCallProcedure(self, &setupTargetAndExecuteProc);
}
void staticProcessData(xPrsNode* self, xSignalNode) { xCallVirtual(self, "processData"); }
void staticStartExecution(xPrsNode* self, xSignalNode)
{
    nextReadCycleSetUp(self);
    toNetMgr(self, sig::startAck);
}
// The initialisation code ran on the first grant, so later grants go straight to the execution.
void staticInfoGrant(xPrsNode* self, xSignalNode s)
{
    keepGrant(self, s);
    xCallVirtual(self, "processData");
}
void staticFirstGrant(xPrsNode* self, xSignalNode s)
{
    keepGrant(self, s);
    sourcesOfGrant(self);
    initExecution(self);
    xCallVirtual(self, "processData");
    xNextState(self, "WaitForInfo");
}
void staticFirstWithoutRead(xPrsNode* self, xSignalNode)
{
    MathExecVars& v = vars(self);
    v.sourceCount = 0;
    v.sourceSlotIds = v.sourceSlots.slotIds.cells.data();
    v.sourceWfms = v.readGrantData.slotData.cells.data();
    initExecution(self);
    xCallVirtual(self, "processData");
    xNextState(self, "WaitForInfo");
}

// The variants reuse the base type's procedure names. xCallVirtual selects by name, so inherited
// handlers such as pauseEnvironment reach these versions when they run in a variant.
xProcedureType immedNextReadCycleSetUpProc("nextReadCycleSetUp", 0, immedNextReadCycleSetUp);
xProcedureType immedProcessMathDataProc("processMathData", 0, immedProcessMathData);
xProcedureType immedStopSlotUseProc("stopSlotUse", sizeof(ImmedStopLocals), immedStopSlotUse);
xProcedureType staticNextReadCycleSetUpProc("nextReadCycleSetUp", 0, staticNextReadCycleSetUp);
xProcedureType staticProcessMathDataProc("processMathData", 0, staticProcessMathData);

}  // namespace

xProcessType mathExecutorType("mathExecutor", &readWriteExecutorType, sizeof(MathExecVars));
xProcessType mathImmediateExecutorType("mathImmediateExecutor", &mathExecutorType, sizeof(MathExecVars));
xProcessType mathStaticExecutorType("mathStaticExecutor", &mathExecutorType, sizeof(MathExecVars));
const xInstanceSet aMathExecutorSet("aMathExecutor", &mathExecutorType);
const xInstanceSet aMathImmedExecutorSet("aMathImmedExecutor", &mathImmediateExecutorType);
const xInstanceSet aMathStaticExecutorSet("aMathStaticExecutor", &mathStaticExecutorType);

namespace {

// Wires up the types during static initialisation, so it must stay below the procedure and type
// objects it uses.
const bool declared = [] {
    mathExecutorType.start(start)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("setUpSteadyState", &setUpSteadyStateProc)
        .virtualProcedure("stopProc", &stopProcProc)
        .virtualProcedure("stopSlotUse", &stopSlotUseProc)
        .virtualProcedure("nextReadCycleSetUp", &nextReadCycleSetUpProc)
        .virtualProcedure("processData", &processDataProc)
        .virtualProcedure("processMathData", &processMathDataProc)
        .virtualProcedure("processTransaction", &processTransactionProc)
        .virtualProcedure("timedOperations", &timedOperationsProc);
    mathExecutorType.state("WaitForInfo")
        .input(sig::setMathEnvironment, infoEnvironment)
        .input(sig::MathMeasDoTimedOps, infoTimedOps)
        .input(sig::setTransactionId, infoTransactionId)
        .input(sig::startExecution, infoStartExecution)
        .input(sig::awaitFirstRead, infoAwaitFirstRead);
    mathExecutorType.state("WaitForFirstRead")
        .input(sig::ReadGrant, firstGrant)
        .input(sig::setMathEnvironment, firstEnvironment)
        .input(sig::setTransactionId, firstTransactionId)
        .input(sig::startExecution, firstStartExecution)
        .input(sig::die, firstDie)
        .input(sig::updateSettings, firstViolation)
        .input(sig::MathMeasDoTimedOps, firstViolation)
        .input(sig::execTimerTick, firstViolation)
        .discardOthers();

    // Settings, ticks and stop requests are saved until the program is there, because their
    // handlers need its data or its slot. setMathTarget ends the wait.
    initializationProc.state("waitForTargetSignal")
        .input(sig::setTransactionId, initTransactionId)
        .input(sig::setMathEnvironment, initEnvironment)
        .input(sig::setMathTarget, initTarget)
        .input(sig::startExecution, initStartExecution)
        .save(sig::die)
        .save(sig::executorDie)
        .save(sig::updateSettings)
        .save(sig::execTimerTick);
    initializeTargetProc.state("waitForSlotCreation")
        .input(sig::SlotCreated, slotCreated)
        .input(sig::startExecution, creationStart)
        .input(sig::setTransactionId, creationTransactionId)
        .save(sig::setMathTarget)
        .save(sig::setMathEnvironment)
        .save(sig::execTimerTick);
    setupTargetAndExecuteProc.state("waitForWriteGrant")
        .input(sig::WriteGrant, writeGranted)
        .input(sig::executorDie, writeExecutorDie)
        .input(sig::die, writeDie)
        .input(sig::setMathEnvironment, writeEnvironment)
        .input(sig::setTransactionId, writeTransactionId)
        .input(sig::execTimerTick, busyTick)
        .input(sig::MathMeasDoTimedOps, dropSignal)
        .input(sig::startExecution, writeStartExecution)
        .save(sig::setMathTarget)
        .save(sig::updateSettings);
    // The executor is about to stop, so in these two states a tick is neither answered nor saved.
    // The other signals are kept for the state that takes over.
    for (const char* name : {"dieWaitForWriteCancelled", "stopWaitForWriteCancelled"})
        setupTargetAndExecuteProc.state(name)
            .input(sig::WriteCancelled, writeCancelled)
            .save(sig::setMathTarget)
            .save(sig::setMathEnvironment)
            .save(sig::setTransactionId)
            .save(sig::startExecution)
            .save(sig::updateSettings);
    // Here the executor goes on afterwards: ticks are acknowledged as during the write, and a stop
    // request is saved until the write has been given back.
    for (const char* name : {"envWaitForWriteCancelled", "idWaitForWriteCancelled"})
        setupTargetAndExecuteProc.state(name)
            .input(sig::WriteCancelled, writeCancelled)
            .input(sig::execTimerTick, busyTick)
            .save(sig::setMathTarget)
            .save(sig::setMathEnvironment)
            .save(sig::setTransactionId)
            .save(sig::startExecution)
            .save(sig::die)
            .save(sig::executorDie)
            .save(sig::updateSettings);
    processTransactionProc.state("waitForCancel")
        .input(sig::SetReadCancelled, setReadCancelled)
        .input(sig::ReadGrant, crossedGrant)
        .saveOthers();
    pauseTheExecutorProc.state("Pause")
        .input(sig::setMathTarget, pauseTarget)
        .input(sig::setMathEnvironment, pauseEnvironment)
        .input(sig::setTransactionId, pauseTransactionId)
        .input(sig::startExecution, pauseStart)
        .input(sig::die, pauseEnds)
        .input(sig::executorDie, pauseEnds)
        .input(sig::updateSettings, pauseChanges)
        .save(sig::MathMeasDoTimedOps)
        .save(sig::execTimerTick);
    stopProcProc.state("WaitForDeadSlots")
        .input(sig::SlotsKilled, stopSlotsKilled)
        .input(sig::setTransactionId, stopTransactionId);
    timedOperationsProc.state("WaitForRead")
        .input(sig::ReadGrant, timedGrant)
        .input(sig::die, timedDie)
        .input(sig::updateSettings, timedChanges)
        .input(sig::startExecution, timedStartExecution)
        .input(sig::setTransactionId, timedTransactionId)
        .input(sig::setMathEnvironment, timedEnvironment)
        .input(sig::MathMeasDoTimedOps, dropSignal)
        .input(sig::execTimerTick, busyTick)
        .discardOthers();
    unregisterFromTimerProc.state("waitForUnregisterAck").input(sig::execTimerUnregistered, unregisterAck).saveOthers();
    // Only the marker, ticks and timed requests are consumed here. Everything else is saved, so
    // settings or a stop request that arrive during the flush are not lost.
    unregisterFromTimerProc.state("flushingTheToilet")
        .input(sig::timerFlushMarker, flushDone)
        .input(sig::MathMeasDoTimedOps, flushDrop)
        .input(sig::execTimerTick, flushTick)
        .saveOthers();

    mathImmediateExecutorType.virtualProcedure("nextReadCycleSetUp", &immedNextReadCycleSetUpProc)
        .virtualProcedure("processMathData", &immedProcessMathDataProc)
        .virtualProcedure("stopSlotUse", &immedStopSlotUseProc);
    // A variant's states list just the inputs that differ from mathExecutorType; the others are
    // inherited.
    mathImmediateExecutorType.state("WaitForInfo").input(sig::startExecution, immedInfoStartExecution);
    mathImmediateExecutorType.state("WaitForFirstRead")
        .input(sig::ReadGrant, immedFirstGrant)
        .input(sig::immedReadTimeout, immedTimeout)
        .input(sig::startExecution, immedFirstStartExecution);
    mathImmediateExecutorType.state("waitForImmedCancel")
        .input(sig::SetReadCancelled, immedReadCancelled)
        .input(sig::ReadGrant, immedCrossedGrant)
        .saveOthers();
    immedStopSlotUseProc.state("WaitForTargetRead").input(sig::ReadGrant, immedTargetRead).saveOthers();

    mathStaticExecutorType.virtualProcedure("nextReadCycleSetUp", &staticNextReadCycleSetUpProc)
        .virtualProcedure("processMathData", &staticProcessMathDataProc);
    mathStaticExecutorType.state("WaitForInfo")
        .input(sig::executeWithoutRead, staticProcessData)
        .input(sig::startExecution, staticStartExecution)
        .input(sig::ReadGrant, staticInfoGrant);
    mathStaticExecutorType.state("WaitForFirstRead")
        .input(sig::ReadGrant, staticFirstGrant)
        .input(sig::executeWithoutRead, staticFirstWithoutRead)
        .input(sig::startExecution, staticStartExecution);

    // The three sets get the same two gates, whose names are the ones throughGate is called with:
    // M1 leads to the net manager and T1 to the execution timer.
    for (const xInstanceSet* set : {&aMathExecutorSet, &aMathImmedExecutorSet, &aMathStaticExecutorSet}) {
        xConnect(set, "M1", &aMathNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
        xConnect(set, "T1", &executionTimerSet, {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    }
    return true;
}();

}  // namespace
