#include "executors/acquisition/acq_zvh_executor.h"

#include "acquisition/acq_engine.h"
#include "acquisition/acq_sdt_lib.h"
#include "digitizer/zvh_raster.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/cpp_net_mgr.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "waveform/wfm_access.h"

namespace {

AcqZvhExecutorVars& zvhVars(xPrsNode* self) { return xVars<AcqZvhExecutorVars>(self); }

void callVirtual(xPrsNode* self, const char* name) { xCallVirtual(self, name); }

// ---- actOnProcessInput: one bitmap into the channel slots ----
void actOnProcessInput(xPrsNode* self)
{
    AcqExecutorVars& v = acqVars(self);
    if (isAcqExecutorKillPending())
        return;
    if (v.channelReconcilePending)
        acqUpdateActiveChannelsList(self);
    ++v.execTimestamp.acquisitionCounter;
    const int32_t n = acqRequestWriteGrants(self);
    int32_t result = 1;
    if (n > 0)
        acqCallWaitForAllWriteGrants(self, n, &result);
    if (n > 0 && result == 0) {
        v.execTimestamp.acquisitionCounter = nextTimeOfCreation();
        v.execTimestamp.transactionId = v.appliedTransactionId;
        for (int32_t k = n - 1; k >= 0; --k) {
            const int32_t channel = v.grantedChannels[k];
            AcqSlotWriteParams w{v.grantedWaveforms[k], acqChannelSlotId(channel)};
            xCallVirtual(self, "writeSlotData", &w, sizeof w);
            v.writeRequested[channel] = 0;
            sendWriteDone(self->self, SDL_NULL, acqChannelSlotId(channel));
        }
    } else {
        // Nothing written: the count is what it was.
        --v.execTimestamp.acquisitionCounter;
        v.headerChanged = false;
    }
    if (v.headerChanged) {
        acqUpmapWfmMgr_newTransactionCountToRTL();
        upMapAcqPreview(false);
    }
    zvhClearFlagsIfReset();
    updateZvhAcqInfo();
}

void processInputStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    AcqZvhExecutorVars& v = zvhVars(self);
    if (isAcqExecutorKillPending())
        return;
    ackAcqInputAvail();
    callVirtual(self, "cancelPreviewTimer");
    const int32_t unpack = zvhTimeToUnpackBitMap();
    if (unpack == 1)
        zvhLockMoveBitMap();
    zvhCycleBitMapBuffers();
    const int32_t ready = sendReadyForDIMStartToDisplay();
    // Nothing from the hardware: changed settings still reach the slots' stamps,
    // once per settings transaction.
    if (ready == 0 && v.execTimestamp.transactionId != v.lastPreviewStamp.transactionId) {
        v.lastPreviewStamp.transactionId = v.execTimestamp.transactionId;
        callVirtual(self, "processPreview");
    }
    if (unpack == 1) {
        actOnProcessInput(self);
        zvhUnlockMoveBitMap();
    }
}

void writeSlotHeaderInfoStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const AcqChannelWriteParams& p = xLocals<AcqChannelWriteParams>(frame);
    const TimestampStructType& stamp = acqVars(self).execTimestamp;
    currentChanWfmHdrPtr[p.channel] = p.waveform;
    moveZvhUserViewToSlot(p.channel, p.waveform);
    moveZvhScalingInfoToSlot(p.channel, p.waveform);
    for (WfmFacade* w : {acqLocalWfmHeader[p.channel].header, p.waveform}) {
        if (!w)
            continue;
        wfmSetTransactionId(w, stamp.transactionId);
        wfmSetAcquisitionCounter(w, stamp.acquisitionCounter);
    }
}

void writeSlotWaveformDataStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    const AcqChannelWriteParams& p = xLocals<AcqChannelWriteParams>(frame);
    moveZvhAcq(p.channel, p.waveform);
}

void createChanSlotStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const int32_t channel = xLocals<AcqChannelParams>(frame).channel;
    zvhCreateWfmHeaderTemplates();
    sendCreateSlot(self->self, SDL_NULL, acqChannelSlotId(channel), zvhLocalWfmHeader[channel],
                   &acqVars(self).createSlotOptions);
}

// A preview writes nothing into the bitmaps: the slots take the new transaction.
void processPreviewStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    callVirtual(self, "cancelPreviewTimer");
    if (isAcqExecutorKillPending())
        return;
    if (v.channelReconcilePending) {
        acqUpdateActiveChannelsList(self);
        v.channelReconcilePending = false;
    }
    v.execTimestamp.transactionId = v.appliedTransactionId;
    callVirtual(self, "updateSlotTimeStamp");
}

// ---- startAcqHw: the display's abort first, then the rasters ----
void startAcqHwStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    clearInputAvailAck();
    sendZvhDsyAbort();
    xPrdNextState(frame, "wait4Aborted");
}
void dropInput(xPrsNode*, xPrdNode*, xSignalNode) { ackAcqInputAvail(); }
void startAcqHwAborted(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    sdtEnableZvh();
    sdtStartZVH();
    sendReadyForDIMStartToDisplay();
    xReturn(frame);
}

// ---- stopAcqHw ----
void stopAcqHwStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    sendZvhDsyAbort();
    xPrdNextState(frame, "waitForDsyAborted");
}
void answerAcqAbort(xPrsNode*, xPrdNode*, xSignalNode) { sendZvhAcqAborted(); }
void stopAcqHwAborted(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    sdtAbortZvh();
    xPrdNextState(frame, "wait4zvhhandshake");
}
void shutDownReturn(xPrsNode*, xPrdNode* frame, xSignalNode) { xReturn(frame); }

// ---- handleAcqPause: a stop without the abort handshake ----
void handleAcqPauseStart(xPrsNode*, xPrdNode* frame, xSignalNode)
{
    sdtStopZVH();
    xPrdNextState(frame, "wait4zvhhandshake");
}

void handleAcqRunStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    acqVars(self).acqContinues = true;
    callVirtual(self, "startAcqHw");
    upMapAcqRunning();
}

void startNextCycleStart(xPrsNode* self, xPrdNode*, xSignalNode) { callVirtual(self, "startAcqHw"); }

// ---- stopSlotUse: the rasters aborted and the mode off, then a second handshake ----
void stopSlotUseStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    callVirtual(self, "stopAcqHw");
    sdtDisableZvh();
    sendZvhDsyAbort();
    xPrdNextState(frame, "wait4dsyabort");
}
void stopSlotUseAborted(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    callVirtual(self, "cancelPreviewTimer");
    callVirtual(self, "unRegisterTimers");
    xReturn(frame);
}

void emptyStart(xPrsNode*, xPrdNode*, xSignalNode) {}

xProcedureType nextCycleSetUpProc("nextCycleSetUp", 0, emptyStart);
xProcedureType processInputProc("processInput", 0, processInputStart);
xProcedureType stopSlotUseProc("stopSlotUse", 0, stopSlotUseStart);
xProcedureType handleAcqRunProc("handleAcqRun", 0, handleAcqRunStart);
xProcedureType processPreviewProc("processPreview", 0, processPreviewStart);
xProcedureType handleAcqPauseProc("handleAcqPause", 0, handleAcqPauseStart);
xProcedureType startAcqHwProc("startAcqHw", 0, startAcqHwStart);
xProcedureType stopAcqHwProc("stopAcqHw", 0, stopAcqHwStart);
xProcedureType writeSlotWaveformDataProc("writeSlotWaveformData", sizeof(AcqChannelWriteParams),
                                         writeSlotWaveformDataStart);
xProcedureType writeSlotHeaderInfoProc("writeSlotHeaderInfo", sizeof(AcqChannelWriteParams),
                                       writeSlotHeaderInfoStart);
xProcedureType createChanSlotProc("createChanSlot", sizeof(AcqChannelParams), createChanSlotStart);
xProcedureType startNextCycleProc("startNextCycle", 0, startNextCycleStart);

// ---- Transitions ----
void zvhExecutorStart(xPrsNode* self, xSignalNode)
{
    acqExecutorSetDefaults(self);
    zvhVars(self).lastPreviewStamp = TimestampStructType{};
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

// The acquisition side aborted: the rasters stop, the display hears of it, and the
// run starts again through the abort handshake.
void onZvhAcqAbort(xPrsNode* self, xSignalNode)
{
    sdtStopZVH();
    sendZvhAcqAborted();
    callVirtual(self, "startAcqHw");
}

}  // namespace

xProcessType acqZvhExecutorType("acqZvhExecutor", &acqExecutorType, sizeof(AcqZvhExecutorVars));
const xInstanceSet aAcqZvhExecutorSet("aAcqZvhExecutor", &acqZvhExecutorType);

namespace {

const bool declared = [] {
    acqZvhExecutorType.start(zvhExecutorStart)
        .virtualProcedure("nextCycleSetUp", &nextCycleSetUpProc)
        .virtualProcedure("processInput", &processInputProc)
        .virtualProcedure("stopSlotUse", &stopSlotUseProc)
        .virtualProcedure("handleAcqRun", &handleAcqRunProc)
        .virtualProcedure("processPreview", &processPreviewProc)
        .virtualProcedure("handleAcqPause", &handleAcqPauseProc)
        .virtualProcedure("startAcqHw", &startAcqHwProc)
        .virtualProcedure("stopAcqHw", &stopAcqHwProc)
        .virtualProcedure("writeSlotWaveformData", &writeSlotWaveformDataProc)
        .virtualProcedure("writeSlotHeaderInfo", &writeSlotHeaderInfoProc)
        .virtualProcedure("createChanSlot", &createChanSlotProc)
        .virtualProcedure("startNextCycle", &startNextCycleProc);
    acqZvhExecutorType.state("WaitForInfo").input(sig::zvhAcqAbort, onZvhAcqAbort);

    startAcqHwProc.state("wait4Aborted")
        .input(sig::inputAvailable, dropInput)
        .input(sig::zvhDsyAborted, startAcqHwAborted)
        .saveOthers();
    stopAcqHwProc.state("waitForDsyAborted")
        .input(sig::inputAvailable, dropInput)
        .input(sig::zvhAcqAbort, answerAcqAbort)
        .input(sig::zvhDsyAborted, stopAcqHwAborted)
        .saveOthers();
    stopAcqHwProc.state("wait4zvhhandshake").input(sig::acqHwShutDown, shutDownReturn).saveOthers();
    handleAcqPauseProc.state("wait4zvhhandshake").input(sig::acqHwShutDown, shutDownReturn).saveOthers();
    stopSlotUseProc.state("wait4dsyabort")
        .input(sig::inputAvailable, dropInput)
        .input(sig::zvhAcqAbort, answerAcqAbort)
        .input(sig::zvhDsyAborted, stopSlotUseAborted)
        .discardOthers();

    xConnect(&aAcqZvhExecutorSet, "M1", &aAcqNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aAcqZvhExecutorSet, "T1", &executionTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

}  // namespace
