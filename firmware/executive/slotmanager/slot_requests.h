// How executors reach the slot manager: request functions that post a request record
// into slot control's queue, reply functions that post a reply from the environment
// into a process's queue, and the small helpers around slot ids.
//
// Records are signal records (20-byte header, parameters from word 5); a time stamp
// starts 8-byte aligned from word 5 after a pad word when needed, and the record size
// rounds the parameters of such a record up to a multiple of 8. Host pointers travel
// as handles (xPointerToWord). Both kinds of function wait while the receiving queue
// is full; they check nothing and report nothing.
#pragma once
#include <cstdint>

#include "executive/exec_records.h"
#include "msgQLib.h"
#include "sdt.h"
#include "waveform/wfm_slot_id.h"

class WfmFacade;

// Slot control's queue; set by the start-up before any executor sends a request.
extern MSG_Q_ID slotMgr_env_mq;

// Record sizes in bytes.
constexpr int SLOT_REQ_CANCEL_SET_READ_BYTES = 120;
constexpr int SLOT_REQ_CANCEL_WRITE_BYTES = 24;
constexpr int SLOT_REQ_CANCEL_ALL_SET_READS_BYTES = 20;
constexpr int SLOT_REQ_CREATE_SLOT_BYTES = 44;
constexpr int SLOT_REQ_DELETE_SLOT_BYTES = 24;
constexpr int SLOT_REQ_KILL_SLOTS_BYTES = 20;
constexpr int SLOT_REQ_READ_DONE_BYTES = 28;
constexpr int SLOT_REQ_READ_DONE_LIST_BYTES = 120;
constexpr int SLOT_REQ_READ_BYTES = 148;
constexpr int SLOT_REQ_REGISTER_READ_ALL_BYTES = 116;
constexpr int SLOT_REQ_UNREGISTER_READ_ALL_BYTES = 116;
constexpr int SLOT_REQ_WRITE_BYTES = 52;
constexpr int SLOT_REQ_WRITE_LIST_BYTES = 132;
constexpr int SLOT_REQ_WRITE_DONE_BYTES = 24;
constexpr int SLOT_REQ_WRITE_DONE_LIST_BYTES = 116;
constexpr int SLOT_REQ_UPDATE_TIMESTAMP_BYTES = 44;
constexpr int SLOT_REPLY_ALL_SET_READS_CANCELLED_BYTES = 20;
constexpr int SLOT_REPLY_SET_READ_CANCELLED_BYTES = 24;
constexpr int SLOT_REPLY_READ_GRANT_BYTES = 140;
constexpr int SLOT_REPLY_SLOT_CREATED_BYTES = 24;
constexpr int SLOT_REPLY_SLOT_DELETED_BYTES = 24;
constexpr int SLOT_REPLY_SLOTS_KILLED_BYTES = 20;
constexpr int SLOT_REPLY_WRITE_CANCELLED_BYTES = 24;
constexpr int SLOT_REPLY_WRITE_GRANT_BYTES = 28;

// Requests: sender is the caller's own pid, receiver the word 4 value (executors
// pass the null pid).
void sendCancelSetRead(SDL_PId sender, SDL_PId receiver, const int32_t* readReqId, const SlotReqList* slots);
void sendCancelWrite(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId);
void sendCancelAllSetReads(SDL_PId sender, SDL_PId receiver);
void sendCreateSlot(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId, WfmFacade* waveformPtr,
                    const CreateSlotOptionsType* options);
void sendDeleteSlot(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId);
void sendKillSlots(SDL_PId sender, SDL_PId receiver);
void sendReadDone(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId, const int32_t* readReqId);
void sendReadDoneList(SDL_PId sender, SDL_PId receiver, const int32_t* readReqId, const SlotReqList* slots);
void sendRead(SDL_PId sender, SDL_PId receiver, const int32_t* readReqId, const SlotReqList* slots,
              const TimestampStructType* timestamp, int32_t timeout);
void sendRegisterReadAllBuffers(SDL_PId sender, SDL_PId receiver, const SlotReqList* slots);
void sendUnregisterReadAllBuffers(SDL_PId sender, SDL_PId receiver, const SlotReqList* slots);
void sendWrite(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId, const TimestampStructType* timestamp,
               int32_t writeReqId);
void sendWriteList(SDL_PId sender, SDL_PId receiver, const SlotReqList* slots,
                   const TimestampStructType* timestamp);
void sendWriteDone(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId);
void sendWriteDoneList(SDL_PId sender, SDL_PId receiver, const SlotReqList* slots);
void sendUpdateTimestamp(SDL_PId sender, SDL_PId receiver, WfmSlotIdType slotId,
                         const TimestampStructType* timestamp);

// Replies from the environment (word 3 the environment's pid) to a process.
void sendAllSetReadsCancelled(SDL_PId receiver);
void sendSetReadCancelled(SDL_PId receiver, const int32_t* readReqId);
void sendReadGrant(SDL_PId receiver, const int32_t* readReqId, const TimestampStructType* timestamp,
                   const SlotDataList* data);
void sendSlotCreated(SDL_PId receiver, WfmSlotIdType slotId);
void sendSlotDeleted(SDL_PId receiver, WfmSlotIdType slotId);
void sendSlotsKilled(SDL_PId receiver);
void sendWriteCancelled(SDL_PId receiver, WfmSlotIdType slotId);
void sendWriteGrant(SDL_PId receiver, WfmFacade* waveformPtr, WfmSlotIdType slotId);

// Index of a slot id in the slot manager's tables and back (the identity).
int slotIdToNum(WfmSlotIdType slotId);
WfmSlotIdType numToSlotId(int num);

// Visits the slots of a list: cells 0 to 22, empty cells skipped, at most
// numberOfSlots of them; fn(slotId) returns false to stop early.
template <typename F>
void forEachListedSlot(const SlotReqList& list, F fn)
{
    int visited = 0;
    for (size_t cell = 0; cell < SlotReqArray::kCells && visited < list.numberOfSlots; ++cell) {
        WfmSlotIdType id = list.slotIds[cell];
        if (id == 0)
            continue;
        ++visited;
        if (!fn(id))
            return;
    }
}

// Set from the shell only: the next writeGeneratedWfmData dumps its waveform once.
extern int dumpHeaderDebug;
// Fills the waveform's curve storage, (end - start) / 2 samples, with the simulated
// test signal plus noise and offset.
void writeGeneratedWfmData(WfmFacade* waveform, int16_t offset);
