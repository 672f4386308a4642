// The data types of the slot manager's three process types: slot control, the
// consistent set and the slot. Records, references to records (plain addresses that
// the collections never free), ordered sets, sparse arrays and the fixed table of
// slot ids, all built on the families of slot_collections.h.
#pragma once
#include <cstdint>

#include "executive/exec_records.h"
#include "executive/slotmanager/slot_collections.h"
#include "sdt.h"
#include "waveform/wfm_slot_id.h"

class WfmFacade;

// Entries of slot control's table: slot ids 0 to 22.
constexpr int SLOT_MGR_SLOTS = 23;

// ---- Slot control.

// A read waiting for a slot process of its slot id.
struct ReaderObject {
    SDL_PId executorId;
    SDL_PId readerSetId;
    int32_t readReqId;
    TimestampStructType timestamp;
    int32_t spare;
};
bool smEqual(const ReaderObject& a, const ReaderObject& b);
using ReaderObjectPtr = ReaderObject*;
// Zeroed heap memory holding a copy of value; freed by whoever drops it from its list.
ReaderObjectPtr newReaderObjectPtr(const ReaderObject& value);

struct PendingWriteParameters {
    int32_t pending;
    SDL_PId executorId;
    TimestampStructType timestamp;
    int32_t writeReqId;
};
bool smEqual(const PendingWriteParameters& a, const PendingWriteParameters& b);

struct PendingUpdateTimeParameters {
    int32_t pending;
    SDL_PId executorId;
    TimestampStructType timestamp;
};
bool smEqual(const PendingUpdateTimeParameters& a, const PendingUpdateTimeParameters& b);

struct ReadSetEntry {
    SDL_PId executorId;
    int32_t readReqId;
    SlotReqList slotList;
    SDL_PId setPid;
};
bool smEqual(const ReadSetEntry& a, const ReadSetEntry& b);

// A cancellation queued while a slot's deletion finishes.
struct PendCancelReadObject {
    SDL_PId executorId;
    int32_t cancelSetRead_ndx;
    int32_t readReqId;
    int32_t setRead;
};
bool smEqual(const PendCancelReadObject& a, const PendCancelReadObject& b);
using PendCancelReadObjectPtr = PendCancelReadObject*;
PendCancelReadObjectPtr newPendCancelReadObjectPtr(const PendCancelReadObject& value);

struct ReaderListTag;
struct ReadSetListTag;
struct SlotSetTag;
struct SetOfConsistentSetsTag;
struct WritePendSetTag;
struct TimeUpdatePendSetTag;
struct ReadAllConsumerTag;
struct PendCancelReadListTag;
struct RemoveSetRequestTag;

using ReaderList = SmSet<ReaderObjectPtr, ReaderListTag>;
using ReadSetList = SmSet<ReadSetEntry, ReadSetListTag>;
using SlotSet = SmSet<WfmSlotIdType, SlotSetTag>;
using SetOfConsistentSets = SmSet<int32_t, SetOfConsistentSetsTag>;
using WritePendSet = SmSet<int32_t, WritePendSetTag>;
using TimeUpdatePendSet = SmSet<int32_t, TimeUpdatePendSetTag>;
using ReadAllConsumerListType = SmSet<SDL_PId, ReadAllConsumerTag>;
using PendCancelReadList = SmSet<PendCancelReadObjectPtr, PendCancelReadListTag>;

// One outstanding cancel or kill request.
struct RemoveAllSetEntry {
    SDL_PId executorId;   // null: the entry is free
    int32_t cancelAll;
    int32_t kill;
    int32_t readsDone;
    SlotSet killSlots;
    SlotSet cancelSlots;
    SetOfConsistentSets cancelSets;
};
RemoveAllSetEntry defaultRemoveAllSetEntry();
bool smEqual(const RemoveAllSetEntry& a, const RemoveAllSetEntry& b);
void smCopy(RemoveAllSetEntry& dst, const RemoveAllSetEntry& src);
void smRelease(RemoveAllSetEntry& e);
using RemoveSetRequestArray = SmSparse<RemoveAllSetEntry, RemoveSetRequestTag>;

// One slot id of slot control.
struct SlotPidEntry {
    SDL_PId slotPid;    // null while the slot id has no process
    SDL_PId writerId;   // the executor that created the slot
    PendingWriteParameters Write;
    PendingUpdateTimeParameters updateTime;
    ReaderList pendingReaders;
    PendCancelReadList pendingCancels;
    ReadAllConsumerListType readAllConsumers;
    int32_t deleting;
    TimestampStructType lastWriteTime;
};
SlotPidEntry defaultSlotPidEntry();
bool smEqual(const SlotPidEntry& a, const SlotPidEntry& b);
void smCopy(SlotPidEntry& dst, const SlotPidEntry& src);
void smRelease(SlotPidEntry& e);
using SlotPidArray = SmFixedArray<SlotPidEntry, SLOT_MGR_SLOTS>;

// ---- The consistent set.
namespace bufferset {

struct SlotConsTimeType {
    SDL_PId slotPid;
    WfmSlotIdType slotId;
    int32_t granted;
    int32_t cancelled;
    int32_t isStatic;
    TimestampStructType timestamp;
    int32_t slotIndex;   // position of slotId in the request's slotIds
};
bool smEqual(const SlotConsTimeType& a, const SlotConsTimeType& b);

struct ConsSetTag;
struct StaticSlotsTag;
using consSetType = SmSparse<SlotConsTimeType, ConsSetTag>;
using StaticSlotsList = SmSet<WfmSlotIdType, StaticSlotsTag>;

}  // namespace bufferset

// ---- The slot. Its ReaderObject, ReaderObjectPtr and ReaderList are its own.
namespace rtlslot {

struct ReaderObject {
    SDL_PId executorId;
    SDL_PId readerSetId;
    int32_t readReqId;
    TimestampStructType timestamp;
    WfmFacade* waveform;   // granted header, null while waiting
    int32_t reading;
    void* buffer;
};
bool smEqual(const ReaderObject& a, const ReaderObject& b);
using ReaderObjectPtr = ReaderObject*;
ReaderObjectPtr newReaderObjectPtr(const ReaderObject& value);

struct BufferConsumedObject {
    SDL_PId executorId;
    int32_t consumed;
};
bool smEqual(const BufferConsumedObject& a, const BufferConsumedObject& b);
using BufferConsumedObjectPtr = BufferConsumedObject*;
BufferConsumedObjectPtr newBufferConsumedObjectPtr(const BufferConsumedObject& value);

struct ReaderListTag;
struct WaitTillConsumedTag;
struct DeleteReadPendListTag;
using ReaderList = SmSet<ReaderObjectPtr, ReaderListTag>;
using waitTillConsumedListType = SmSet<BufferConsumedObjectPtr, WaitTillConsumedTag>;

struct WritePendType {
    int32_t pendState;   // 0 none, 1 memory, 2 readers of the write header, 3 consumers
    TimestampStructType timestamp;
    int32_t writeReqId;
};
bool smEqual(const WritePendType& a, const WritePendType& b);

struct DeleteReadPendType {
    WfmSlotIdType slotId;
    SDL_PId executorId;
    SDL_PId readerSetId;
    int32_t readReqId;
    TimestampStructType timestamp;
};
bool smEqual(const DeleteReadPendType& a, const DeleteReadPendType& b);
using DeleteReadPendListType = SmSet<DeleteReadPendType, DeleteReadPendListTag>;

struct SlotInfo {
    ReaderList readerList;
    SDL_PId writer;
    WfmFacade* writeHdr;
    void* writeBuf;
    TimestampStructType writeTimestamp;
    TimestampStructType curTimestamp;
    WfmFacade* curHdr;
    void* curBuf;
    WfmFacade* spareHdr;
    int32_t writeHdrRdrs;
    int32_t currentHdrRdrs;
    int32_t bufferConsumed;
    waitTillConsumedListType waitTillConsumedList;
    int32_t writeIntoCurrent;
    int32_t bufferSize;
};
SlotInfo defaultSlotInfo();
bool smEqual(const SlotInfo& a, const SlotInfo& b);
void smCopy(SlotInfo& dst, const SlotInfo& src);
void smRelease(SlotInfo& e);

}  // namespace rtlslot
