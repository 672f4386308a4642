#include "executors/acquisition/acq_roll_executor.h"

#include "acquisition/acq_engine.h"
#include "acquisition/acq_roll.h"
#include "acquisition/horiz_selector.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/cpp_net_mgr.h"
#include "mathmeas/runtime/executor_interruption.h"

namespace {

constexpr int32_t kAcqStateId = 0x200000;
constexpr int32_t kAcqTypeId = 0x200001;

AcqRollExecutorVars& rollVars(xPrsNode* self) { return xVars<AcqRollExecutorVars>(self); }

void sendSelf(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, self->self);
}

void readChanges(xSignalNode s, RtlDataIdChangedType* changes)
{
    SignalParamReader reader(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    *changes = RtlDataIdChangedType{};
    reader.get(changes);
}

// ---- The copy task and the write time-out ----
void startBregsTimer() { copyBregsDataStart(); }
void cancelBregsTimer() { turnOffCopyBregsDataFlag(); }

void startRollCancelWriteTimer(xPrsNode* self)
{
    AcqRollExecutorVars& v = rollVars(self);
    if (v.cancelWriteTimerActive)
        return;
    xResetTimer(self, sig::rollCancelWriteTimer);
    xSetTimer(self, sig::rollCancelWriteTimer, v.cancelWriteDelay);
    v.cancelWriteTimerActive = true;
}

void stopRollCancelWriteTimer(xPrsNode* self)
{
    AcqRollExecutorVars& v = rollVars(self);
    if (!v.cancelWriteTimerActive)
        return;
    xResetTimer(self, sig::rollCancelWriteTimer);
    v.cancelWriteTimerActive = false;
}

// The roll hardware prepared and started from an empty record.
void startRoll()
{
    loadRollInfoStruct();
    startAcqEnable();
    if (isUsingFifo() == 1)
        startBregsTimer();
}

// ---- The slots ----
void updateSlotsWithChanges(xPrsNode* self)
{
    AcqExecutorVars& v = acqVars(self);
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        if (activeChannelList[ch] == ACQ_CHANNEL_ON)
            sendUpdateTimestamp(self->self, SDL_NULL, acqChannelSlotId(ch), &v.execTimestamp);
}

void coordinateSlots(xPrsNode* self)
{
    AcqExecutorVars& v = acqVars(self);
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        const bool mappedOn = v.mappedChannels[ch] == ACQ_CHANNEL_ON;
        const bool activeOn = activeChannelList[ch] == ACQ_CHANNEL_ON;
        if (mappedOn && !activeOn) {
            acqSlotCreation(self, ch);
            activeChannelList[ch] = mainTimeBase.chanState[ch];
            chanAttributeList[ch] = 0;
        }
        if (mappedOn || activeOn)
            sendUpdateTimestamp(self->self, SDL_NULL, acqChannelSlotId(ch), &v.execTimestamp);
    }
}

// ---- processChanges ----
void processChangesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    ExecProcessChangesParams& p = xLocals<ExecProcessChangesParams>(frame);
    // The hardware stops at once: a roll has nothing in flight to wait for.
    if (!acqAsyncChangesOnly()) {
        cancelBregsTimer();
        stopAcqNow();
    }
    acqProcessChanges();
    v.appliedTransactionId = getAcqTransactionId();
    p.stamp->transactionId = v.appliedTransactionId;
    for (int32_t k = 0; k < p.changes.changeCount; ++k) {
        const int32_t id = p.changes.dataId[static_cast<size_t>(k)];
        if (id == kAcqTypeId || id == kAcqStateId) {
            xCallVirtual(self, "getMappedChannelList");
            acqUpdateActiveChannelsList(self);
            v.channelReconcilePending = false;
        } else {
            v.channelReconcilePending = true;
        }
    }
    if (v.paused)
        coordinateSlots(self);
    else
        updateSlotsWithChanges(self);
    v.firstChangeSet = false;
}

void setUpSteadyStateStart(xPrsNode*, xPrdNode*, xSignalNode)
{
    if (!acqAsyncChangesOnly())
        startRoll();
}

// ---- processInput: one portion ----
struct PortionLocals {
    int32_t outstanding;
    bool pointsMet;   // a point-available signal came while the grants were awaited
};

void processInputStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    v.execTimestamp.acquisitionCounter = nextTimeOfCreation();
    v.execTimestamp.transactionId = v.appliedTransactionId;
    PortionLocals& l = xLocals<PortionLocals>(frame);
    l.outstanding = acqRequestWriteGrants(self);
    l.pointsMet = false;
    updateRollInfoForAllChannels();
    if (l.outstanding == 0) {
        setCopiedToSlot();
        return;
    }
    startRollCancelWriteTimer(self);
    xPrdNextState(frame, "waitForWriteGrantRoll");
}

void portionGrant(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    AcqExecutorVars& v = acqVars(self);
    PortionLocals& l = xLocals<PortionLocals>(frame);
    stopRollCancelWriteTimer(self);
    auto* waveform = static_cast<WfmFacade*>(xWordToPointer(static_cast<uint32_t>(xGetWord(s, 5))));
    const int32_t slotId = xGetWord(s, 6);
    const int32_t channel = acqChannelOfSlot(slotId);
    if (channel < 0) {
        acqExecutorAssert();
        return;
    }
    --l.outstanding;
    AcqSlotWriteParams w{waveform, slotId};
    xCallVirtual(self, "writeSlotData", &w, sizeof w);
    sendWriteDone(self->self, SDL_NULL, slotId);
    v.writeRequested[channel] = 0;
    if (l.outstanding <= 0) {
        setCopiedToSlot();
        // Off the FIFO path the handler has already acknowledged the points of a signal
        // met in the wait: nothing announces them again, so the next portion is asked
        // for here.
        if (l.pointsMet)
            sendSelf(self, sig::PtAvail);
        xReturn(frame);
        return;
    }
    startRollCancelWriteTimer(self);
}

// A reader kept a slot too long: the roll stops without a stop reason.
void portionTimeout(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqRollExecutorVars& v = rollVars(self);
    stopRollCancelWriteTimer(self);
    xCallVirtual(self, "acqCancelWriteRequests");
    rollShutDownAcqHw();
    v.stoppedByExecutor = true;
    v.whyStop = 0;
    setCopiedToSlot();
    xReturn(frame);
}

// Not taken now: its points come with the next portion, which the last grant asks for.
void portionDropPtAvail(xPrsNode*, xPrdNode* frame, xSignalNode) { xLocals<PortionLocals>(frame).pointsMet = true; }

void shutDownForDie(xPrsNode* self, xPrdNode* frame)
{
    AcqRollExecutorVars& v = rollVars(self);
    rollShutDownAcqHw();
    v.whyStop = 0;
    v.stoppedByExecutor = true;
    sendSelf(self, sig::die);
    xReturn(frame);
}

void portionDie(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    stopRollCancelWriteTimer(self);
    shutDownForDie(self, frame);
}

// ---- handleAcqPause: Pausing ----
void handleAcqPauseStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqRollExecutorVars& v = rollVars(self);
    v.whyStop = 0;
    // A pause is a stop to report, whatever an earlier write time-out left set.
    v.stoppedByExecutor = false;
    rollHandleAcqPauseRequest();
    xPrdNextState(frame, "Pausing");
}

void pausingShutDown(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

void pausingPtAvail(xPrsNode* self, xPrdNode*, xSignalNode)
{
    if (rollAcqHwOff)
        return;
    xCallVirtual(self, "processInput");
    rollVars(self).whyStop = rollAcqShutDownIfWfmFilled();
}

void pausingAcqPause(xPrsNode*, xPrdNode*, xSignalNode) { rollAcqShutDownNow(); }

void pausingUpdateSettings(xPrsNode* self, xPrdNode*, xSignalNode s)
{
    AcqExecutorVars& v = acqVars(self);
    readChanges(s, &v.changedIds);
    ExecProcessChangesParams p{v.changedIds, &v.execTimestamp};
    xCallVirtual(self, "processChanges", &p, sizeof p);
    xCallVirtual(self, "setUpSteadyState");
    xSignalNode out = xNewSignal(sig::updated, 0);
    xOutput(self, &out, xFindReceiver(sig::updated, self, "M1"));
}

void pausingAcqRun(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xCallVirtual(self, "handleAcqRun");
    sendSelf(self, sig::acqRun);
    xReturn(frame);
}

void pausingDie(xPrsNode* self, xPrdNode* frame, xSignalNode) { shutDownForDie(self, frame); }

// ---- The other redefined procedures ----
void handleAcqRunStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    startRoll();
    upMapAcqRunning();
    rollVars(self).whyStop = 0;
    // A single sequence pauses itself at once and fills the record in Pausing.
    sendAcqPauseIfSingleSeq();
}

void handleHwShutDownStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    AcqRollExecutorVars& v = rollVars(self);
    if (!v.stoppedByExecutor) {
        upMapWhyStop(v.whyStop);   // before the completion that releases *OPC?
        issueAcqOPC();
    }
    cancelBregsTimer();
    v.stoppedByExecutor = false;
}

void stopSlotUseStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    xCallVirtual(self, "stopAcqHw");
    cancelBregsTimer();
    turnOffCopyBregsTaskRunning();
    acqVars(self).channelReconcilePending = true;
    xCallVirtual(self, "unRegisterTimers");
    acqUpmapWfmMgr_newTransactionCountToRTL();
}

void writeSlotWaveformDataStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    const AcqChannelWriteParams& p = xLocals<AcqChannelWriteParams>(frame);
    moveAcqToSlotRoll(p.channel, p.waveform);
}

void emptyStart(xPrsNode*, xPrdNode*, xSignalNode) {}

xProcedureType nextCycleSetUpProc("nextCycleSetUp", 0, emptyStart);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), processChangesStart);
xProcedureType processInputProc("processInput", sizeof(PortionLocals), processInputStart);
xProcedureType setUpSteadyStateProc("setUpSteadyState", 0, setUpSteadyStateStart);
xProcedureType stopSlotUseProc("stopSlotUse", 0, stopSlotUseStart);
xProcedureType handleAcqRunProc("handleAcqRun", 0, handleAcqRunStart);
xProcedureType handleHwShutDownProc("handleHwShutDown", 0, handleHwShutDownStart);
xProcedureType processPreviewProc("processPreview", 0, emptyStart);
xProcedureType handleAcqPauseProc("handleAcqPause", 0, handleAcqPauseStart);
xProcedureType writeSlotWaveformDataProc("writeSlotWaveformData", sizeof(AcqChannelWriteParams),
                                         writeSlotWaveformDataStart);

// ---- Transitions ----
void rollExecutorStart(xPrsNode* self, xSignalNode)
{
    acqExecutorSetDefaults(self);
    AcqRollExecutorVars& v = rollVars(self);
    v.stoppedByExecutor = false;
    v.cancelWriteTimerActive = false;
    v.cancelWriteDelay = ROLL_CANCEL_WRITE_DELAY;
    v.whyStop = 0;
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

void onPtAvail(xPrsNode* self, xSignalNode) { xCallVirtual(self, "processInput"); }

// Outside Pausing no shutdown of the roll's is in flight: one met here was sent by a
// pause that a run ended before the shutdown came (or by the engine of the executor
// before), and kept it would end the next pause at once.
void dropStaleShutDown(xPrsNode*, xSignalNode) {}

}  // namespace

xProcessType acqRollExecutorType("acqRollExecutor", &acqExecutorType, sizeof(AcqRollExecutorVars));
const xInstanceSet aAcqRollExecutorSet("aAcqRollExecutor", &acqRollExecutorType);

namespace {

const bool declared = [] {
    acqRollExecutorType.start(rollExecutorStart)
        .virtualProcedure("nextCycleSetUp", &nextCycleSetUpProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("processInput", &processInputProc)
        .virtualProcedure("setUpSteadyState", &setUpSteadyStateProc)
        .virtualProcedure("stopSlotUse", &stopSlotUseProc)
        .virtualProcedure("handleAcqRun", &handleAcqRunProc)
        .virtualProcedure("handleHwShutDown", &handleHwShutDownProc)
        .virtualProcedure("processPreview", &processPreviewProc)
        .virtualProcedure("handleAcqPause", &handleAcqPauseProc)
        .virtualProcedure("writeSlotWaveformData", &writeSlotWaveformDataProc);
    acqRollExecutorType.state("WaitForInfo")
        .input(sig::PtAvail, onPtAvail)
        .input(sig::acqHwShutDown, dropStaleShutDown);

    processInputProc.state("waitForWriteGrantRoll")
        .input(sig::WriteGrant, portionGrant)
        .input(sig::rollCancelWriteTimer, portionTimeout)
        .input(sig::PtAvail, portionDropPtAvail)
        .input(sig::die, portionDie)
        .saveOthers();
    handleAcqPauseProc.state("Pausing")
        .input(sig::acqHwShutDown, pausingShutDown)
        .input(sig::PtAvail, pausingPtAvail)
        .input(sig::acqPause, pausingAcqPause)
        .input(sig::updateSettings, pausingUpdateSettings)
        .input(sig::acqRun, pausingAcqRun)
        .input(sig::die, pausingDie)
        .saveOthers();

    xConnect(&aAcqRollExecutorSet, "M1", &aAcqNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aAcqRollExecutorSet, "T1", &executionTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

}  // namespace
