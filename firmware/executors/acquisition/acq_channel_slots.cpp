// The acquisition executor's channel slots: which exist (what the settings ask for
// against what the executor has put into effect), their creation and deletion, and
// keeping them current without a new acquisition: the preview writes a changed user
// view into the data already in the slots, the time-stamp update gives them the
// newest transaction id.
#include "acquisition/horiz_selector.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executors/acquisition/acq_executor_process.h"
#include "mapper/cpp_net_mgr.h"
#include "waveform/wfm_access.h"

namespace {

bool isOn(uint32_t state) { return state == ACQ_CHANNEL_ON; }

// ---- acqSlotCreation / acqSlotDeletion: one request outstanding at a time ----
struct ChannelLocals {
    // Kept in the frame across the wait, because the reply handlers take the channel from here and
    // not from the signal.
    int32_t channel;
};

// Sends the request through createChanSlot, then waits for the reply. If the slot exists already,
// no next state is set, so the procedure ends at once and the caller goes on.
void slotCreationStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const int32_t channel = xLocals<ChannelLocals>(frame).channel;
    if (acqVars(self).slotCreated[channel] == 1)
        return;
    AcqChannelParams p{channel};
    xCallVirtual(self, "createChanSlot", &p, sizeof p);
    xPrdNextState(frame, "waitForSlotCreation");
}
void slotCreated(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // Set when the reply has come, so the flag says that the slot exists and not merely that it
    // was asked for.
    acqVars(self).slotCreated[xLocals<ChannelLocals>(frame).channel] = 1;
    xReturn(frame);
}

// The counterpart of the creation. Flag 0 returns before a request goes out, so deleting a slot
// twice does nothing the second time.
void slotDeletionStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const int32_t channel = xLocals<ChannelLocals>(frame).channel;
    if (acqVars(self).slotCreated[channel] == 0)
        return;
    sendDeleteSlot(self->self, SDL_NULL, acqChannelSlotId(channel));
    xPrdNextState(frame, "waitForSlotDeletion");
}
void slotDeleted(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    acqVars(self).slotCreated[xLocals<ChannelLocals>(frame).channel] = 0;
    xReturn(frame);
}

xProcedureType slotCreationProc("acqSlotCreation", sizeof(ChannelLocals), slotCreationStart);
xProcedureType slotDeletionProc("acqSlotDeletion", sizeof(ChannelLocals), slotDeletionStart);

// ---- The virtual procedures ----
void getMappedChannelListStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    // Copies what the settings ask for into the executor's own list. The functions below compare
    // against this copy and not against mainTimeBase, so a changed channel setting takes effect
    // after this has run.
    AcqExecutorVars& v = acqVars(self);
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        v.mappedChannels[ch] = mainTimeBase.chanState[ch];
}

void createChanSlotStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    // Sends the request and returns; the wait for SlotCreated belongs to acqSlotCreation's
    // procedure, which calls this one.
    const int32_t channel = xLocals<AcqChannelParams>(frame).channel;
    sendCreateSlot(self->self, SDL_NULL, acqChannelSlotId(channel), acqLocalWfmHeader[channel].header,
                   &acqVars(self).createSlotOptions);
}

void startPreviewTimerStart(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    if (v.previewTimerActive)
        return;   // the earlier expiry stands
    xResetTimer(self, sig::previewTimer);
    xSetTimer(self, sig::previewTimer, xLocals<AcqTicksParams>(frame).ticks);
    v.previewTimerActive = true;
}

void cancelPreviewTimerStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    if (!v.previewTimerActive)
        return;
    xResetTimer(self, sig::previewTimer);
    v.previewTimerActive = false;
}

// Writes the user views into the slots without a new acquisition. The counter is raised for the
// write request and put back when no channel is on or the grants fail: 7 becomes 8, then 7 again.
void processPreviewStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    AcqExecutorVars& v = acqVars(self);
    if (isAcqExecutorKillPending())
        return;
    ++v.execTimestamp.acquisitionCounter;
    const int32_t n = acqCoordinatePreviewGrants(self);
    // Also needed when the timer's own expiry led here: it clears previewTimerActive, and while
    // that is set startPreviewTimer returns without setting the timer.
    xCallVirtual(self, "cancelPreviewTimer");
    int32_t result = 1;
    if (n > 0)
        acqCallWaitForAllWriteGrants(self, n, &result);
    if (n == 0 || result != 0) {
        --v.execTimestamp.acquisitionCounter;
    } else {
        v.execTimestamp.transactionId = v.appliedTransactionId;   // as an acquisition's
        // Entries 0 to n - 1 were filled in the order the grants arrived, so the channel comes
        // from grantedChannels and not from the loop index.
        for (int32_t k = n - 1; k >= 0; --k) {
            const int32_t channel = v.grantedChannels[k];
            WfmFacade* waveform = v.grantedWaveforms[k];
            moveUserViewToSlot(channel, waveform);
            if (WfmFacade* local = acqLocalWfmHeader[channel].header)
                wfmSetTransactionId(local, v.execTimestamp.transactionId);
            wfmSetTransactionId(waveform, v.execTimestamp.transactionId);
            v.writeRequested[channel] = 0;
            sendWriteDone(self->self, SDL_NULL, acqChannelSlotId(channel));
        }
    }
    // Reported even when the grants failed, because the flag was set from the channels' change
    // flags before the wait.
    if (v.headerChanged) {
        upMapAcqPreview(true);
        acqUpmapWfmMgr_newTransactionCountToRTL();
    }
}

// Goes by activeChannelList and not by mappedChannels, since a channel just asked for may not have
// its slot yet.
void updateSlotTimeStampStart(xPrsNode* self, xPrdNode*, xSignalNode)
{
    const TimestampStructType& stamp = acqVars(self).execTimestamp;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        if (isOn(activeChannelList[ch]))
            sendUpdateTimestamp(self->self, SDL_NULL, acqChannelSlotId(ch), &stamp);
}

// Runs during static initialization, after the two procedures defined above. saveOthers keeps a
// signal that arrives during the wait, such as die or updateSettings, queued until the reply has
// been handled.
const bool declared = [] {
    slotCreationProc.state("waitForSlotCreation").input(sig::SlotCreated, slotCreated).saveOthers();
    slotDeletionProc.state("waitForSlotDeletion").input(sig::SlotDeleted, slotDeleted).saveOthers();
    return true;
}();

}  // namespace

xProcedureType acqStartPreviewTimerProc("startPreviewTimer", sizeof(AcqTicksParams), startPreviewTimerStart);
xProcedureType acqCancelPreviewTimerProc("cancelPreviewTimer", 0, cancelPreviewTimerStart);
xProcedureType acqProcessPreviewProc("processPreview", 0, processPreviewStart);
xProcedureType acqUpdateSlotTimeStampProc("updateSlotTimeStamp", 0, updateSlotTimeStampStart);
xProcedureType acqGetMappedChannelListProc("getMappedChannelList", 0, getMappedChannelListStart);
xProcedureType acqCreateChanSlotProc("createChanSlot", sizeof(AcqChannelParams), createChanSlotStart);

void acqSlotCreation(xPrsNode* self, int32_t channel)
{
    ChannelLocals p{channel};
    xCallProcedure(self, &slotCreationProc, &p, sizeof p);
}

void acqSlotDeletion(xPrsNode* self, int32_t channel)
{
    ChannelLocals p{channel};
    xCallProcedure(self, &slotDeletionProc, &p, sizeof p);
}

// Adds channels but removes none: one that is now asked off is skipped and keeps its slot until
// acqUpdateActiveChannelsList runs. Returns true if a channel was turned on.
bool acqTurnOnChannels(xPrsNode* self)
{
    AcqExecutorVars& v = acqVars(self);
    bool changed = false;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        if (activeChannelList[ch] == v.mappedChannels[ch] || !isOn(v.mappedChannels[ch]))
            continue;
        // The slot comes first, so the list does not show ON while the slot is still being
        // created.
        acqSlotCreation(self, ch);
        activeChannelList[ch] = ACQ_CHANNEL_ON;
        changed = true;
        chanAttributeList[ch] = 0;
    }
    return changed;
}

// Brings the slots fully into line with mappedChannels, removals included. Returns true if a
// channel was switched or rebuilt, which processChanges uses to decide whether to report a new
// transaction count.
bool acqUpdateActiveChannelsList(xPrsNode* self)
{
    AcqExecutorVars& v = acqVars(self);
    bool changed = false;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        // Only ON and OFF occur; anything else counts as OFF.
        const bool mappedOn = isOn(v.mappedChannels[ch]);
        if (isOn(activeChannelList[ch]) == mappedOn) {
            if (chanAttributeList[ch] == 1 && mappedOn) {
                // A channel that stays on is rebuilt when its attribute entry is 1. The deletion
                // must go first, because the creation returns at once while slotCreated is 1.
                acqSlotDeletion(self, ch);
                acqSlotCreation(self, ch);
                changed = true;
                chanAttributeList[ch] = 0;
            }
            continue;
        }
        if (mappedOn) {
            acqSlotCreation(self, ch);
            activeChannelList[ch] = ACQ_CHANNEL_ON;
        } else {
            acqSlotDeletion(self, ch);
            activeChannelList[ch] = ACQ_CHANNEL_OFF;
        }
        changed = true;
        chanAttributeList[ch] = 0;
    }
    return changed;
}

// Sends one write request for the channels asked for and returns how many grants to wait for. The
// list is packed: with only channel 1 on, its slot id is entry 0 and n is 1.
int32_t acqCoordinatePreviewGrants(xPrsNode* self)
{
    AcqExecutorVars& v = acqVars(self);
    int32_t n = 0;
    v.headerChanged = false;
    SlotReqList list;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        if (!isOn(v.mappedChannels[ch])) {
            if (isOn(activeChannelList[ch])) {
                // Still active but no longer asked for: the slot gets the new stamp, but no write
                // is requested, so it does not count in n.
                sendUpdateTimestamp(self->self, SDL_NULL, acqChannelSlotId(ch), &v.execTimestamp);
                setHeaderChangeFlag(ch, ACQ_HEADER_VIEW_WRITTEN);
            }
            continue;
        }
        if (!isOn(activeChannelList[ch])) {
            // The slot must exist before its id can go into the write list.
            acqSlotCreation(self, ch);
            activeChannelList[ch] = ACQ_CHANNEL_ON;
            chanAttributeList[ch] = 0;
        }
        list.slotIds[static_cast<size_t>(n)] = acqChannelSlotId(ch);
        ++n;
        v.writeRequested[ch] = 1;
        // Narrower than acqRequestWriteGrants, where every flag above 0 counts as a change.
        if (getHeaderChangeFlag(ch) == ACQ_HEADER_CHANGED)
            v.headerChanged = true;
    }
    if (n > 0) {
        list.numberOfSlots = n;
        sendWriteList(self->self, SDL_NULL, &list, &v.execTimestamp);
    }
    return n;
}
