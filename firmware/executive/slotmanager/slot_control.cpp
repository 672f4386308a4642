/*
 * Keeps the table of waveform slots for a process with a single state, and routes executor
 * requests, which name a slot id, to the slot process behind that id. A read also gets a set
 * process, created here and made known to the listed slots. What cannot go on yet is parked in the
 * process variables: readers wait for a slot to be created, writes and time stamp updates for
 * waveform memory, cancellations for a dying slot to finish. Cancel and kill requests take a
 * numbered entry that collects the outstanding answers, and the executor is answered once none is
 * left.
 */
#include "executive/slotmanager/slot_control.h"

#include <cstdlib>
#include <cstring>

#include "executive/signal_ids.h"
#include "executive/slotmanager/buffer_set.h"
#include "executive/slotmanager/rtl_slot.h"
#include "executive/slotmanager/slot_mgr_types.h"
#include "executive/slotmanager/slot_requests.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/wfm_mem.h"
#include "shellSym.h"

// These two pointers are read when slotMgrStart runs. The process keeps its own copies in slotSet
// and bufferSet, so a later change here does not reach a slot control that has started.
const xInstanceSet* slotMgrRtlSlotSet = &rtlSlotSet;
const xInstanceSet* slotMgrBufferSetSet = &bufferSetSet;

namespace {

constexpr int kMemoryRetryTicks = 10;

struct SlotControlVars {
    // Indexed by slotIdToNum(slotId), not by the slot id itself. entryOf converts and checks the
    // range; loops that already hold a slot number index the array directly.
    SlotPidArray slotPids;
    // A read's entry stays from onRead until the removeConsistentSet call or the executor's
    // ReadDoneList takes it out. Whether it is still here decides which way onCancelSetRead
    // cancels the read.
    ReadSetList readSets;
    // Open cancel and kill requests, by request index. Nodes are only appended by smAddress and do
    // not move, so a reference to an entry stays valid while other indexes are addressed.
    RemoveSetRequestArray removeRequests;
    // Index of the newest open request, 0 when none is open. Signals to slots and sets carry the
    // index and their answers bring it back, so an open entry must keep its index.
    int32_t cancelSetRead_ndx;
    // Holds slot numbers, not slot ids. A number is in this set exactly while Write.pending of its
    // entry is 1, and the next set is tied to updateTime.pending in the same way; retryHeld stops
    // slot control when the two disagree.
    WritePendSet writePendingSlots;
    TimeUpdatePendSet timeUpdatePendingSlots;
    int32_t memoryRetryPeriod;
    // Timeout from the latest Read or pendingReadReturned. Queued readers do not store one, so
    // onCreateSlot sends this value with them.
    int32_t latestTimeout;
    // WriteList carries no request id, so its writes go out with the id of the latest Write, or 0
    // before the first one.
    int32_t lastWriteReqId;
    const xInstanceSet* slotSet;
    const xInstanceSet* bufferSet;
};

SlotControlVars& vars(xPrsNode* self) { return xVars<SlotControlVars>(self); }

// Logs the message as it stands and fails the assertion: slot control goes no further.
[[noreturn]] void stopWith(const char* message)
{
    SYS_logMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(message));
    __assert("Assertion failed: Slot_Control stopped, file " __FILE__ "\n");
}

// The table entry of a slot id; an id outside the table stops slot control rather
// than reach past it.
SlotPidEntry& entryOf(xPrsNode* self, WfmSlotIdType slotId, const char* transition)
{
    int num = slotIdToNum(slotId);
    if (num < 0 || num >= SLOT_MGR_SLOTS) {
        SYS_logMsg("Slot_Control: %s: slot id %d is outside the slot table\n",
                   reinterpret_cast<_Vx_usr_arg_t>(transition), static_cast<_Vx_usr_arg_t>(slotId));
        __assert("Assertion failed: Slot_Control stopped, file " __FILE__ "\n");
    }
    return vars(self).slotPids[num];
}

// Every slot of a list, checked against the table before any is handled.
template <typename F>
void forEachSlot(xPrsNode* self, const SlotReqList& list, const char* transition, F fn)
{
    // Only the range of the ids is checked in this first pass. Whether a slot process exists
    // behind an id is left to fn, since a Read may well name a slot that has not been created yet.
    forEachListedSlot(list, [&](WfmSlotIdType id) {
        entryOf(self, id, transition);
        return true;
    });
    forEachListedSlot(list, [&](WfmSlotIdType id) {
        fn(id, entryOf(self, id, transition));
        return true;
    });
}

SignalParamReader paramsOf(xSignalNode sig)
{
    return SignalParamReader(xParams(sig), xSignalSize(sig) - SDT_HEADER_BYTES);
}

// A signal of the given parameters, built by fill and sent to the receiver.
template <typename F>
void output(xPrsNode* self, int32_t id, size_t paramBytes, SDL_PId receiver, F fill)
{
    // The parameter size is fixed before fill runs, and the writer is limited to that size. When a
    // field is added to a signal, the byte count given by the caller has to change with it, or the
    // assertion below fails.
    xSignalNode sig = xNewSignal(id, paramBytes);
    SignalParamWriter w(xParams(sig), paramBytes);
    fill(w);
    SYS_ASSERT(w.ok());
    xOutput(self, &sig, receiver);
}

void outputPidOnly(xPrsNode* self, int32_t id, SDL_PId pid, SDL_PId receiver)
{
    output(self, id, 4, receiver, [&](SignalParamWriter& w) { w.putWord(pid); });
}

void outputWriteSlot(xPrsNode* self, SDL_PId receiver, SDL_PId requester, const TimestampStructType& ts,
                     int32_t writeReqId, int32_t retry)
{
    // The time stamp takes 16 bytes and is aligned to 8, so a pad word follows the requester: 4 +
    // 4 + 16 + 4 + 4 = 32 bytes. UpdateTimestampSlot ends after the time stamp and needs 24.
    output(self, sig::WriteSlot, 32, receiver, [&](SignalParamWriter& w) {
        w.putWord(requester);
        w.put(ts);
        w.putInt(writeReqId);
        w.putInt(retry);
    });
}

void outputReadSlot(xPrsNode* self, SDL_PId receiver, const TimestampStructType& ts, int32_t timeout,
                    SDL_PId setPid, int32_t readReqId, SDL_PId requester)
{
    // With the time stamp first no pad word is needed: 16 bytes and four words make 32. Moving a
    // single word ahead of it would change the size as well as the order.
    output(self, sig::ReadSlot, 32, receiver, [&](SignalParamWriter& w) {
        w.put(ts);
        w.putInt(timeout);
        w.putWord(setPid);
        w.putInt(readReqId);
        w.putWord(requester);
    });
}

void outputUpdateTimestampSlot(xPrsNode* self, SDL_PId receiver, SDL_PId requester,
                               const TimestampStructType& ts)
{
    output(self, sig::UpdateTimestampSlot, 24, receiver, [&](SignalParamWriter& w) {
        w.putWord(requester);
        w.put(ts);
    });
}

void outputSlotIdReply(xPrsNode* self, int32_t id, WfmSlotIdType slotId, SDL_PId receiver)
{
    output(self, id, 4, receiver, [&](SignalParamWriter& w) { w.putInt(slotId); });
}

// Updates of a variable: the operation works on the variable's value (a copy, for it
// is assigned) and the result replaces the variable's nodes.
template <typename S>
void includeIn(S& set, const typename S::Element& e)
{
    smAssign(set, smInclude(e, set), 0);
}
template <typename S>
void deleteFrom(S& set, const typename S::Element& e)
{
    smAssign(set, smDelete(e, set), 0);
}

// Clears the set membership and the pending flag together, which keeps them in step for retryHeld.
// Nothing happens when no write of the slot is held, so callers need not test first.
void forgetHeldWrite(SlotControlVars& v, SlotPidEntry& entry, int num)
{
    if (smIn(num, v.writePendingSlots)) {
        deleteFrom(v.writePendingSlots, num);
        entry.Write.pending = 0;
    }
}

void forgetHeldUpdate(SlotControlVars& v, SlotPidEntry& entry, int num)
{
    if (smIn(num, v.timeUpdatePendingSlots)) {
        deleteFrom(v.timeUpdatePendingSlots, num);
        entry.updateTime.pending = 0;
    }
}

void restartRetryTimer(xPrsNode* self)
{
    // One timer serves all held slots. Each new report starts the period afresh, so the timer runs
    // out one full period after the latest report rather than after the first.
    xResetTimer(self, sig::memoryRetryTimer);
    xSetTimer(self, sig::memoryRetryTimer, vars(self).memoryRetryPeriod);
}

// ---- Start.

void slotControlStart(xPrsNode* self, xSignalNode start)
{
    SlotControlVars& v = vars(self);
    // The two instance set pointers arrive as words made by xPointerToWord in slotControlCreate.
    // They must be turned back into pointers before the words are released.
    uint32_t setWords[2];
    std::memcpy(setWords, xStartParams(start), sizeof setWords);
    v.slotSet = static_cast<const xInstanceSet*>(xWordToPointer(setWords[0]));
    v.bufferSet = static_cast<const xInstanceSet*>(xWordToPointer(setWords[1]));
    xReleaseWord(setWords[0]);
    xReleaseWord(setWords[1]);

    v.readSets = smSetDefault<ReadSetList>();
    v.removeRequests = smSparseDefault<RemoveSetRequestArray>();
    // smAddress copies this element into a node when an index is used for the first time, so it is
    // the state in which a new request entry begins.
    v.removeRequests.defaultElement = defaultRemoveAllSetEntry();
    v.writePendingSlots = smSetDefault<WritePendSet>();
    v.timeUpdatePendingSlots = smSetDefault<TimeUpdatePendSet>();
    for (int k = SLOT_MGR_SLOTS - 1; k >= 0; --k) v.slotPids[k] = defaultSlotPidEntry();
    v.cancelSetRead_ndx = 0;
    v.memoryRetryPeriod = kMemoryRetryTicks;
    v.latestTimeout = 0;
    v.lastWriteReqId = 0;
    for (int32_t call : {sig::isConsistentSetActiveCall, sig::deleteSlotPidsCall, sig::removeConsistentSetCall,
                         sig::checkSlotPidCall})
        xExportRemote(self, call);
    xNextState(self, "Idle");
}

// ---- Slots.

void onCreateSlot(xPrsNode* self, xSignalNode sig)
{
    SlotControlVars& v = vars(self);
    SignalParamReader r = paramsOf(sig);
    int32_t slotId = 0;
    uint32_t waveformWord = 0;
    CreateSlotOptionsType options;
    r.getInt(&slotId);
    r.getWord(&waveformWord);
    r.get(&options);
    SlotPidEntry& entry = entryOf(self, slotId, "CreateSlot");
    if (waveformWord == 0)
        stopWith("Slot_Control: CreateSlot:  Null waveformPtr");
    // The slot pid is cleared by the deleteSlotPids call, not by DeleteSlot, so an id whose
    // process has not made that call yet still counts as existing here.
    if (entry.slotPid != SDL_NULL)
        stopWith("Slot_Control: CreateSlot: this slot already exists");

    SDL_PId writer = self->sender;
    uint8_t params[28] = {};
    SignalParamWriter w(params, sizeof params);
    w.putInt(slotId);
    w.putWord(waveformWord);
    w.putWord(writer);
    w.put(options);
    SDL_PId slot = v.slotSet ? xCreate(self, v.slotSet, params, w.offset()) : SDL_NULL;
    if (slot == SDL_NULL)
        stopWith("CreateSlot:  slot process not created");
    entry.slotPid = slot;
    entry.writerId = writer;

    // Registrations are kept per slot id and may be older than the process. The new slot is told
    // of all of them here, because onReadAllRegistration had no process to send them to.
    for (int32_t n = smLength(entry.readAllConsumers); n >= 1; --n)
        outputPidOnly(self, sig::registerReadAllBuffersSlot, smTake(entry.readAllConsumers, n), slot);
    // Readers go to the slot in the order they were queued. The object is read for the signal,
    // then taken out of the set, and freed last, so the set does not hold a pointer to freed
    // memory.
    while (smLength(entry.pendingReaders) > 0) {
        ReaderObjectPtr reader = smTake(entry.pendingReaders);
        outputReadSlot(self, slot, reader->timestamp, v.latestTimeout, reader->readerSetId, reader->readReqId,
                       reader->executorId);
        deleteFrom(entry.pendingReaders, reader);
        std::free(reader);
    }
}

// This is where the creator gets its answer, not in onCreateSlot: SlotCreated goes out once the
// slot process has reported that it runs. The writer's pid comes back in the signal, so the table
// is not needed.
void onSlotProcessStarted(xPrsNode* self, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    int32_t slotId = 0;
    uint32_t writer = 0;
    r.getInt(&slotId);
    r.getWord(&writer);
    outputSlotIdReply(self, sig::SlotCreated, slotId, writer);
}

void onDeleteSlot(xPrsNode* self, xSignalNode sig)
{
    SlotControlVars& v = vars(self);
    int32_t slotId = xGetWord(sig, 5);
    SlotPidEntry& entry = entryOf(self, slotId, "Delete");
    if (entry.slotPid == SDL_NULL)
        stopWith("Slot_Control: Delete: this slot does not exist");
    if (entry.deleting)
        stopWith("Slot_Control: Delete: this slot is already in the process of being deleted");
    // A deletion has three steps: the flag is set here, the deleteSlotPids call clears slotPid,
    // and slotProcessDeleted clears the flag. Between the last two steps slotPid is null while
    // deleting is still 1, and cancellations are queued in that time.
    entry.deleting = 1;
    outputPidOnly(self, sig::deleteSlotProcess, self->sender, entry.slotPid);
    forgetHeldWrite(v, entry, slotIdToNum(slotId));
    forgetHeldUpdate(v, entry, slotIdToNum(slotId));
}

// ---- Writes.

void passWrite(xPrsNode* self, WfmSlotIdType slotId, SlotPidEntry& entry, const TimestampStructType& ts,
               int32_t writeReqId)
{
    // The final 0 marks a first attempt; retryHeld sends the same signal with 1 for a write that
    // had been held for memory.
    outputWriteSlot(self, entry.slotPid, self->sender, ts, writeReqId, 0);
    entry.lastWriteTime = ts;
    // A held time stamp update belongs to an earlier write. Once a new write is passed on it must
    // not be sent after it, so it is dropped.
    forgetHeldUpdate(vars(self), entry, slotIdToNum(slotId));
}

void onWrite(xPrsNode* self, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    int32_t slotId = 0, writeReqId = 0;
    TimestampStructType ts;
    r.getInt(&slotId);
    r.get(&ts);
    r.getInt(&writeReqId);
    SlotPidEntry& entry = entryOf(self, slotId, "Write");
    vars(self).lastWriteReqId = writeReqId;
    passWrite(self, slotId, entry, ts, writeReqId);
}

void onWriteList(xPrsNode* self, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    SlotReqList list;
    TimestampStructType ts;
    r.get(&list);
    r.get(&ts);
    if (list.numberOfSlots < 1)
        stopWith("Slot_Control:  WriteList received with empty slot list");
    forEachSlot(self, list, "WriteList", [&](WfmSlotIdType id, SlotPidEntry& entry) {
        if (entry.slotPid == SDL_NULL)
            stopWith("Slot_Control: WriteList: one of the slots does not exist");
        passWrite(self, id, entry, ts, vars(self).lastWriteReqId);
    });
}

void onCancelWrite(xPrsNode* self, xSignalNode sig)
{
    int32_t slotId = xGetWord(sig, 5);
    SlotPidEntry& entry = entryOf(self, slotId, "CancelWrite");
    if (entry.writerId != self->sender)
        stopWith("Slot_Control:  CancelWrite: attempt to CancelWrite by  an executor that does not have Write "
                 "permission");
    outputPidOnly(self, sig::CancelWriteSlot, self->sender, entry.slotPid);
    // onTimestampMemoryPending compares reports with this field. Resetting it means that a late
    // report with the time of the cancelled write no longer matches and is not held.
    entry.lastWriteTime = TimestampStructType();
    forgetHeldWrite(vars(self), entry, slotIdToNum(slotId));
}

void onWriteDone(xPrsNode* self, xSignalNode sig)
{
    SlotPidEntry& entry = entryOf(self, xGetWord(sig, 5), "WriteDone");
    outputPidOnly(self, sig::WriteSlotDone, self->sender, entry.slotPid);
}

void onWriteDoneList(xPrsNode* self, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    SlotReqList list;
    r.get(&list);
    if (list.numberOfSlots < 1)
        return;
    forEachSlot(self, list, "WriteDoneList", [&](WfmSlotIdType, SlotPidEntry& entry) {
        outputPidOnly(self, sig::WriteSlotDone, self->sender, entry.slotPid);
    });
}

void onUpdateTimestamp(xPrsNode* self, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    int32_t slotId = 0;
    TimestampStructType ts;
    r.getInt(&slotId);
    r.get(&ts);
    SlotPidEntry& entry = entryOf(self, slotId, "UpdateTimestamp");
    // While an update is held for memory, a newer time stamp replaces the held one and nothing is
    // sent. If times 5 and then 7 arrive while the update is held, the slot gets a single update
    // with 7 at the next retry.
    if (!entry.updateTime.pending)
        outputUpdateTimestampSlot(self, entry.slotPid, self->sender, ts);
    else
        entry.updateTime.timestamp = ts;
}

// ---- Reads.

void queueReader(SlotPidEntry& entry, SDL_PId executor, SDL_PId setPid, int32_t readReqId,
                 const TimestampStructType& ts)
{
    // The queue owns the object made from this record. Whoever takes it out frees it: onCreateSlot
    // after passing it to the slot, or one of the two removal functions when the read is
    // cancelled.
    ReaderObject reader{};
    reader.executorId = executor;
    reader.readerSetId = setPid;
    reader.readReqId = readReqId;
    reader.timestamp = ts;
    includeIn(entry.pendingReaders, newReaderObjectPtr(reader));
}

void onRead(xPrsNode* self, xSignalNode sig)
{
    SlotControlVars& v = vars(self);
    SignalParamReader r = paramsOf(sig);
    int32_t readReqId = 0, timeout = 0;
    SlotReqList list;
    TimestampStructType ts;
    r.getInt(&readReqId);
    r.get(&list);
    r.get(&ts);
    r.getInt(&timeout);
    v.latestTimeout = timeout;
    if (list.numberOfSlots < 1)
        stopWith("Slot_Control:  Read received with empty slot list");
    // An empty handler, run for the range check alone. A bad slot id stops slot control before a
    // set process is created for the read.
    forEachSlot(self, list, "Read", [](WfmSlotIdType, SlotPidEntry&) {});

    SDL_PId requester = self->sender;
    // Written from the descriptor word on, so that the time stamp's 8-byte alignment
    // counts from word 5 as in every other record (words 33-36, after a pad word).
    uint8_t record[132] = {};
    SignalParamWriter w(record, sizeof record);
    w.putWord(0);   // the descriptor, which xCreate fills in
    w.putInt(readReqId);
    w.put(list);
    w.putWord(requester);
    w.put(ts);
    // The descriptor word is left out of what is passed on but was needed for the layout. The time
    // stamp starts at byte 112 of the record, word 5 + 112 / 4 = 33. Counted from word 6 instead,
    // the requester would end at byte 104, already a multiple of 8, so no pad word would be
    // written and the time stamp would land in word 32.
    SDL_PId setPid = v.bufferSet ? xCreate(self, v.bufferSet, record + 4, w.offset() - 4) : SDL_NULL;
    if (setPid == SDL_NULL)
        stopWith("ReadSlot:  set process not created");
    includeIn(v.readSets, ReadSetEntry{requester, readReqId, list, setPid});

    // The set process gets its answers from several slots, so its pid travels with each part of
    // the read. A slot that does not exist yet has its part queued under the slot id until
    // onCreateSlot finds it there.
    forEachSlot(self, list, "Read", [&](WfmSlotIdType, SlotPidEntry& entry) {
        if (entry.slotPid == SDL_NULL)
            queueReader(entry, requester, setPid, readReqId, ts);
        else
            outputReadSlot(self, entry.slotPid, ts, v.latestTimeout, setPid, readReqId, requester);
    });
}

// Puts a reader back in the queue of its slot id with the set and request id it had, so that a
// slot created later under the same id can serve it, or a cancellation can still find it.
void onPendingReadReturned(xPrsNode* self, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    int32_t slotId = 0, readReqId = 0, timeout = 0;
    uint32_t executor = 0, setPid = 0;
    TimestampStructType ts;
    r.getInt(&slotId);
    r.getWord(&executor);
    r.getWord(&setPid);
    r.getInt(&readReqId);
    r.get(&ts);
    r.getInt(&timeout);
    SlotPidEntry& entry = entryOf(self, slotId, "pendingReadReturned");
    vars(self).latestTimeout = timeout;
    queueReader(entry, executor, setPid, readReqId, ts);
}

void onReadDone(xPrsNode*, xSignalNode) { stopWith("Slot_Control:  old ReadDone signal is received"); }

void onReadDoneList(xPrsNode* self, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    int32_t readReqId = 0;
    SlotReqList list;
    r.getInt(&readReqId);
    r.get(&list);
    if (list.numberOfSlots < 1)
        stopWith("Slot_Control:  ReadDoneList received with empty slot list");
    // The executor had the grant, so the read's set has answered, but its own call
    // that forgets it may still be on the way: forgotten here, a cancellation that
    // follows never reaches slots whose readers this release is about to remove.
    SlotControlVars& v = vars(self);
    // Counting down matters because a deletion moves later elements forward. With sets A, B and C
    // where B and C match, n = 3 removes C, n = 2 removes B and n = 1 looks at A. Counting up,
    // removing B would move C to position 2, and position 3 would then give a default element.
    for (int32_t n = smLength(v.readSets); n >= 1; --n) {
        ReadSetEntry set = smTake(v.readSets, n);
        if (set.executorId == self->sender && set.readReqId == readReqId)
            deleteFrom(v.readSets, set);
    }
    forEachSlot(self, list, "ReadDoneList", [&](WfmSlotIdType, SlotPidEntry& entry) {
        if (entry.slotPid == SDL_NULL)
            stopWith("Slot_Control: ReadDoneList: one of the slots does not exist");
        output(self, sig::ReadSlotDone, 8, entry.slotPid, [&](SignalParamWriter& w) {
            w.putWord(self->sender);
            w.putInt(readReqId);
        });
    });
}

void onReadAllRegistration(xPrsNode* self, xSignalNode sig)
{
    SignalParamReader r = paramsOf(sig);
    SlotReqList list;
    r.get(&list);
    if (list.numberOfSlots < 1)
        stopWith("Slot_Control:  RegisterReadAllBuffers or UnregisterReadAllBuffers signal has been received with "
                 "empty slot list");
    bool reg = sig->id == sig::RegisterReadAllBuffers;
    SDL_PId requester = self->sender;
    forEachSlot(self, list, reg ? "RegisterReadAllBuffers" : "UnregisterReadAllBuffers",
                [&](WfmSlotIdType, SlotPidEntry& entry) {
                    // The registration is recorded for the slot id whether or not a process
                    // exists, so it also holds for a slot created later under that id. Registering
                    // twice leaves one entry, and unregistering an unknown consumer changes
                    // nothing.
                    if (reg)
                        includeIn(entry.readAllConsumers, requester);
                    else
                        deleteFrom(entry.readAllConsumers, requester);
                    // A slot that is being deleted is not told, but the table has the change and
                    // the next slot of this id will start from it.
                    if (entry.slotPid != SDL_NULL && !entry.deleting)
                        outputPidOnly(self,
                                      reg ? sig::registerReadAllBuffersSlot : sig::unregisterReadAllBuffersSlot,
                                      requester, entry.slotPid);
                });
}

// ---- Waveform memory retry.

void onWriteMemoryPending(xPrsNode* self, xSignalNode sig)
{
    SlotControlVars& v = vars(self);
    SignalParamReader r = paramsOf(sig);
    int32_t slotId = 0, writeReqId = 0;
    uint32_t writer = 0;
    TimestampStructType ts;
    r.getInt(&slotId);
    r.getWord(&writer);
    r.get(&ts);
    r.getInt(&writeReqId);
    SlotPidEntry& entry = entryOf(self, slotId, "writeMemoryPending");
    // The parameters of the refused write are kept here because retryHeld has to send the whole
    // signal again. A second report for the same slot overwrites them and leaves one entry in the
    // set.
    entry.Write = PendingWriteParameters{1, writer, ts, writeReqId};
    includeIn(v.writePendingSlots, slotIdToNum(slotId));
    restartRetryTimer(self);
}

void onTimestampMemoryPending(xPrsNode* self, xSignalNode sig)
{
    SlotControlVars& v = vars(self);
    SignalParamReader r = paramsOf(sig);
    int32_t slotId = 0;
    uint32_t executor = 0;
    TimestampStructType ts;
    r.getInt(&slotId);
    r.getWord(&executor);
    r.get(&ts);
    SlotPidEntry& entry = entryOf(self, slotId, "timestampMemoryPending");
    // Only an update that belongs to the last write passed on is held. If a write with time 7 has
    // gone out since, a report with time 5 is dropped, as retrying it would put an old time on
    // newer data.
    if (!(ts == entry.lastWriteTime))
        return;
    entry.updateTime = PendingUpdateTimeParameters{1, executor, ts};
    includeIn(v.timeUpdatePendingSlots, slotIdToNum(slotId));
    restartRetryTimer(self);
}

// The slot no longer needs a retry of its write. The number leaves the set along with the flag, so
// that the next retryHeld does not send a write nobody waits for.
void onWritePendingCleared(xPrsNode* self, xSignalNode sig)
{
    SlotControlVars& v = vars(self);
    int32_t slotId = xGetWord(sig, 5);
    SlotPidEntry& entry = entryOf(self, slotId, "writePendingCleared");
    if (smIn(slotIdToNum(slotId), v.writePendingSlots))
        deleteFrom(v.writePendingSlots, slotIdToNum(slotId));
    entry.Write.pending = 0;
}

// Held updates first, then held writes, each from the most recently held.
void retryHeld(xPrsNode* self)
{
    SlotControlVars& v = vars(self);
    // Entries are removed while the loop runs, so it counts down to keep the positions still to be
    // visited unchanged. Each held update is sent once and forgotten; a slot that lacks memory
    // again has to report it again.
    for (int32_t n = smLength(v.timeUpdatePendingSlots); n >= 1; --n) {
        int32_t num = smTake(v.timeUpdatePendingSlots, n);
        SlotPidEntry& entry = v.slotPids[num];
        if (!entry.updateTime.pending)
            stopWith("Slot_Control: BufferReleased: updateTime!pending == False");
        outputUpdateTimestampSlot(self, entry.slotPid, entry.updateTime.executorId, entry.updateTime.timestamp);
        entry.updateTime.pending = 0;
        deleteFrom(v.timeUpdatePendingSlots, num);
    }
    for (int32_t n = smLength(v.writePendingSlots); n >= 1; --n) {
        int32_t num = smTake(v.writePendingSlots, n);
        SlotPidEntry& entry = v.slotPids[num];
        if (!entry.Write.pending)
            stopWith("Slot_Control: BufferReleased: Write!pending == False");
        outputWriteSlot(self, entry.slotPid, entry.Write.executorId, entry.Write.timestamp, entry.Write.writeReqId,
                        1);
        entry.Write.pending = 0;
        deleteFrom(v.writePendingSlots, num);
    }
}

void onBufferReleased(xPrsNode* self, xSignalNode)
{
    // The release itself triggers the retry, so the timer is not needed now. It starts again with
    // the next report of missing memory.
    xResetTimer(self, sig::memoryRetryTimer);
    retryHeld(self);
}

void onMemoryRetryTimer(xPrsNode* self, xSignalNode)
{
    // Covers memory freed without a BufferReleased signal reaching this process. As long as the
    // flag reports nothing freed, the held requests stay as they are and another period starts.
    if (checkWfmMemFreedFlag())
        retryHeld(self);
    else
        restartRetryTimer(self);
}

// ---- Cancellation and kill.

RemoveAllSetEntry& requestAt(SlotControlVars& v, int32_t ndx) { return smAddress(v.removeRequests, ndx); }

// A new request entry at the next index; its sets start empty.
RemoveAllSetEntry& openRequest(SlotControlVars& v, SDL_PId executor, bool cancelAll, bool kill)
{
    // The index is raised first, so the first request gets 1 and 0 can mean none. The node may
    // come from an earlier request with the same index, so the fields that the new request relies
    // on are set again here.
    RemoveAllSetEntry& e = requestAt(v, ++v.cancelSetRead_ndx);
    e.executorId = executor;
    e.cancelAll = cancelAll ? 1 : 0;
    e.kill = kill ? 1 : 0;
    // readsDone and killSlots are reset for kill requests alone, because they are read only where
    // kill is set or a killed slot answers.
    if (kill)
        e.readsDone = 0;
    smAssign(e.cancelSets, smSetEmpty<SetOfConsistentSets>(), 0);
    smAssign(e.cancelSlots, smSetEmpty<SlotSet>(), 0);
    if (kill)
        smAssign(e.killSlots, smSetEmpty<SlotSet>(), 0);
    return e;
}

// Entries released below the newest stay free until the newest goes too.
void releaseRequest(SlotControlVars& v, int32_t ndx)
{
    // A null executor marks the entry as free. It also makes the executor check in the answer
    // handlers reject an answer that arrives for a request already settled.
    requestAt(v, ndx).executorId = SDL_NULL;
    if (ndx != v.cancelSetRead_ndx)
        return;
    // Suppose requests 1, 2 and 3 are open. Settling 2 only marks it free, as 3 is newer. Settling
    // 3 then steps down past 3 and past the free 2 and stops at 1, which is still open, so the
    // next request gets index 2 again.
    do
        --v.cancelSetRead_ndx;
    while (v.cancelSetRead_ndx >= 1 && requestAt(v, v.cancelSetRead_ndx).executorId == SDL_NULL);
}

// For a request settled in the transition that opened it.
void releaseNewestRequest(SlotControlVars& v)
{
    // A single step is enough. releaseRequest leaves an open entry as the newest, or index 0, so
    // whatever lay below the request just opened is still open or there is none.
    requestAt(v, v.cancelSetRead_ndx).executorId = SDL_NULL;
    --v.cancelSetRead_ndx;
}

void outputReply(xPrsNode* self, int32_t id, SDL_PId receiver)
{
    xSignalNode sig = xNewSignal(id, 0);
    xOutput(self, &sig, receiver);
}

void outputSetReadCancelled(xPrsNode* self, int32_t readReqId, SDL_PId receiver)
{
    output(self, sig::SetReadCancelled, 4, receiver, [&](SignalParamWriter& w) { w.putInt(readReqId); });
}

void outputSlotCancel(xPrsNode* self, int32_t id, SDL_PId receiver, SDL_PId executor, int32_t ndx,
                      const int32_t* readReqId)
{
    // Requests that concern all reads of the executor or the whole slot have no request id; they
    // pass a null pointer and the signal is one word shorter, 8 bytes instead of 12.
    output(self, id, readReqId ? 12 : 8, receiver, [&](SignalParamWriter& w) {
        w.putWord(executor);
        w.putInt(ndx);
        if (readReqId)
            w.putInt(*readReqId);
    });
}

void outputCancelSet(xPrsNode* self, SDL_PId setPid, int32_t ndx)
{
    output(self, sig::CancelSet, 4, setPid, [&](SignalParamWriter& w) { w.putInt(ndx); });
}

// The cancellation is stored with its request index, so settlePendingCancels can answer the right
// request later. setRead tells it whether the set has to be notified, or the slot is awaited in
// cancelSlots instead.
void queueCancel(SlotPidEntry& entry, SDL_PId executor, int32_t ndx, int32_t readReqId, bool setRead)
{
    includeIn(entry.pendingCancels,
              newPendCancelReadObjectPtr(PendCancelReadObject{executor, ndx, readReqId, setRead ? 1 : 0}));
}

void removeFromSlotPendReaderList(xPrsNode* self, SDL_PId executor, WfmSlotIdType slotId, SlotPidEntry& entry,
                                  int32_t readReqId, bool notify)
{
    // Counting down keeps the unvisited positions valid while readers are removed. With notify
    // set, the set process is told before the reader object is freed, since the set's pid is read
    // from that object.
    for (int32_t n = smLength(entry.pendingReaders); n >= 1; --n) {
        ReaderObjectPtr reader = smTake(entry.pendingReaders, n);
        if (reader->executorId != executor || reader->readReqId != readReqId)
            continue;
        if (notify)
            outputSlotIdReply(self, sig::SlotReadCancel, slotId, reader->readerSetId);
        deleteFrom(entry.pendingReaders, reader);
        std::free(reader);
    }
}

void removeAllFromSlotPendReaderList(SDL_PId executor, SlotPidEntry& entry)
{
    for (int32_t n = smLength(entry.pendingReaders); n >= 1; --n) {
        ReaderObjectPtr reader = smTake(entry.pendingReaders, n);
        if (reader->executorId != executor)
            continue;
        deleteFrom(entry.pendingReaders, reader);
        std::free(reader);
    }
}

// A read whose set has granted already.
void CancelReadPerSlot(xPrsNode* self, SDL_PId executor, WfmSlotIdType slotId, int32_t ndx, int32_t readReqId)
{
    SlotControlVars& v = vars(self);
    SlotPidEntry& entry = entryOf(self, slotId, "CancelSetRead");
    // Three cases: a live process is asked and its answer awaited; with no process and no deletion
    // the read can only be in the queue here and is removed at once; while the process winds down,
    // the cancellation waits for its end. Only the first and the last leave something in
    // cancelSlots.
    if (entry.slotPid != SDL_NULL) {
        outputSlotCancel(self, sig::CancelReadSlot, entry.slotPid, executor, ndx, &readReqId);
        includeIn(requestAt(v, ndx).cancelSlots, slotId);
    } else if (!entry.deleting) {
        removeFromSlotPendReaderList(self, executor, slotId, entry, readReqId, false);
    } else {
        queueCancel(entry, executor, ndx, readReqId, false);
        includeIn(requestAt(v, ndx).cancelSlots, slotId);
    }
}

// The read of a set being cancelled: the set's own answer is awaited.
void CancelSetReadPerSlot2(xPrsNode* self, SDL_PId executor, WfmSlotIdType slotId, int32_t ndx,
                           int32_t readReqId)
{
    // Unlike CancelReadPerSlot, nothing is added to cancelSlots in any of the cases. The request
    // is held open by cancelSets until SetCancelled comes, so an extra slot entry would wait for
    // an answer that is not counted here.
    SlotPidEntry& entry = entryOf(self, slotId, "CancelSetRead");
    if (entry.slotPid != SDL_NULL)
        outputSlotCancel(self, sig::CancelReadSetSlot, entry.slotPid, executor, ndx, &readReqId);
    else if (!entry.deleting)
        removeFromSlotPendReaderList(self, executor, slotId, entry, readReqId, true);
    else
        queueCancel(entry, executor, ndx, readReqId, true);
}

// A live slot is asked even if the executor has no read there, because its readers are not known
// in this table. The request therefore waits for every live slot, not just for those actually in
// use.
void CancelAllReadsPerSlot(xPrsNode* self, SDL_PId executor, WfmSlotIdType slotId, int32_t ndx)
{
    SlotControlVars& v = vars(self);
    SlotPidEntry& entry = entryOf(self, slotId, "CancelAllSetReads");
    if (entry.slotPid != SDL_NULL) {
        outputSlotCancel(self, sig::cancelAllReadsSlot, entry.slotPid, executor, ndx, nullptr);
        includeIn(requestAt(v, ndx).cancelSlots, slotId);
    } else if (!entry.deleting) {
        removeAllFromSlotPendReaderList(executor, entry);
    } else {
        queueCancel(entry, executor, ndx, 0, false);
        includeIn(requestAt(v, ndx).cancelSlots, slotId);
    }
}

// Goes by the writer recorded at creation, so slots of other executors are untouched. Held writes
// and updates are dropped as well, or the next retry would start a write that has just been
// cancelled.
void cancelAllWrites(xPrsNode* self, SDL_PId executor)
{
    SlotControlVars& v = vars(self);
    for (int num = SLOT_MGR_SLOTS - 1; num >= 0; --num) {
        SlotPidEntry& entry = v.slotPids[num];
        if (entry.slotPid == SDL_NULL || entry.writerId != executor)
            continue;
        outputPidOnly(self, sig::CancelWriteSlot, executor, entry.slotPid);
        forgetHeldWrite(v, entry, num);
        forgetHeldUpdate(v, entry, num);
    }
}

void killAllSlots(xPrsNode* self, SDL_PId executor)
{
    SlotControlVars& v = vars(self);
    int32_t ndx = v.cancelSetRead_ndx;
    RemoveAllSetEntry& request = requestAt(v, ndx);
    for (int num = SLOT_MGR_SLOTS - 1; num >= 0; --num) {
        SlotPidEntry& entry = v.slotPids[num];
        if (entry.slotPid == SDL_NULL || entry.writerId != executor)
            continue;
        outputSlotCancel(self, sig::KillSlot, entry.slotPid, executor, ndx, nullptr);
        // The slot has to be in killSlots before its SlotKilled can be counted off. Setting
        // deleting as well makes later cancellations wait for the end of the process once its pid
        // is gone.
        includeIn(request.killSlots, numToSlotId(num));
        entry.deleting = 1;
    }
    // Both halves of the request must be finished before the reply. If reads are still being
    // cancelled, readsDone is 0 and finishCancel sends the reply later.
    if (smLength(request.killSlots) == 0 && request.readsDone) {
        outputReply(self, sig::SlotsKilled, executor);
        releaseNewestRequest(v);
    }
}

void finishCancel(xPrsNode* self, SDL_PId executor, int32_t ndx, int32_t readReqId)
{
    SlotControlVars& v = vars(self);
    RemoveAllSetEntry& request = requestAt(v, ndx);
    // Called after each answer, but goes on only when the last one is in. With two sets and three
    // slots outstanding, the first four answers return here and the fifth sends the reply.
    if (smLength(request.cancelSets) > 0 || smLength(request.cancelSlots) > 0)
        return;
    if (!request.cancelAll) {
        outputSetReadCancelled(self, readReqId, executor);
    } else if (!request.kill) {
        outputReply(self, sig::AllSetReadsCancelled, executor);
    } else if (smLength(request.killSlots) > 0) {
        // The reads are finished but slots are still dying. The flag passes the final reply to
        // KillSlotDone, and the entry must stay open until then.
        request.readsDone = 1;
        return;
    } else {
        outputReply(self, sig::SlotsKilled, executor);
    }
    releaseRequest(v, ndx);
}

void CancelReadSetDone(xPrsNode* self, SDL_PId executor, int32_t readReqId, int32_t ndx)
{
    deleteFrom(requestAt(vars(self), ndx).cancelSets, readReqId);
    finishCancel(self, executor, ndx, readReqId);
}

void CancelReadSlotDone(xPrsNode* self, SDL_PId executor, WfmSlotIdType slotId, int32_t ndx, int32_t readReqId)
{
    RemoveAllSetEntry& request = requestAt(vars(self), ndx);
    // After an answer for a slot is counted off, finishCancel decides whether it was the last. The
    // readReqId is passed along because a SetReadCancelled reply has to name the read.
    if (smIn(slotId, request.cancelSlots))
        deleteFrom(request.cancelSlots, slotId);
    finishCancel(self, executor, ndx, readReqId);
}

void KillSlotDone(xPrsNode* self, SDL_PId executor, WfmSlotIdType slotId, int32_t ndx)
{
    SlotControlVars& v = vars(self);
    RemoveAllSetEntry& request = requestAt(v, ndx);
    deleteFrom(request.killSlots, slotId);
    // Reads and slots may finish in either order. If the last slot dies first, readsDone is still
    // 0 and finishCancel replies; if the reads finish first, the reply is sent from here. Either
    // way there is one SlotsKilled.
    if (smLength(request.killSlots) > 0 || !request.readsDone)
        return;
    releaseRequest(v, ndx);
    outputReply(self, sig::SlotsKilled, executor);
}

void onCancelSetRead(xPrsNode* self, xSignalNode sig)
{
    SlotControlVars& v = vars(self);
    SignalParamReader r = paramsOf(sig);
    int32_t readReqId = 0;
    SlotReqList list;
    r.getInt(&readReqId);
    r.get(&list);
    SDL_PId requester = self->sender;
    forEachSlot(self, list, "CancelSetRead", [](WfmSlotIdType, SlotPidEntry&) {});
    RemoveAllSetEntry& request = openRequest(v, requester, false, false);
    int32_t ndx = v.cancelSetRead_ndx;

    // An entry found here means that the set is still registered. It is asked to end, the slots
    // are told to give up the read, and the reply waits for SetCancelled. If no entry matches, the
    // read is cancelled slot by slot below.
    for (int32_t n = smLength(v.readSets); n >= 1; --n) {
        ReadSetEntry set = smTake(v.readSets, n);
        if (set.executorId != requester || set.readReqId != readReqId)
            continue;
        // The list in the signal, not the stored one, is used to reach the slots. A list of
        // another length would leave some slots of the set without a cancellation, so slot control
        // stops.
        if (set.slotList.numberOfSlots != list.numberOfSlots)
            stopWith("Slot_Control:  CancelSetRead received with wrong numberOfSlots  in slotList");
        outputCancelSet(self, set.setPid, ndx);
        includeIn(request.cancelSets, readReqId);
        forEachListedSlot(list, [&](WfmSlotIdType id) {
            CancelSetReadPerSlot2(self, requester, id, ndx, readReqId);
            return true;
        });
        return;
    }
    forEachListedSlot(list, [&](WfmSlotIdType id) {
        CancelReadPerSlot(self, requester, id, ndx, readReqId);
        return true;
    });
    // The reads, if there were any, sat in queues here and are gone already. No answer will come
    // that could finish the request, so the reply is sent now and the entry released.
    if (smLength(request.cancelSlots) == 0) {
        outputSetReadCancelled(self, readReqId, requester);
        releaseNewestRequest(v);
    }
}

// Every set and slot read of the requester, as CancelAllSetReads and KillSlots both
// cancel them: a slot winding down keeps the requester's pending reads until its end,
// where the set reads are given up with notice to their sets. True when nothing was
// involved.
bool cancelAllReadsOf(xPrsNode* self, SDL_PId requester, RemoveAllSetEntry& request, int32_t ndx)
{
    SlotControlVars& v = vars(self);
    // Sets come before the sweep over all slots. The sweep drops queued readers without notice, so
    // if it ran first, the set processes would not hear from those slots and could not end.
    for (int32_t n = smLength(v.readSets); n >= 1; --n) {
        ReadSetEntry set = smTake(v.readSets, n);
        if (set.executorId != requester)
            continue;
        outputCancelSet(self, set.setPid, ndx);
        includeIn(request.cancelSets, set.readReqId);
        forEachListedSlot(set.slotList, [&](WfmSlotIdType id) {
            CancelSetReadPerSlot2(self, requester, id, ndx, set.readReqId);
            return true;
        });
    }
    // The sweep also catches reads whose set has left readSets, for instance because it granted
    // them, which the loop above cannot find.
    for (int num = SLOT_MGR_SLOTS - 1; num >= 0; --num) CancelAllReadsPerSlot(self, requester, numToSlotId(num), ndx);
    return smLength(request.cancelSets) == 0 && smLength(request.cancelSlots) == 0;
}

void onCancelAllSetReads(xPrsNode* self, xSignalNode)
{
    SlotControlVars& v = vars(self);
    SDL_PId requester = self->sender;
    RemoveAllSetEntry& request = openRequest(v, requester, true, false);
    if (cancelAllReadsOf(self, requester, request, v.cancelSetRead_ndx)) {
        outputReply(self, sig::AllSetReadsCancelled, requester);
        releaseNewestRequest(v);
    }
}

void onKillSlots(xPrsNode* self, xSignalNode)
{
    SlotControlVars& v = vars(self);
    SDL_PId requester = self->sender;
    RemoveAllSetEntry& request = openRequest(v, requester, true, true);
    // This must be decided before killAllSlots, which tests readsDone for its immediate reply.
    // With no slots and no sets at all, readsDone is 1, killSlots stays empty and SlotsKilled goes
    // out in this same transition.
    if (cancelAllReadsOf(self, requester, request, v.cancelSetRead_ndx))
        request.readsDone = 1;
    cancelAllWrites(self, requester);
    killAllSlots(self, requester);
}

void onSetCancelled(xPrsNode* self, xSignalNode sig)
{
    int32_t readReqId = xGetWord(sig, 5);
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 6));
    int32_t ndx = xGetWord(sig, 7);
    // An index can be reused after its request is settled, so the index alone does not identify
    // the request. The executor has to match as well before the answer is counted.
    if (requestAt(vars(self), ndx).executorId != executor)
        stopWith("Slot_Control:  SetCancelled: executorId != cancelSetRead_ndx_executorId");
    CancelReadSetDone(self, executor, readReqId, ndx);
}

void onReadSlotCancelled(xPrsNode* self, xSignalNode sig)
{
    WfmSlotIdType slotId = xGetWord(sig, 5);
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 6));
    int32_t ndx = xGetWord(sig, 7);
    int32_t readReqId = xGetWord(sig, 8);
    if (requestAt(vars(self), ndx).executorId != executor)
        stopWith("Slot_Control:  ReadSlotCancelled: wrong executorId");
    CancelReadSlotDone(self, executor, slotId, ndx, readReqId);
}

// Cancellations that reached the slot id while its process wound down, in the order
// they came.
void settlePendingCancels(xPrsNode* self, WfmSlotIdType slotId, SlotPidEntry& entry)
{
    SlotControlVars& v = vars(self);
    // Takes the first element each time and removes it, so the loop ends when the queue is empty.
    // The cancellation object is owned by the queue and is freed after its fields have been used.
    while (smLength(entry.pendingCancels) > 0) {
        PendCancelReadObjectPtr c = smTake(entry.pendingCancels);
        // A set read is given up with notice also when all reads are cancelled: its
        // set ends, and answers for it, only once every slot has told it.
        if (!requestAt(v, c->cancelSetRead_ndx).cancelAll || c->setRead) {
            removeFromSlotPendReaderList(self, c->executorId, slotId, entry, c->readReqId, c->setRead != 0);
            // A set read was never entered in cancelSlots, so there is no slot answer to count.
            // Its request moves on when the set itself reports SetCancelled.
            if (!c->setRead)
                CancelReadSlotDone(self, c->executorId, slotId, c->cancelSetRead_ndx, c->readReqId);
        } else {
            removeAllFromSlotPendReaderList(c->executorId, entry);
            CancelReadSlotDone(self, c->executorId, slotId, c->cancelSetRead_ndx, c->readReqId);
        }
        deleteFrom(entry.pendingCancels, c);
        std::free(c);
    }
}

// Cancellations queued while the slot died are settled here too, as at the end of a
// deletion: no later slotProcessDeleted of the id may come, and the requests that
// await them would never be answered.
void onSlotKilled(xPrsNode* self, xSignalNode sig)
{
    WfmSlotIdType slotId = xGetWord(sig, 5);
    auto executor = static_cast<SDL_PId>(xGetWord(sig, 6));
    int32_t ndx = xGetWord(sig, 7);
    SlotPidEntry& entry = entryOf(self, slotId, "SlotKilled");
    entry.deleting = 0;
    entry.writerId = SDL_NULL;
    if (requestAt(vars(self), ndx).executorId != executor)
        stopWith("SlotKilled:  wrong executorId");
    // If these cancellations complete the reads of the kill request itself, finishCancel still
    // sees this slot in killSlots and sets readsDone. KillSlotDone below then removes the slot and
    // can send the reply.
    settlePendingCancels(self, slotId, entry);
    KillSlotDone(self, executor, slotId, ndx);
}

// End of a normal deletion. The writer is taken from the signal because the entry's own field is
// cleared here; readers still queued under the id stay for the next slot that gets it.
void onSlotProcessDeleted(xPrsNode* self, xSignalNode sig)
{
    WfmSlotIdType slotId = xGetWord(sig, 5);
    auto writer = static_cast<SDL_PId>(xGetWord(sig, 6));
    SlotPidEntry& entry = entryOf(self, slotId, "slotProcessDeleted");
    entry.deleting = 0;
    entry.writerId = SDL_NULL;
    settlePendingCancels(self, slotId, entry);
    outputSlotIdReply(self, sig::SlotDeleted, slotId, writer);
}

// ---- Exported procedures.

void onIsConsistentSetActive(xPrsNode* self, xSignalNode call)
{
    SlotControlVars& v = vars(self);
    SDL_PId setPid = static_cast<SDL_PId>(xGetWord(call, 6));
    bool active = false;
    // The search ends at the first entry with this pid. The answer turns to 0 as soon as the read
    // is forgotten, which may be through ReadDoneList before the set makes its own removal call.
    for (int32_t n = smLength(v.readSets); n >= 1 && !active; --n) active = smTake(v.readSets, n).setPid == setPid;
    xSignalNode reply = xRemoteReply(call);
    xPutWord(reply, 5, active ? 1 : 0);
    xOutput(self, &reply, call->sender);
}

// Called while the slot process is ending. From here on no signal is addressed to its pid, and
// dropping held work keeps retryHeld from using the null pid. The deleting flag is left alone, as
// the end of the process is still to be reported.
void onDeleteSlotPids(xPrsNode* self, xSignalNode call)
{
    SlotControlVars& v = vars(self);
    int32_t slotId = xGetWord(call, 6);
    SlotPidEntry& entry = entryOf(self, slotId, "deleteSlotPids");
    entry.slotPid = SDL_NULL;
    entry.Write.pending = 0;
    entry.updateTime.pending = 0;
    int32_t num = slotIdToNum(slotId);
    if (smIn(num, v.writePendingSlots))
        deleteFrom(v.writePendingSlots, num);
    if (smIn(num, v.timeUpdatePendingSlots))
        deleteFrom(v.timeUpdatePendingSlots, num);
    xSignalNode reply = xNewSignal(sig::deleteSlotPidsReply, 0);
    xOutput(self, &reply, call->sender);
}

void onRemoveConsistentSet(xPrsNode* self, xSignalNode call)
{
    SlotControlVars& v = vars(self);
    // After the call's number in word 5.
    SignalParamReader r(xParams(call) + 4, xSignalSize(call) - SDT_HEADER_BYTES - 4);
    // Filled with the same fields that onRead stored, because the deletion looks for an equal
    // entry. If ReadDoneList has already removed it, none is found, the list stays as it is and
    // the caller still gets its reply.
    ReadSetEntry e{};
    uint32_t executor = 0, setPid = 0;
    r.getWord(&executor);
    r.getInt(&e.readReqId);
    r.getWord(&setPid);
    r.get(&e.slotList);
    e.executorId = executor;
    e.setPid = setPid;
    deleteFrom(v.readSets, e);
    xSignalNode reply = xNewSignal(sig::removeConsistentSetReply, 0);
    xOutput(self, &reply, call->sender);
}

// Returns SDL_NULL in the reply both before a slot is created and after deleteSlotPids, so a
// caller cannot tell a free id from one whose process is still winding down.
void onCheckSlotPid(xPrsNode* self, xSignalNode call)
{
    SlotPidEntry& entry = entryOf(self, xGetWord(call, 6), "checkSlotPid");
    xSignalNode reply = xRemoteReply(call);
    xPutWord(reply, 5, static_cast<int32_t>(entry.slotPid));
    xOutput(self, &reply, call->sender);
}

xProcessType slotControlType("Slot_Control", nullptr, sizeof(SlotControlVars));

// The initializer runs during static construction and fills in the transitions. slotControlType
// stands above it in the same source, which guarantees that it is constructed first.
const bool declared = [] {
    slotControlType.start(slotControlStart);
    // There is one state, so no request is refused because of what is in progress. Anything that
    // has to wait is recorded in the variables, and every handler must leave these consistent when
    // it returns.
    slotControlType.state("Idle")
        .input(sig::CreateSlot, onCreateSlot)
        .input(sig::DeleteSlot, onDeleteSlot)
        .input(sig::Write, onWrite)
        .input(sig::WriteList, onWriteList)
        .input(sig::CancelWrite, onCancelWrite)
        .input(sig::WriteDone, onWriteDone)
        .input(sig::WriteDoneList, onWriteDoneList)
        .input(sig::UpdateTimestamp, onUpdateTimestamp)
        .input(sig::Read, onRead)
        .input(sig::ReadDone, onReadDone)
        .input(sig::ReadDoneList, onReadDoneList)
        .input(sig::RegisterReadAllBuffers, onReadAllRegistration)
        .input(sig::UnregisterReadAllBuffers, onReadAllRegistration)
        .input(sig::slotProcessStarted, onSlotProcessStarted)
        .input(sig::writeMemoryPending, onWriteMemoryPending)
        .input(sig::writePendingCleared, onWritePendingCleared)
        .input(sig::timestampMemoryPending, onTimestampMemoryPending)
        .input(sig::BufferReleased, onBufferReleased)
        .input(sig::memoryRetryTimer, onMemoryRetryTimer)
        .input(sig::pendingReadReturned, onPendingReadReturned)
        .input(sig::CancelSetRead, onCancelSetRead)
        .input(sig::CancelAllSetReads, onCancelAllSetReads)
        .input(sig::KillSlots, onKillSlots)
        .input(sig::SetCancelled, onSetCancelled)
        .input(sig::ReadSlotCancelled, onReadSlotCancelled)
        .input(sig::SlotKilled, onSlotKilled)
        .input(sig::slotProcessDeleted, onSlotProcessDeleted)
        .input(sig::isConsistentSetActiveCall, onIsConsistentSetActive)
        .input(sig::deleteSlotPidsCall, onDeleteSlotPids)
        .input(sig::removeConsistentSetCall, onRemoveConsistentSet)
        .input(sig::checkSlotPidCall, onCheckSlotPid);
    return true;
}();

SDL_PId boardSlotControl = SDL_NULL;

}  // namespace

const xInstanceSet slotControlSet("Slot_Control", &slotControlType);

SDL_PId slotControlCreate(const xInstanceSet* slotSet, const xInstanceSet* bufferSet)
{
    // The start parameters are 32-bit words, so the pointers are packed here and unpacked in the
    // same order, slot set first, by slotControlStart, which also releases the words.
    uint32_t setWords[2] = {xPointerToWord(const_cast<xInstanceSet*>(slotSet)),
                            xPointerToWord(const_cast<xInstanceSet*>(bufferSet))};
    SDL_PId pid = xCreate(nullptr, &slotControlSet, setWords, sizeof setWords);
    // Points the environment's queue at the process just created. Calling this function again
    // would redirect it to the newer process; the guard against a second one is in slotMgrStart.
    slotMgr_env_mq = xQueueOfPid(pid);
    return pid;
}

int slotMgrStart()
{
    // A second call logs and returns ERROR without touching the running process, so the pid kept
    // in boardSlotControl and the environment queue still refer to the first one.
    if (boardSlotControl != SDL_NULL) {
        SYS_logMsg("slotMgrStart: Slot_Control exists already\n");
        return ERROR;
    }
    boardSlotControl = slotControlCreate(slotMgrRtlSlotSet, slotMgrBufferSetSet);
    return OK;
}

SHELL_FUNC(slotMgrStart);
