/*
 * Builds signal records on the caller's stack and posts them: requests into slot control's one
 * queue, replies into the queue of the process they name. Each send function constructs a Record
 * with its tabled size and signal id, appends the parameters in the order the receiver has to read
 * them back, and hands the record to request() or reply(). Nothing is kept between calls except
 * the queue id, which has to be set before the first request. The last function fills a waveform
 * with generated samples and can dump it once on demand.
 */
#include "executive/slotmanager/slot_requests.h"

#include <cstring>

#include "executive/signal_ids.h"
#include "platform/test_signal.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_facade.h"

// request() uses this id as it stands, so the start-up's assignment has to come before the first
// request.
MSG_Q_ID slotMgr_env_mq = nullptr;
int dumpHeaderDebug = 0;

namespace {

// A record of the tabled size on the caller's stack, zeroed, with its header.
template <int Size>
struct Record {
    // A size beyond the limit fails to compile, so no send function has to check its length at run
    // time.
    static_assert(Size <= SDT_MAX_RECORD);
    // Zeroed first, so pad words and the rounding at the end of a record go out as 0 rather than
    // as leftover stack contents. Declared before params, which points into it.
    alignas(8) uint8_t bytes[Size] = {};
    // Writes behind the header only. A record of 20 bytes leaves it a capacity of 0, which suits
    // the signals without parameters.
    SignalParamWriter params{bytes + SDT_HEADER_BYTES, Size - SDT_HEADER_BYTES};

    Record(int32_t id, SDL_PId sender, SDL_PId receiver)
    {
        auto* h = reinterpret_cast<xSignalHeader*>(bytes);
        h->id = id;
        h->sender = sender;
        h->receiver = receiver;
    }
    // A copy's params would still point into the bytes of the original, so records are passed by
    // reference only.
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
};

template <int Size>
void request(Record<Size>& r)
{
    // The queue is fixed: the receiver in the header does not steer the record. msgQSend copies
    // the bytes, so the record on the stack may end once it returns, and normal priority queues at
    // the tail, which keeps one task's requests in the order sent.
    msgQSend(slotMgr_env_mq, reinterpret_cast<char*>(r.bytes), Size, WAIT_FOREVER, MSG_PRI_NORMAL);
}

template <int Size>
void reply(Record<Size>& r, SDL_PId receiver)
{
    // Here the pid picks the queue, so it must be the same one that was written into the header.
    xSendWaiting(receiver, r.bytes, Size);
}

}  // namespace

// ---- Requests.

void sendCancelSetRead(SDL_PId sender, SDL_PId receiver, const int32_t* readReqId, const SlotReqList* slots)
{
    // 20 bytes of header, 4 for the request id and 96 for the slot list (23 cells and the count, 4
    // bytes each) make 120.
    Record<SLOT_REQ_CANCEL_SET_READ_BYTES> r(sig::CancelSetRead, sender, receiver);
    r.params.putInt(*readReqId);
    r.params.put(*slots);
    request(r);
}

void sendCancelWrite(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId)
{
    Record<SLOT_REQ_CANCEL_WRITE_BYTES> r(sig::CancelWrite, sender, receiver);
    r.params.putInt(slotId);
    request(r);
}

void sendCancelAllSetReads(SDL_PId sender, SDL_PId receiver)
{
    // With no parameters, the sender in the header is all that tells one executor's request from
    // another's.
    Record<SLOT_REQ_CANCEL_ALL_SET_READS_BYTES> r(sig::CancelAllSetReads, sender, receiver);
    request(r);
}

void sendCreateSlot(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId, WfmFacade* waveformPtr,
                    const CreateSlotOptionsType* options)
{
    Record<SLOT_REQ_CREATE_SLOT_BYTES> r(sig::CreateSlot, sender, receiver);
    r.params.putInt(slotId);
    // The waveform travels as a one-word handle, not as its contents, so it has to outlive this
    // call.
    r.params.putWord(xPointerToWord(waveformPtr));
    r.params.put(*options);
    request(r);
}

void sendDeleteSlot(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId)
{
    Record<SLOT_REQ_DELETE_SLOT_BYTES> r(sig::DeleteSlot, sender, receiver);
    r.params.putInt(slotId);
    request(r);
}

void sendKillSlots(SDL_PId sender, SDL_PId receiver)
{
    Record<SLOT_REQ_KILL_SLOTS_BYTES> r(sig::KillSlots, sender, receiver);
    request(r);
}

void sendReadDone(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId, const int32_t* readReqId)
{
    // The slot id comes first here, while the list form below starts with the request id; the two
    // layouts are not interchangeable.
    Record<SLOT_REQ_READ_DONE_BYTES> r(sig::ReadDone, sender, receiver);
    r.params.putInt(slotId);
    r.params.putInt(*readReqId);
    request(r);
}

void sendReadDoneList(SDL_PId sender, SDL_PId receiver, const int32_t* readReqId, const SlotReqList* slots)
{
    Record<SLOT_REQ_READ_DONE_LIST_BYTES> r(sig::ReadDoneList, sender, receiver);
    r.params.putInt(*readReqId);
    r.params.put(*slots);
    request(r);
}

void sendRead(SDL_PId sender, SDL_PId receiver, const int32_t* readReqId, const SlotReqList* slots,
              const TimestampStructType* timestamp, int32_t timeout)
{
    // Parameters: id 4 and list 96 end at 100, a pad word brings the time stamp to 104, it ends at
    // 120, and the timeout ends at 124. Rounded up to 128, plus the 20 of the header, that is 148.
    Record<SLOT_REQ_READ_BYTES> r(sig::Read, sender, receiver);
    r.params.putInt(*readReqId);
    r.params.put(*slots);
    r.params.put(*timestamp);
    r.params.putInt(timeout);
    request(r);
}

void sendRegisterReadAllBuffers(SDL_PId sender, SDL_PId receiver, const SlotReqList* slots)
{
    Record<SLOT_REQ_REGISTER_READ_ALL_BYTES> r(sig::RegisterReadAllBuffers, sender, receiver);
    r.params.put(*slots);
    request(r);
}

void sendUnregisterReadAllBuffers(SDL_PId sender, SDL_PId receiver, const SlotReqList* slots)
{
    Record<SLOT_REQ_UNREGISTER_READ_ALL_BYTES> r(sig::UnregisterReadAllBuffers, sender, receiver);
    r.params.put(*slots);
    request(r);
}

void sendWrite(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId, const TimestampStructType* timestamp,
               int32_t writeReqId)
{
    // The slot id takes 4 bytes, a pad word follows, the stamp runs from 8 to 24 and writeReqId
    // ends at 28, rounded to 32: 52 bytes with the header.
    Record<SLOT_REQ_WRITE_BYTES> r(sig::Write, sender, receiver);
    r.params.putInt(slotId);
    r.params.put(*timestamp);
    r.params.putInt(writeReqId);
    request(r);
}

void sendWriteList(SDL_PId sender, SDL_PId receiver, const SlotReqList* slots,
                   const TimestampStructType* timestamp)
{
    // No pad is needed: the list is 96 bytes, already a multiple of 8, so the stamp follows
    // directly and 20 + 96 + 16 gives 132.
    Record<SLOT_REQ_WRITE_LIST_BYTES> r(sig::WriteList, sender, receiver);
    r.params.put(*slots);
    r.params.put(*timestamp);
    request(r);
}

void sendWriteDone(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId)
{
    Record<SLOT_REQ_WRITE_DONE_BYTES> r(sig::WriteDone, sender, receiver);
    r.params.putInt(slotId);
    request(r);
}

void sendWriteDoneList(SDL_PId sender, SDL_PId receiver, const SlotReqList* slots)
{
    Record<SLOT_REQ_WRITE_DONE_LIST_BYTES> r(sig::WriteDoneList, sender, receiver);
    r.params.put(*slots);
    request(r);
}

void sendUpdateTimestamp(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId,
                         const TimestampStructType* timestamp)
{
    Record<SLOT_REQ_UPDATE_TIMESTAMP_BYTES> r(sig::UpdateTimestamp, sender, receiver);
    r.params.putInt(slotId);
    r.params.put(*timestamp);
    request(r);
}

// ---- Replies.

void sendAllSetReadsCancelled(SDL_PId receiver)
{
    Record<SLOT_REPLY_ALL_SET_READS_CANCELLED_BYTES> r(sig::AllSetReadsCancelled, sdtEnvPid(), receiver);
    reply(r, receiver);
}

void sendSetReadCancelled(SDL_PId receiver, const int32_t* readReqId)
{
    Record<SLOT_REPLY_SET_READ_CANCELLED_BYTES> r(sig::SetReadCancelled, sdtEnvPid(), receiver);
    r.params.putInt(*readReqId);
    reply(r, receiver);
}

void sendReadGrant(SDL_PId receiver, const int32_t* readReqId, const TimestampStructType* timestamp,
                   const SlotDataList* data)
{
    // The stamp goes before the data list, after a pad word: 20 + 4 + 4 + 16 + 96 gives 140.
    Record<SLOT_REPLY_READ_GRANT_BYTES> r(sig::ReadGrant, sdtEnvPid(), receiver);
    r.params.putInt(*readReqId);
    r.params.put(*timestamp);
    r.params.put(*data);
    reply(r, receiver);
}

void sendSlotCreated(SDL_PId receiver, WfmSlotIdType slotId)
{
    Record<SLOT_REPLY_SLOT_CREATED_BYTES> r(sig::SlotCreated, sdtEnvPid(), receiver);
    r.params.putInt(slotId);
    reply(r, receiver);
}

void sendSlotDeleted(SDL_PId receiver, WfmSlotIdType slotId)
{
    Record<SLOT_REPLY_SLOT_DELETED_BYTES> r(sig::SlotDeleted, sdtEnvPid(), receiver);
    r.params.putInt(slotId);
    reply(r, receiver);
}

void sendSlotsKilled(SDL_PId receiver)
{
    Record<SLOT_REPLY_SLOTS_KILLED_BYTES> r(sig::SlotsKilled, sdtEnvPid(), receiver);
    reply(r, receiver);
}

void sendWriteCancelled(SDL_PId receiver, WfmSlotIdType slotId)
{
    Record<SLOT_REPLY_WRITE_CANCELLED_BYTES> r(sig::WriteCancelled, sdtEnvPid(), receiver);
    r.params.putInt(slotId);
    reply(r, receiver);
}

void sendWriteGrant(SDL_PId receiver, WfmFacade* waveformPtr, WfmSlotIdType slotId)
{
    Record<SLOT_REPLY_WRITE_GRANT_BYTES> r(sig::WriteGrant, sdtEnvPid(), receiver);
    // The handle precedes the slot id, the reverse of CreateSlot's order; both are one word, so a
    // swap would keep the size and go unnoticed.
    r.params.putWord(xPointerToWord(waveformPtr));
    r.params.putInt(slotId);
    reply(r, receiver);
}

// ---- Helpers.

int slotIdToNum(WfmSlotIdType slotId) { return slotId; }

// There is no range check, so callers keep the number within the slot table, 0 to 22.
WfmSlotIdType numToSlotId(int num) { return num; }

void writeGeneratedWfmData(WfmFacade* waveform, int16_t offset)
{
    // Typed as int16_t so that end - start counts samples, not bytes: storage of 1000 bytes gives
    // 500.
    auto* start = static_cast<int16_t*>(wfmGetCurveBufferStartPtr(waveform));
    auto* end = static_cast<int16_t*>(wfmGetCurveBufferEndPtr(waveform));
    wfmGet(start, static_cast<int32_t>(end - start), offset);
    // Valid samples, none null: the slot gave the buffer null at its first write.
    waveform->setCurveState(WfmCurveStateFlags(2, 2, WFM_CURVEFLAG_YES, WFM_CURVEFLAG_NO), 0);
    if (dumpHeaderDebug) {
        // Cleared before the dump, so one setting gives one dump, and a new setting made while the
        // dump runs is kept for the next call.
        dumpHeaderDebug = 0;
        wfmDataDump(waveform);
    }
}

SHELL_VAR(dumpHeaderDebug);
SHELL_VAR(slotMgr_env_mq);
SHELL_FUNC(slotIdToNum);
SHELL_FUNC(numToSlotId);
