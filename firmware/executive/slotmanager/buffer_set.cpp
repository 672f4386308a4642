/*
 * Gathers the grants of several slots into one consistent answer for an executor: held grants
 * share one transaction, and those of non-static slots one acquisition too. setStart turns the
 * request into entries; each SlotReadGrant is then weighed against the held ones, and the older
 * side goes back to its slot through cancelReadGrant. When no entry is outstanding, answer sends
 * ReadGrant, removes the set from slot control and drains the queue before the process ends. A
 * CancelSet, in Idle or during the drain, leads instead to waiting for a SlotReadCancel for every
 * entry.
 */
#include "executive/slotmanager/buffer_set.h"

#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_mgr_types.h"
#include "executive/slotmanager/slot_stamps.h"
#include "platform/sys_log.h"

using namespace bufferset;

namespace {

struct SetVars {
    int32_t readReqId;
    SlotReqList slotList;
    SDL_PId executorId;
    TimestampStructType timestamp;   // what the executor has: every grant is newer
    consSetType consSet;
    StaticSlotsList staticSlots;
    // Entries without a held grant: starts at the number of slots, rises with each take-back, and
    // the answer goes out at zero.
    int32_t outstanding;
    SlotDataList grantData;
    TimestampStructType answerTimestamp;
    int32_t cancelledCount;
    int32_t cancelSetRead_ndx;
    SDL_PId slotControl;
};

SetVars& vars(xPrsNode* self) { return xVars<SetVars>(self); }

// The assertion text is the same for all callers, so the logged message tells which check failed.
// As it does not return, callers may use an index straight after testing it.
[[noreturn]] void stopWith(const char* message)
{
    SYS_logMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(message));
    __assert("Assertion failed: Consistent_Set stopped, file " __FILE__ "\n");
}

int32_t entries(SetVars& v) { return v.slotList.numberOfSlots; }
SlotConsTimeType& entry(SetVars& v, int32_t k) { return smAddress(v.consSet, k); }

// The entry of a slot id counting from the first (or the last); -1 when none.
int32_t findEntry(SetVars& v, WfmSlotIdType slotId, bool fromLast = false)
{
    int32_t found = -1;
    for (int32_t k = 0; k < entries(v); ++k)
        if (entry(v, k).slotId == slotId) {
            found = k;
            if (!fromLast)
                break;
        }
    return found;
}

void finish(xPrsNode* self)
{
    SetVars& v = vars(self);
    smRelease(v.consSet);
    smRelease(v.staticSlots);
    xStop(self);
}

// Waits for slot control's reply, so whatever the caller sends next leaves only after the removal
// call is complete.
void removeConsistentSet(xPrsNode* self)
{
    SetVars& v = vars(self);
    uint8_t params[4 * 3 + SlotReqList::kBytes] = {};
    SignalParamWriter w(params, sizeof params);
    w.putWord(v.executorId);
    w.putInt(v.readReqId);
    w.putWord(self->self);
    w.put(v.slotList);
    xSignalNode reply = xRemoteCall(self, v.slotControl, sig::removeConsistentSetCall, params, w.offset());
    xReleaseSignal(&reply);
}

// Stamps one below the given one in the acquisition half alone: the slot then grants
// only data at least as new as it.
TimestampStructType justBelow(const TimestampStructType& ts)
{
    return TimestampStructType(ts.acquisitionCounter - 1, ts.transactionId);
}

bool cancelSetWaiting(const xPrsNode* self)
{
    for (int n = 0; n < xSaveQLength(self); ++n)
        if (xSavedId(self, n) == sig::CancelSet)
            return true;
    return false;
}

void cancelReadGrant(xPrsNode* self, WfmSlotIdType slotId, SDL_PId slotPid, const TimestampStructType& ts)
{
    SetVars& v = vars(self);
    uint32_t params[2] = {static_cast<uint32_t>(slotId), 0};
    xSignalNode reply = xRemoteCall(self, v.slotControl, sig::checkSlotPidCall, params, sizeof params);
    auto current = static_cast<SDL_PId>(xGetWord(reply, 5));
    xReleaseSignal(&reply);
    // A cancellation of this read that came meanwhile gives every slot's read back, and
    // may have reached the slot first: one that has gone or been replaced has nothing
    // to give. Slot control sends the CancelSet before the slots' cancellations, so it
    // waits among the records saved during the call.
    if (cancelSetWaiting(self))
        return;
    if (current != slotPid)
        stopWith("consistentSet:  SlotReadGrantCancel can not be sent, the slot process does not exist");
    xSignalNode sig = xNewSignal(sig::SlotReadGrantCancel, 24);
    SignalParamWriter w(xParams(sig), 24);
    w.put(ts);
    w.putWord(v.executorId);
    w.putInt(v.readReqId);
    // The slot can still give the read up with that cancellation, and end, before
    // this take-back reaches it; then the cancellation settles the read instead.
    xOutputUnlessStopped(self, &sig, slotPid);
}

void answer(xPrsNode* self)
{
    SetVars& v = vars(self);
    xSignalNode grant = xNewSignal(sig::ReadGrant, 120);
    SignalParamWriter w(xParams(grant), 120);
    w.putInt(v.readReqId);
    w.put(v.answerTimestamp);
    w.put(v.grantData);
    xOutput(self, &grant, v.executorId);
    removeConsistentSet(self);
    // The marker lands behind all that is already queued, so leftover signals are taken in
    // readGrantQFlush before onFlushEnd ends the process. A CancelSet among them is still carried
    // through to SetCancelled.
    xSignalNode marker = xNewSignal(sig::readGrantQFlushEnd, 0);
    xOutput(self, &marker, self->self);
    xNextState(self, "readGrantQFlush");
}

void setStart(xPrsNode* self, xSignalNode start)
{
    SetVars& v = vars(self);
    // Read from the descriptor word (word 5) on: the time stamp's alignment counts from there.
    SignalParamReader r(xStartParams(start) - 4, SDT_MAX_RECORD - SDT_HEADER_BYTES);
    uint32_t descriptor = 0, executor = 0;
    r.getWord(&descriptor);
    r.getInt(&v.readReqId);
    r.get(&v.slotList);
    r.getWord(&executor);
    r.get(&v.timestamp);
    v.executorId = executor;
    v.slotControl = self->parent;
    v.consSet = smSparseDefault<consSetType>();
    v.staticSlots = smSetDefault<StaticSlotsList>();

    int32_t count = 0;
    // Zero cells are gaps. With ids 0, 7, 0, 9 and numberOfSlots 2, entry 0 is slot 7 at index 1
    // and entry 1 is slot 9 at index 3; slotIndex later puts each waveform in the cell of its
    // request.
    for (int32_t pos = 0; pos < static_cast<int32_t>(SlotReqArray::kCells) && count < entries(v); ++pos) {
        WfmSlotIdType id = v.slotList.slotIds[pos];
        if (id == 0)
            continue;
        SlotConsTimeType& e = entry(v, count++);
        e.slotId = id;
        e.slotIndex = pos;
    }
    if (count < entries(v))
        stopWith("consistentSet:  init: not enough valid slotIds in slotList");
    v.outstanding = entries(v);
    v.grantData.numberOfEntries = entries(v);
    xNextState(self, "Idle");
}

void onStaticSlot(xPrsNode* self, xSignalNode sig)
{
    SetVars& v = vars(self);
    WfmSlotIdType slotId = xGetWord(sig, 5);
    int32_t k = findEntry(v, slotId);
    if (k < 0)
        stopWith("consistentSet:  StaticSlot: slot id not found");
    // The flag serves walks over the entries, the set a lookup by slot id. Both are read when a
    // grant arrives, so the mark must come before the grants it is to exempt.
    entry(v, k).isStatic = 1;
    smAssign(v.staticSlots, smInclude(slotId, v.staticSlots), 0);
}

void onSlotReadGrant(xPrsNode* self, xSignalNode sig)
{
    SetVars& v = vars(self);
    SignalParamReader r(xParams(sig), xSignalSize(sig) - SDT_HEADER_BYTES);
    int32_t slotId = 0;
    uint32_t waveformWord = 0;
    TimestampStructType ts;
    r.getInt(&slotId);
    r.getWord(&waveformWord);
    r.get(&ts);
    SDL_PId slotPid = self->sender;
    bool isStatic = smIn(slotId, v.staticSlots);

    // Equal stamps pass. An older transaction stops the process for any slot, an older acquisition
    // within the same transaction only for a non-static one.
    if (v.timestamp.transactionId > ts.transactionId ||
        (v.timestamp.transactionId == ts.transactionId && v.timestamp.acquisitionCounter > ts.acquisitionCounter &&
         !isStatic))
        stopWith("consistentSet:  timestamp conditions are not satisfied");
    if (entries(v) == 1) {
        v.answerTimestamp = ts;
        v.grantData.slotData[static_cast<size_t>(entry(v, 0).slotIndex)] = waveformWord;
        answer(self);
        return;
    }

    for (int32_t k = 0; k < entries(v); ++k) {
        SlotConsTimeType& e = entry(v, k);
        if (!e.granted)
            continue;
        bool takeBackHeld;
        // A newer transaction outranks any acquisition count. Within one transaction a static slot
        // on either side fits, as do equal counts; otherwise the higher count wins.
        if (ts.transactionId != e.timestamp.transactionId) {
            takeBackHeld = ts.transactionId > e.timestamp.transactionId;
        } else {
            if (e.isStatic || isStatic || e.timestamp.acquisitionCounter == ts.acquisitionCounter)
                continue;
            takeBackHeld = ts.acquisitionCounter > e.timestamp.acquisitionCounter;
        }
        if (!takeBackHeld) {
            // The held grant is newer, so the arriving one goes back unrecorded and outstanding
            // does not change.
            cancelReadGrant(self, slotId, slotPid, justBelow(e.timestamp));
            return;
        }
        // Say slot 7 of two is held at acquisition 10 and slot 9 arrives at 12 in the same
        // transaction: slot 7 goes back with stamp 11 and outstanding rises from 1 to 2, then
        // storing slot 9 brings it to 1.
        cancelReadGrant(self, e.slotId, e.slotPid, justBelow(ts));
        e.granted = 0;
        v.grantData.slotData[static_cast<size_t>(e.slotIndex)] = 0;
        ++v.outstanding;
    }

    int32_t k = findEntry(v, slotId, true);
    if (k < 0)
        stopWith("consistentSet:  SlotReadGrant: slot id not found");
    SlotConsTimeType& e = entry(v, k);
    // Keeps the count right when a slot grants again while its earlier grant is still held.
    if (!e.granted)
        --v.outstanding;
    e.granted = 1;
    e.slotPid = slotPid;
    e.timestamp = ts;
    v.grantData.slotData[static_cast<size_t>(e.slotIndex)] = waveformWord;
    if (v.outstanding > 0)
        return;

    v.answerTimestamp = ts;
    int32_t statics = 0, firstDynamic = -1;
    for (int32_t j = 0; j < entries(v); ++j) {
        if (entry(v, j).isStatic)
            ++statics;
        else if (firstDynamic < 0)
            firstDynamic = j;
    }
    // The last arrival may be a static slot with another count. If it came at 4 while the
    // non-static slots hold 12, the executor gets 12; the transaction is common to all.
    if (statics > 0 && firstDynamic >= 0)
        v.answerTimestamp.acquisitionCounter = entry(v, firstDynamic).timestamp.acquisitionCounter;
    answer(self);
}

void onCancelSet(xPrsNode* self, xSignalNode sig)
{
    SetVars& v = vars(self);
    v.cancelledCount = 0;
    v.cancelSetRead_ndx = xGetWord(sig, 5);
    xNextState(self, "SetCancelled");
}

void onSlotReadCancelIdle(xPrsNode*, xSignalNode)
{
    stopWith("consistentSet:  SlotReadCancel received before CancelSet");
}

void onFlushEnd(xPrsNode* self, xSignalNode) { finish(self); }

void onSlotReadCancel(xPrsNode* self, xSignalNode sig)
{
    SetVars& v = vars(self);
    int32_t k = findEntry(v, xGetWord(sig, 5));
    if (k < 0)
        stopWith("consistentSet: updateCancelledSlotCount: slotId not found");
    SlotConsTimeType& e = entry(v, k);
    v.grantData.slotData[static_cast<size_t>(e.slotIndex)] = 0;
    if (e.cancelled)
        stopWith("consistentSet: updateCancelledSlotCount: slotId cancelled second time");
    e.cancelled = 1;
    // Each entry must be cancelled exactly once; the last one triggers the removal, the report to
    // slot control and the end, in that order.
    if (++v.cancelledCount < entries(v))
        return;
    removeConsistentSet(self);
    xSignalNode done = xNewSignal(sig::SetCancelled, 12);
    xPutWord(done, 5, v.readReqId);
    xPutWord(done, 6, static_cast<int32_t>(v.executorId));
    xPutWord(done, 7, v.cancelSetRead_ndx);
    xOutput(self, &done, v.slotControl);
    finish(self);
}

void ignore(xPrsNode*, xSignalNode) {}

xProcessType bufferSetType("Buffer_Set", nullptr, sizeof(SetVars));

const bool declared = [] {
    bufferSetType.start(setStart);
    bufferSetType.state("Idle")
        .input(sig::StaticSlot, onStaticSlot)
        .input(sig::SlotReadGrant, onSlotReadGrant)
        .input(sig::CancelSet, onCancelSet)
        .input(sig::SlotReadCancel, onSlotReadCancelIdle)
        .discardOthers();
    bufferSetType.state("readGrantQFlush")
        .input(sig::readGrantQFlushEnd, onFlushEnd)
        .input(sig::SlotReadCancel, ignore)
        .input(sig::CancelSet, onCancelSet)
        .discardOthers();
    // A grant or flush marker still queued at the cancellation is dropped here, so the marker
    // cannot end the process before every slot has cancelled.
    bufferSetType.state("SetCancelled")
        .input(sig::SlotReadCancel, onSlotReadCancel)
        .input(sig::SlotReadGrant, ignore)
        .input(sig::readGrantQFlushEnd, ignore)
        .discardOthers();
    return true;
}();

}  // namespace

// Defined after the type and its states because objects in one source file are built in order of
// definition.
const xInstanceSet bufferSetSet("Consistent_Set", &bufferSetType);
