/*
 * Runs the acquisition executor as a state machine whose steps are virtual procedures laid over
 * the base executor. A settings batch goes through processChanges, which stops the engine where
 * needed, applies the changes, adjusts the channel slots and starts the next cycle. A finished
 * acquisition goes through processInput, which obtains write grants from the slots, copies headers
 * and samples and decides whether to go on. WaitForInfo and Paused are the resting states. The
 * procedures share AcqExecutorVars: its time stamp, granted channels and request flags link one
 * step to the next.
 */
#include "executors/acquisition/acq_executor_process.h"

#include "acquisition/horiz_selector.h"
#include "acquisition/move_acq.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "acquisition/frame_checks.h"
#include "acquisition/sys_time.h"
#include "digitizer/zvh_state.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/cpp_net_mgr.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "waveform/wfm_access.h"

namespace {

// Ids of the acquisition block the executor reacts to.
constexpr int32_t kAcqStateId = 0x200000;
constexpr int32_t kAcqTypeId = 0x200001;
constexpr int32_t kResetAllId = 0x200009;
constexpr int32_t kFrameCountId = 0x250003;

void sendSelf(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, self->self);
}

// Sends a signal to the process connected at the gate. word is ignored unless withWord is true,
// which makes the signal 4 bytes longer.
void sendThrough(xPrsNode* self, int32_t id, const char* gate, int32_t word = 0, bool withWord = false)
{
    xSignalNode out = xNewSignal(id, withWord ? 4 : 0);
    if (withWord)
        xPutWord(out, 5, word);
    xOutput(self, &out, xFindReceiver(id, self, gate));
}

void sendUpdated(xPrsNode* self) { sendThrough(self, sig::updated, "M1"); }

// Packs a batch into a new signal, so that grantWaitUpdate can queue an interrupted batch again.
xSignalNode updateSettingsRecord(const RtlDataIdChangedType& changes)
{
    xSignalNode out = xNewSignal(sig::updateSettings, RtlDataIdChangedType::kBytes);
    SignalParamWriter w(xParams(out), RtlDataIdChangedType::kBytes);
    w.put(changes);
    return out;
}

// Clears the target before reading, so nothing of an earlier batch is left where the signal brings
// no data.
void readChanges(xSignalNode s, RtlDataIdChangedType* changes)
{
    SignalParamReader reader(xParams(s), xSignalSize(s) - SDT_HEADER_BYTES);
    *changes = RtlDataIdChangedType{};
    reader.get(changes);
}

// The waveform of a WriteGrant: the slot keeps the handle as long as the buffer.
WfmFacade* grantedWaveform(xSignalNode s)
{
    // The handle travels as one 32-bit word and is turned back into a pointer here.
    return static_cast<WfmFacade*>(xWordToPointer(static_cast<uint32_t>(xGetWord(s, 5))));
}

void callVirtual(xPrsNode* self, const char* name) { xCallVirtual(self, name); }
void callWithChannel(xPrsNode* self, const char* name, int32_t channel, WfmFacade* waveform)
{
    AcqChannelWriteParams p{channel, waveform};
    xCallVirtual(self, name, &p, sizeof p);
}

// ---- initialization ----
void initializationStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    // Starts with all channels off and without slots, then steers into the first state by signals
    // to itself, which are handled once the set-up is over.
    AcqExecutorVars& v = acqVars(self);
    v.ownPid = self->self;
    initAcqExecPid(&v.ownPid);
    v.previewTimerActive = false;
    v.heldGrantCount = 0;
    v.createSlotOptions = CreateSlotOptionsType(1, 0, 1, 0);
    v.appliedTransactionId = getAcqTransactionId();
    v.execTimestamp.transactionId = v.appliedTransactionId;
    v.execTimestamp.acquisitionCounter = currTimeOfCreation();
    dmuxTimeSync();
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        activeChannelList[ch] = ACQ_CHANNEL_OFF;
        v.slotCreated[ch] = 0;
        v.mappedChannels[ch] = 0;
        v.writeRequested[ch] = 0;
    }
    callVirtual(self, "registerTimers");
    v.acqContinues = getMappedAcquireRunState();
    // With the engine's run state already on, either the run is reported or acqPause takes it down
    // by the same path as a later stop.
    if (getAcqRunState()) {
        if (v.acqContinues)
            upMapAcqRunningForInit();
        else
            sendSelf(self, sig::acqPause);
    } else {
        // The order counts: wakeUpStopped leads to Paused, and acqRun then starts the engine from
        // there. The other way round, the run would be taken first and the executor would end up
        // paused.
        sendSelf(self, sig::wakeUpStopped);
        upMapWhyStop(1);
        if (v.acqContinues)
            sendSelf(self, sig::acqRun);
    }
}

// ---- processChanges ----
// Channel update of step 7: only additions while the record length is free, so a
// channel switched off keeps its slot until the next input reconciles.
bool channelUpdate(xPrsNode* self)
{
    AcqExecutorVars& v = acqVars(self);
    if (mainTimeBase.rlRestricted == 0) {
        // processInput reads this flag and does the full reconcile before it asks for grants.
        v.channelReconcilePending = true;
        return acqTurnOnChannels(self);
    }
    v.channelReconcilePending = false;
    return acqUpdateActiveChannelsList(self);
}

// Applies one batch: held grants go back, a running engine is stopped, the changes are applied,
// the slots follow, and then a new cycle, a preview or a mere time-stamp update is set going.
void processChangesStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    ExecProcessChangesParams& p = xLocals<ExecProcessChangesParams>(frame);
    // Grants held for a blocking acquisition go back first, so the next input asks for new ones
    // under this batch's stamp.
    callVirtual(self, "releaseWriteGrants");
    const bool asyncOnly = acqAsyncChangesOnly() != 0;
    // In Paused there is no run to stop. The preview timer is left alone there too, so a stream of
    // batches cannot keep pushing the preview back. An async-only batch leaves a running engine
    // running.
    if (!v.paused) {
        callVirtual(self, "cancelPreviewTimer");
        if (!asyncOnly)
            callVirtual(self, "stopAcqHw");
    }
    // The net manager hands on one batch at a time and waits for this pass: its
    // list holds this batch's id now.
    v.appliedTransactionId = getAcqTransactionId();
    // onPausedUpdateSettings passes the address of v.execTimestamp, so slots stamped further down
    // carry this batch's id.
    p.stamp->transactionId = v.appliedTransactionId;
    // Compared again after the changes: 4 before and 5 after makes restart true for an async-only
    // batch on a running engine.
    const int32_t rasterSetups = zvhSetupCount();
    acqProcessChanges();
    // The fast raster's set-up kills its rasters. Changes applied on the run that
    // set it up again (the trigger position queues the engine) would leave them
    // killed, and a display transfer under way waiting for ever: the run starts
    // again as after any other change.
    const bool restart = !asyncOnly || (!v.paused && zvhSetupCount() != rasterSetups);
    // Forced to 1 by the reset case, so a stopped instrument previews after a reset even if no
    // header change was flagged.
    int32_t anyHeader = getAnyHeaderChange();
    bool ping = false;
    // A batch may name several of these ids. The |= calls its function each time, where a
    // short-circuit || would skip the later updates once ping is true.
    for (int32_t k = 0; k < p.changes.changeCount; ++k) {
        switch (p.changes.dataId[static_cast<size_t>(k)]) {
        case kAcqStateId:
            callVirtual(self, "getMappedChannelList");
            ping |= channelUpdate(self);
            break;
        case kAcqTypeId:
            // At the first batch the mapped list may still hold the zeros of initialization, so it
            // is fetched and fully reconciled, whatever rlRestricted says.
            if (v.firstChangeSet) {
                callVirtual(self, "getMappedChannelList");
                ping |= acqUpdateActiveChannelsList(self);
                v.channelReconcilePending = false;
            } else {
                ping |= channelUpdate(self);
            }
            break;
        case kResetAllId:
            callVirtual(self, "getMappedChannelList");
            ping |= acqUpdateActiveChannelsList(self);
            anyHeader = 1;
            v.channelReconcilePending = false;
            break;
        case kFrameCountId:
            ping |= channelUpdate(self);
            break;
        default:
            break;
        }
    }
    // While stopped, no acquisition will bring the change into the slots: a changed header gets a
    // preview, otherwise the slots just take the new transaction id.
    if (!getTimebaseRunStopState()) {
        if (anyHeader > 0) {
            AcqTicksParams t{v.previewDelayStopped};
            xCallVirtual(self, "startPreviewTimer", &t, sizeof t);
        } else {
            callVirtual(self, "updateSlotTimeStamp");
        }
    } else {
        if (restart) {
            acqSdtWaitForStability();
            callVirtual(self, "startNextCycle");
        }
        // While running, the preview is a fallback: processInput cancels the timer if an
        // acquisition is ready to be moved before the delay is over.
        AcqTicksParams t{v.previewDelayRunning};
        xCallVirtual(self, "startPreviewTimer", &t, sizeof t);
    }
    v.firstChangeSet = false;
    if (ping)
        acqUpmapWfmMgr_newTransactionCountToRTL();
}

}  // namespace

// ---- processInput ----
int32_t acqRequestWriteGrants(xPrsNode* self)
{
    AcqExecutorVars& v = acqVars(self);
    int32_t n = 0;
    v.headerChanged = false;
    SlotReqList list;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        if (activeChannelList[ch] != ACQ_CHANNEL_ON)
            continue;
        list.slotIds[static_cast<size_t>(n)] = acqChannelSlotId(ch);
        v.writeRequested[ch] = 1;
        ++n;
        if (getHeaderChangeFlag(ch) > 0)
            v.headerChanged = true;
    }
    if (n > 0) {
        list.numberOfSlots = n;
        sendWriteList(self->self, SDL_NULL, &list, &v.execTimestamp);
    }
    return n;
}

namespace {

int32_t requestWriteGrants(xPrsNode* self) { return acqRequestWriteGrants(self); }

// Moves a finished acquisition into the slots. It may end without writing: the engine is not done,
// the data cannot be moved yet, no channel is active, or the wait for grants was cut short.
void processInputStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    // Acknowledged first, so that the early return for a pending kill does not leave the input
    // unacknowledged.
    ackAcqInputAvail();
    const int32_t done = isAcqEngineDone();
    if (isAcqExecutorKillPending())
        return;
    bool written = false;
    if (done) {
        // Checked before grants are requested, so a 0 leaves the slots untouched.
        if (prepareToMove() == 0) {
            delayAcqProcess();
        } else {
            callVirtual(self, "cancelPreviewTimer");
            // The removals that channelUpdate put off are made up here, before the request, so no
            // grant is asked for a channel switched off since.
            if (v.channelReconcilePending) {
                acqUpdateActiveChannelsList(self);
                v.channelReconcilePending = false;
            }
            ++v.execTimestamp.acquisitionCounter;
            // Not the list's id: a batch fetched meanwhile but not yet applied would
            // stamp data of the settings before it, and a grant of that id cancelled
            // by the batch would leave the slot holding it, so that the batch's own
            // acquisitions wait for a reader as a repeat of the same transaction.
            v.execTimestamp.transactionId = v.appliedTransactionId;
            int32_t n = 0;
            bool granted = false;
            // Grants kept by isBlockingAcqComplete are used again: with 2 held, n is 2, no new
            // request goes out and the same waveforms are written once more.
            if (v.heldGrantCount > 0) {
                n = v.heldGrantCount;
                granted = true;
            } else {
                n = requestWriteGrants(self);
                if (n == 0) {
                    delayAcqProcess();
                } else {
                    int32_t result = 1;
                    // If die or updateSettings cuts the wait short, the requests are already
                    // cancelled when this returns, and nothing is written.
                    acqCallWaitForAllWriteGrants(self, n, &result);
                    granted = result == 0;
                }
            }
            if (granted) {
                // The written headers carry the creation time; the WriteList's stamp
                // was the count before it.
                v.execTimestamp.acquisitionCounter = nextTimeOfCreation();
                v.execTimestamp.transactionId = v.appliedTransactionId;
                for (int32_t k = n - 1; k >= 0; --k) {
                    AcqSlotWriteParams w{v.grantedWaveforms[k], acqChannelSlotId(v.grantedChannels[k])};
                    xCallVirtual(self, "writeSlotData", &w, sizeof w);
                }
                AcqCountParams c{n};
                xCallVirtual(self, "isBlockingAcqComplete", &c, sizeof c);
                written = true;
            }
        }
    }
    // The counter also moves on for an input that wrote nothing, and clearing headerChanged keeps
    // the report at the end from going out for it.
    if (!written) {
        ++v.execTimestamp.acquisitionCounter;
        v.headerChanged = false;
    }
    // The pause is queued instead of called, so this procedure ends before WaitForInfo handles the
    // stop. nextCycleSetUp reads acqContinues and starts no engine when it is false.
    v.acqContinues = continueAcquisition();
    if (!v.acqContinues)
        sendSelf(self, sig::acqPause);
    if (v.headerChanged) {
        acqUpmapWfmMgr_newTransactionCountToRTL();
        upMapAcqPreview(false);
    }
}

// ---- waitForAllWriteGrants ----
struct GrantWaitLocals {
    // params must stay first: the caller passes just an AcqGrantWaitParams, which fills the start
    // of the frame, and grantWaitStart sets received.
    AcqGrantWaitParams params;
    int32_t received;
};

// Stores 1, the failure, through the caller's pointer at once, so each early way out reports
// failure without further work. The last grant turns it into 0.
void grantWaitStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    GrantWaitLocals& l = xLocals<GrantWaitLocals>(frame);
    *l.params.result = 1;
    l.received = 0;
    xPrdNextState(frame, "waitForAllGrants");
}

// Records one grant per signal in the order of arrival. With count 2, the first makes received 1
// and the wait goes on; the second makes it 2, stores 0 in the result and returns.
void grantWaitGrant(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    AcqExecutorVars& v = acqVars(self);
    GrantWaitLocals& l = xLocals<GrantWaitLocals>(frame);
    WfmFacade* waveform = grantedWaveform(s);
    const int32_t channel = acqChannelOfSlot(xGetWord(s, 6));
    // A slot that belongs to no channel ends the wait with the result still 1; -1 must not be
    // stored as a channel, because it is used as an index later.
    if (channel < 0) {
        acqExecutorAssert();
        xReturn(frame);
        return;
    }
    v.grantedChannels[l.received] = channel;
    v.grantedWaveforms[l.received] = waveform;
    if (++l.received >= l.params.count) {
        *l.params.result = 0;
        xReturn(frame);
    }
}

// This wait has consumed the die signal, so it is sent again for the resting state to act on,
// after the outstanding requests have been taken back.
void grantWaitDie(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    callVirtual(self, "acqCancelWriteRequests");
    sendSelf(self, sig::die);
    xReturn(frame);
}

// The batch cannot be applied in the middle of a write. It is unpacked, the requests are
// cancelled, and it is queued again to be applied once the interrupted procedure has ended. Until
// then appliedTransactionId keeps the id of the settings in force.
void grantWaitUpdate(xPrsNode* self, xPrdNode* frame, xSignalNode s)
{
    AcqExecutorVars& v = acqVars(self);
    readChanges(s, &v.changedIds);
    callVirtual(self, "acqCancelWriteRequests");
    xSignalNode again = updateSettingsRecord(v.changedIds);
    xOutput(self, &again, self->self);
    xReturn(frame);
}

// ---- acqCancelWriteRequests ----
struct CancelLocals {
    // The next channel to look at, kept across the waits between cancellations.
    int32_t channel;
};

// The next channel with a request outstanding: cancel it and wait; none: return.
void cancelNext(xPrsNode* self, xPrdNode* frame)
{
    // One cancellation is outstanding at a time; its WriteCancelled calls this again for the next
    // channel.
    AcqExecutorVars& v = acqVars(self);
    CancelLocals& l = xLocals<CancelLocals>(frame);
    for (; l.channel < ACQ_CHANNELS; ++l.channel) {
        if (v.writeRequested[l.channel] != 1)
            continue;
        sendCancelWrite(self->self, SDL_NULL, acqChannelSlotId(l.channel));
        v.writeRequested[l.channel] = 0;
        // The return passes over the loop's own step, so it is made here: after cancelling channel
        // 1, the next call begins at 2.
        ++l.channel;
        xPrdNextState(frame, "waitForCancelation");
        return;
    }
    xReturn(frame);
}

void cancelStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xLocals<CancelLocals>(frame).channel = 0;
    cancelNext(self, frame);
}

void cancelDone(xPrsNode* self, xPrdNode* frame, xSignalNode) { cancelNext(self, frame); }

// A grant that crossed the cancellation: the slot takes it back with the cancel.
void cancelCrossingGrant(xPrsNode*, xPrdNode*, xSignalNode) {}

// ---- writing ----
void writeSlotDataStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // The header goes in before the samples. A slot id without a channel is reported and nothing
    // is written for it.
    const AcqSlotWriteParams& p = xLocals<AcqSlotWriteParams>(frame);
    const int32_t channel = acqChannelOfSlot(p.slotId);
    if (channel < 0) {
        acqExecutorAssert();
        return;
    }
    callWithChannel(self, "writeSlotHeaderInfo", channel, p.waveform);
    callWithChannel(self, "writeSlotWaveformData", channel, p.waveform);
}

// Puts the user view and scaling into the granted waveform, then stamps it and the channel's local
// header with the same id and counter, so the two agree. A missing local header is passed over.
void writeSlotHeaderInfoStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const AcqChannelWriteParams& p = xLocals<AcqChannelWriteParams>(frame);
    const TimestampStructType& stamp = acqVars(self).execTimestamp;
    currentChanWfmHdrPtr[p.channel] = p.waveform;
    moveUserViewToSlot(p.channel, p.waveform);
    moveScalingInfoToSlot(p.channel, p.waveform);
    WfmFacade* local = acqLocalWfmHeader[p.channel].header;
    for (WfmFacade* w : {local, p.waveform}) {
        if (!w)
            continue;
        wfmSetTransactionId(w, stamp.transactionId);
        wfmSetAcquisitionCounter(w, stamp.acquisitionCounter);
    }
}

void writeSlotWaveformDataStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    const AcqChannelWriteParams& p = xLocals<AcqChannelWriteParams>(frame);
    moveAcqToSlot(p.channel, p.waveform);
}

// Decides whether the grants go back now or stay for the next input. The count must be stored
// first, since releaseWriteGrants works from heldGrantCount.
void isBlockingAcqCompleteStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    acqVars(self).heldGrantCount = xLocals<AcqCountParams>(frame).count;
    if (!continueBlockingAcquisition())
        callVirtual(self, "releaseWriteGrants");
}

// Gives the grants back from the end: a count of 2 releases entries 1 and 0 and leaves 0. With
// none held it does nothing, so callers need not check first.
void releaseWriteGrantsStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    while (v.heldGrantCount > 0) {
        --v.heldGrantCount;
        const int32_t channel = v.grantedChannels[v.heldGrantCount];
        sendWriteDone(self->self, SDL_NULL, acqChannelSlotId(channel));
        v.writeRequested[channel] = 0;
    }
}

// ---- the hardware ----
void nextCycleSetUpStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    // The single gate before the engine: the next cycle starts while acqContinues is true.
    if (acqVars(self).acqContinues)
        callVirtual(self, "startAcqHw");
}

void startNextCycleStart(xPrsNode* self, xPrdNode*, xSignalNode) { callVirtual(self, "nextCycleSetUp"); }

void startAcqHwStart(xPrsNode*, xPrdNode*, xSignalNode) { startAcqEngine(); }

// Asks the engine to stop, then waits in wait4handshake until it is done. Callers such as
// processChanges count on the engine standing still when this returns.
void stopAcqHwStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    sdtAcqEngStopNow();
    xPrdNextState(frame, "wait4handshake");
}
// The stop is over when the engine has stopped: a report that no stop asked for
// (an older one) must not end the wait while the engine still runs, or the next
// start would find it running, be ignored, and nothing would start it again.
void stopAcqHwShutDown(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    if (acqEngineCheckIfDone() != 0)
        xReturn(frame);
}
// An input that arrives during the stop is acknowledged, but its data is not moved.
void stopAcqHwDropInput(xPrsNode*, xPrdNode*, xSignalNode) { ackAcqInputAvail(); }
// No stop waits for a report that comes while the executor waits for work.
void dropStaleShutDown(xPrsNode*, xSignalNode) {}

void handleAcqRunStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    // Set before nextCycleSetUp, which would otherwise start nothing.
    acqVars(self).acqContinues = true;
    callVirtual(self, "nextCycleSetUp");
    upMapAcqRunning();
}

void handleAcqPauseStart(xPrsNode* self, xPrdNode*, xSignalNode) { callVirtual(self, "stopAcqHw"); }

// acqContinues decides what is reported: it is false, giving 0, after continueAcquisition has said
// no, and may still be true, giving 1, when the pause came from elsewhere.
void handleHwShutDownStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    // The stop is reported first: the sequence's completion releases *OPC?, and a
    // controller asking next must find the acquisition stopped.
    upMapWhyStop(acqVars(self).acqContinues ? 1 : 0);
    issueAcqOPC();
}

// ---- the execution timer ----
void timedOperationsStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // The acknowledgement goes out after the handler, and also for an id that is neither the fast
    // nor the slow list.
    const int32_t listId = xLocals<ExecTimedOperationsParams>(frame).listId;
    if (listId == sig::EXEC_TIMER_FAST_LIST)
        acqFastTimerHandler();
    else if (listId == sig::EXEC_TIMER_SLOW_LIST)
        acqSlowTimerHandler(!acqVars(self).paused);
    executorSendTimerAck(self, listId);
}

// Registers for the slow list; the flag tells unRegisterTimers that there is something to undo.
void registerTimersStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    sendThrough(self, sig::execTimerRegister, "T1", sig::EXEC_TIMER_SLOW_LIST, true);
    acqVars(self).slowTimerRegistered = true;
}

// May be called twice, as stopSlotUse and dieProc both do it. The second call finds the flag clear
// and returns, instead of waiting for an acknowledgement it has not asked for.
void unRegisterTimersStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    if (!v.slowTimerRegistered)
        return;
    sendThrough(self, sig::execTimerUnregister, "T1", sig::EXEC_TIMER_SLOW_LIST, true);
    v.slowTimerRegistered = false;
    xPrdNextState(frame, "waitForUnregisterSlowAck");
}
void unRegisterTimersAck(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

// The engine goes first, so no further acquisition arises while the timers and held grants are
// given up.
void stopSlotUseStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    callVirtual(self, "stopAcqHw");
    callVirtual(self, "cancelPreviewTimer");
    callVirtual(self, "unRegisterTimers");
    callVirtual(self, "releaseWriteGrants");
    acqUpmapWfmMgr_newTransactionCountToRTL();
}

void dieProcStart(xPrsNode* self, xPrdNode*, xSignalNode) { callVirtual(self, "unRegisterTimers"); }

void emptyStart(xPrsNode*, xPrdNode*, xSignalNode) {}

// The size is that of the locals the start function works on. It can exceed what callers pass:
// waitForAllWriteGrants and acqCancelWriteRequests also keep their progress there and set it
// themselves at the start.
xProcedureType dieProcProc("dieProc", 0, dieProcStart);
xProcedureType initializationProc("initialization", 0, initializationStart);
xProcedureType nextCycleSetUpProc("nextCycleSetUp", 0, nextCycleSetUpStart);
xProcedureType processChangesProc("processChanges", sizeof(ExecProcessChangesParams), processChangesStart);
xProcedureType processInputProc("processInput", 0, processInputStart);
xProcedureType setUpSteadyStateProc("setUpSteadyState", 0, emptyStart);
xProcedureType timedOperationsProc("timedOperations", sizeof(ExecTimedOperationsParams), timedOperationsStart);
xProcedureType stopSlotUseProc("stopSlotUse", 0, stopSlotUseStart);
xProcedureType handleAcqRunProc("handleAcqRun", 0, handleAcqRunStart);
xProcedureType handleHwShutDownProc("handleHwShutDown", 0, handleHwShutDownStart);
xProcedureType handleAcqPauseProc("handleAcqPause", 0, handleAcqPauseStart);
xProcedureType startAcqHwProc("startAcqHw", 0, startAcqHwStart);
xProcedureType waitForAllWriteGrantsProc("waitForAllWriteGrants", sizeof(GrantWaitLocals), grantWaitStart);
xProcedureType stopAcqHwProc("stopAcqHw", 0, stopAcqHwStart);
xProcedureType isBlockingAcqCompleteProc("isBlockingAcqComplete", sizeof(AcqCountParams), isBlockingAcqCompleteStart);
xProcedureType writeSlotDataProc("writeSlotData", sizeof(AcqSlotWriteParams), writeSlotDataStart);
xProcedureType releaseWriteGrantsProc("releaseWriteGrants", 0, releaseWriteGrantsStart);
xProcedureType writeSlotWaveformDataProc("writeSlotWaveformData", sizeof(AcqChannelWriteParams),
                                         writeSlotWaveformDataStart);
xProcedureType acqCancelWriteRequestsProc("acqCancelWriteRequests", sizeof(CancelLocals), cancelStart);
xProcedureType writeSlotHeaderInfoProc("writeSlotHeaderInfo", sizeof(AcqChannelWriteParams),
                                       writeSlotHeaderInfoStart);
xProcedureType unRegisterTimersProc("unRegisterTimers", 0, unRegisterTimersStart);
xProcedureType startNextCycleProc("startNextCycle", 0, startNextCycleStart);
xProcedureType registerTimersProc("registerTimers", 0, registerTimersStart);

// ---- Transitions ----
void acqExecutorStart(xPrsNode* self, xSignalNode)
{
    // The defaults come first, since later steps and the virtual procedures read these variables.
    acqExecutorSetDefaults(self);
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

// Initialization sends this when the engine is not running, so it enters Paused without asking for
// a stop.
void onWakeUpStopped(xPrsNode* self, xSignalNode)
{
    acqVars(self).paused = true;
    xNextState(self, "Paused");
}

void onAcqPause(xPrsNode* self, xSignalNode)
{
    callVirtual(self, "handleAcqPause");
    // A preview still due was asked for while running: a batch that crossed the end
    // of a single sequence. It goes before the stop is reported, or its expiry in
    // Paused would leave the state previewing after the sequence had stopped.
    if (acqVars(self).previewTimerActive)
        callVirtual(self, "processPreview");
    callVirtual(self, "handleHwShutDown");
    acqVars(self).paused = true;
    xNextState(self, "Paused");
}

void onAcqRun(xPrsNode* self, xSignalNode) { callVirtual(self, "handleAcqRun"); }

void onPreviewTimer(xPrsNode* self, xSignalNode) { callVirtual(self, "processPreview"); }

// A start out of Paused also calls acqTriggerStatusRunStart; acqRun in WaitForInfo goes straight
// to handleAcqRun.
void onPausedAcqRun(xPrsNode* self, xSignalNode)
{
    acqTriggerStatusRunStart();
    callVirtual(self, "handleAcqRun");
    acqVars(self).paused = false;
    xNextState(self, "WaitForInfo");
}

// Settings are applied while paused too, and the state stays Paused. The updated signal must come
// after the pass, because the net manager waits for it before it hands on the next batch.
void onPausedUpdateSettings(xPrsNode* self, xSignalNode s)
{
    AcqExecutorVars& v = acqVars(self);
    readChanges(s, &v.changedIds);
    ExecProcessChangesParams p{v.changedIds, &v.execTimestamp};
    xCallVirtual(self, "processChanges", &p, sizeof p);
    sendUpdated(self);
}

// paused is true here, so on a slow tick timedOperations passes false to the slow handler.
void onPausedTimerTick(xPrsNode* self, xSignalNode s)
{
    ExecTimedOperationsParams p{xGetWord(s, 5)};
    acqVars(self).timedListId = p.listId;
    xCallVirtual(self, "timedOperations", &p, sizeof p);
}

// Taken and dropped on purpose: with saveOthers, an unlisted acqPause would stay queued and stop
// the next run as soon as WaitForInfo was entered.
void onPausedAcqPause(xPrsNode*, xSignalNode) {}

// The Executor's stop, for the state the base does not know.
void onPausedDie(xPrsNode* self, xSignalNode)
{
    deleteExecutorSetjmpTableEntries();
    xClearInterruptResume(self);
    xCallVirtual(self, "stopProc");
    // Sent after stopProc has returned and before xStop ends this process.
    sendThrough(self, sig::stopped, "M1");
    xStop(self);
}

}  // namespace

xProcessType acqExecutorType("acqExecutor", &executorType, sizeof(AcqExecutorVars));
const xInstanceSet aAcqExecutorSet("aAcqExecutor", &acqExecutorType);

AcqExecutorVars& acqVars(xPrsNode* self) { return xVars<AcqExecutorVars>(self); }

// Also used by processPreview. result must point to storage that lasts through the wait, because
// the procedure writes to it when the last grant arrives.
void acqCallWaitForAllWriteGrants(xPrsNode* self, int32_t count, int32_t* result)
{
    AcqGrantWaitParams p{count, result};
    xCallVirtual(self, "waitForAllWriteGrants", &p, sizeof p);
}

// Values that hold until initialization runs. firstChangeSet makes the first acquisition-type
// change fetch the channel list, and channelReconcilePending asks for a full reconcile at the
// first input unless a batch has done it before.
void acqExecutorSetDefaults(xPrsNode* self)
{
    executorSetDefaults(self);
    AcqExecutorVars& v = acqVars(self);
    v.paused = false;
    v.previewTimerActive = false;
    v.acqContinues = false;
    v.headerChanged = false;
    v.channelReconcilePending = true;
    v.firstChangeSet = true;
    v.slowTimerRegistered = false;
    v.heldGrantCount = 0;
    v.appliedTransactionId = 0;
    v.createSlotOptions = CreateSlotOptionsType{};
    v.ownPid = self->self;
    v.previewDelayStopped = ACQ_PREVIEW_DELAY_STOPPED;
    v.previewDelayRunning = ACQ_PREVIEW_DELAY_RUNNING;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        v.mappedChannels[ch] = 0;
        v.slotCreated[ch] = 0;
        v.writeRequested[ch] = 0;
        v.grantedChannels[ch] = 0;
        v.grantedWaveforms[ch] = nullptr;
    }
}

int32_t acqChannelSlotId(int32_t channel) { return acqChanToSlotIdConverter[channel]; }

// The reverse of acqChannelSlotId, by a search through the same table. Returns -1 for a slot of no
// channel, which callers must check before using the result as an index.
int32_t acqChannelOfSlot(int32_t slotId)
{
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        if (acqChanToSlotIdConverter[ch] == slotId)
            return ch;
    return -1;
}

namespace {

// Runs during static initialization, below the type and this file's procedures so that they are
// constructed first. It ties the names used with xCallVirtual to their procedures and lists what
// each state accepts.
const bool declared = [] {
    acqExecutorType.start(acqExecutorStart)
        .virtualProcedure("dieProc", &dieProcProc)
        .virtualProcedure("initialization", &initializationProc)
        .virtualProcedure("nextCycleSetUp", &nextCycleSetUpProc)
        .virtualProcedure("processChanges", &processChangesProc)
        .virtualProcedure("processInput", &processInputProc)
        .virtualProcedure("setUpSteadyState", &setUpSteadyStateProc)
        .virtualProcedure("timedOperations", &timedOperationsProc)
        .virtualProcedure("stopSlotUse", &stopSlotUseProc)
        .virtualProcedure("startPreviewTimer", &acqStartPreviewTimerProc)
        .virtualProcedure("handleAcqRun", &handleAcqRunProc)
        .virtualProcedure("cancelPreviewTimer", &acqCancelPreviewTimerProc)
        .virtualProcedure("handleHwShutDown", &handleHwShutDownProc)
        .virtualProcedure("processPreview", &acqProcessPreviewProc)
        .virtualProcedure("handleAcqPause", &handleAcqPauseProc)
        .virtualProcedure("startAcqHw", &startAcqHwProc)
        .virtualProcedure("waitForAllWriteGrants", &waitForAllWriteGrantsProc)
        .virtualProcedure("stopAcqHw", &stopAcqHwProc)
        .virtualProcedure("updateSlotTimeStamp", &acqUpdateSlotTimeStampProc)
        .virtualProcedure("isBlockingAcqComplete", &isBlockingAcqCompleteProc)
        .virtualProcedure("writeSlotData", &writeSlotDataProc)
        .virtualProcedure("releaseWriteGrants", &releaseWriteGrantsProc)
        .virtualProcedure("writeSlotWaveformData", &writeSlotWaveformDataProc)
        .virtualProcedure("acqCancelWriteRequests", &acqCancelWriteRequestsProc)
        .virtualProcedure("writeSlotHeaderInfo", &writeSlotHeaderInfoProc)
        .virtualProcedure("getMappedChannelList", &acqGetMappedChannelListProc)
        .virtualProcedure("createChanSlot", &acqCreateChanSlotProc)
        .virtualProcedure("unRegisterTimers", &unRegisterTimersProc)
        .virtualProcedure("startNextCycle", &startNextCycleProc)
        .virtualProcedure("registerTimers", &registerTimersProc);
    // enterSteadyState and stopProc stay the Executor's.

    acqExecutorType.state("WaitForInfo")
        .input(sig::wakeUpStopped, onWakeUpStopped)
        .input(sig::acqPause, onAcqPause)
        .input(sig::acqRun, onAcqRun)
        .input(sig::previewTimer, onPreviewTimer)
        .input(sig::acqHwShutDown, dropStaleShutDown)
        .saveOthers();
    // Paused has to name updateSettings, execTimerTick and die itself, as the base does not know
    // this state. Other signals, such as inputAvailable, stay queued until a state that takes
    // them.
    acqExecutorType.state("Paused")
        .input(sig::acqRun, onPausedAcqRun)
        .input(sig::updateSettings, onPausedUpdateSettings)
        .input(sig::previewTimer, onPreviewTimer)
        .input(sig::execTimerTick, onPausedTimerTick)
        .input(sig::acqPause, onPausedAcqPause)
        .input(sig::die, onPausedDie)
        .saveOthers();

    // die and updateSettings must get through here: if they were saved, a grant that is slow to
    // come would hold up the stop or the new settings just as long.
    waitForAllWriteGrantsProc.state("waitForAllGrants")
        .input(sig::WriteGrant, grantWaitGrant)
        .input(sig::die, grantWaitDie)
        .input(sig::updateSettings, grantWaitUpdate)
        .saveOthers();
    // WriteGrant is consumed here because a saved one would later pass for the answer to the next
    // request.
    acqCancelWriteRequestsProc.state("waitForCancelation")
        .input(sig::WriteCancelled, cancelDone)
        .input(sig::WriteGrant, cancelCrossingGrant)
        .saveOthers();
    // inputAvailable is taken here, since a saved one would reach processInput after the stop
    // although it belongs to the run just ended.
    stopAcqHwProc.state("wait4handshake")
        .input(sig::acqHwShutDown, stopAcqHwShutDown)
        .input(sig::inputAvailable, stopAcqHwDropInput)
        .saveOthers();
    // Unlike the waits above, this one drops what arrives before the acknowledgement, such as a
    // late timer tick.
    unRegisterTimersProc.state("waitForUnregisterSlowAck")
        .input(sig::execTimerUnregistered, unRegisterTimersAck)
        .discardOthers();

    // sendThrough looks up its receiver by signal and gate, so a signal sent over M1 or T1 has to
    // be listed here.
    xConnect(&aAcqExecutorSet, "M1", &aAcqNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aAcqExecutorSet, "T1", &executionTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

}  // namespace
