#include "executive/slotmanager/slot_mgr_types.h"

#include <cstdlib>

#include "platform/sys_assert.h"

namespace {

template <typename R>
R* newRecord(const R& value)
{
    auto* p = static_cast<R*>(std::calloc(1, sizeof(R)));
    SYS_ASSERT(p != nullptr);
    *p = value;
    return p;
}

}  // namespace

bool smEqual(const ReaderObject& a, const ReaderObject& b)
{
    return a.executorId == b.executorId && a.readerSetId == b.readerSetId && a.readReqId == b.readReqId &&
           a.timestamp == b.timestamp && a.spare == b.spare;
}

ReaderObjectPtr newReaderObjectPtr(const ReaderObject& value) { return newRecord(value); }

bool smEqual(const PendingWriteParameters& a, const PendingWriteParameters& b)
{
    return a.pending == b.pending && a.executorId == b.executorId && a.timestamp == b.timestamp &&
           a.writeReqId == b.writeReqId;
}

bool smEqual(const PendingUpdateTimeParameters& a, const PendingUpdateTimeParameters& b)
{
    return a.pending == b.pending && a.executorId == b.executorId && a.timestamp == b.timestamp;
}

bool smEqual(const ReadSetEntry& a, const ReadSetEntry& b)
{
    return a.executorId == b.executorId && a.readReqId == b.readReqId && a.slotList == b.slotList &&
           a.setPid == b.setPid;
}

bool smEqual(const PendCancelReadObject& a, const PendCancelReadObject& b)
{
    return a.executorId == b.executorId && a.cancelSetRead_ndx == b.cancelSetRead_ndx &&
           a.readReqId == b.readReqId && a.setRead == b.setRead;
}

PendCancelReadObjectPtr newPendCancelReadObjectPtr(const PendCancelReadObject& value)
{
    return newRecord(value);
}

RemoveAllSetEntry defaultRemoveAllSetEntry()
{
    RemoveAllSetEntry e{};
    e.killSlots = smSetDefault<SlotSet>();
    e.cancelSlots = smSetDefault<SlotSet>();
    e.cancelSets = smSetDefault<SetOfConsistentSets>();
    return e;
}

bool smEqual(const RemoveAllSetEntry& a, const RemoveAllSetEntry& b)
{
    return a.executorId == b.executorId && a.cancelAll == b.cancelAll && a.kill == b.kill &&
           a.readsDone == b.readsDone && smSetEqual(a.killSlots, b.killSlots) &&
           smSetEqual(a.cancelSlots, b.cancelSlots) && smSetEqual(a.cancelSets, b.cancelSets);
}

void smCopy(RemoveAllSetEntry& dst, const RemoveAllSetEntry& src)
{
    dst = src;
    smCopy(dst.killSlots, src.killSlots);
    smCopy(dst.cancelSlots, src.cancelSlots);
    smCopy(dst.cancelSets, src.cancelSets);
}

void smRelease(RemoveAllSetEntry& e)
{
    smRelease(e.killSlots);
    smRelease(e.cancelSlots);
    smRelease(e.cancelSets);
}

SlotPidEntry defaultSlotPidEntry()
{
    SlotPidEntry e{};
    e.pendingReaders = smSetDefault<ReaderList>();
    e.pendingCancels = smSetDefault<PendCancelReadList>();
    e.readAllConsumers = smSetDefault<ReadAllConsumerListType>();
    return e;
}

bool smEqual(const SlotPidEntry& a, const SlotPidEntry& b)
{
    return a.slotPid == b.slotPid && a.writerId == b.writerId && smEqual(a.Write, b.Write) &&
           smEqual(a.updateTime, b.updateTime) && smSetEqual(a.pendingReaders, b.pendingReaders) &&
           smSetEqual(a.pendingCancels, b.pendingCancels) &&
           smSetEqual(a.readAllConsumers, b.readAllConsumers) && a.deleting == b.deleting &&
           a.lastWriteTime == b.lastWriteTime;
}

void smCopy(SlotPidEntry& dst, const SlotPidEntry& src)
{
    dst = src;
    smCopy(dst.pendingReaders, src.pendingReaders);
    smCopy(dst.pendingCancels, src.pendingCancels);
    smCopy(dst.readAllConsumers, src.readAllConsumers);
}

void smRelease(SlotPidEntry& e)
{
    smRelease(e.pendingReaders);
    smRelease(e.pendingCancels);
    smRelease(e.readAllConsumers);
}

namespace bufferset {

bool smEqual(const SlotConsTimeType& a, const SlotConsTimeType& b)
{
    return a.slotPid == b.slotPid && a.slotId == b.slotId && a.granted == b.granted &&
           a.cancelled == b.cancelled && a.isStatic == b.isStatic && a.timestamp == b.timestamp &&
           a.slotIndex == b.slotIndex;
}

}  // namespace bufferset

namespace rtlslot {

bool smEqual(const ReaderObject& a, const ReaderObject& b)
{
    return a.executorId == b.executorId && a.readerSetId == b.readerSetId && a.readReqId == b.readReqId &&
           a.timestamp == b.timestamp && a.waveform == b.waveform && a.reading == b.reading &&
           a.buffer == b.buffer;
}

ReaderObjectPtr newReaderObjectPtr(const ReaderObject& value) { return newRecord(value); }

bool smEqual(const BufferConsumedObject& a, const BufferConsumedObject& b)
{
    return a.executorId == b.executorId && a.consumed == b.consumed;
}

BufferConsumedObjectPtr newBufferConsumedObjectPtr(const BufferConsumedObject& value)
{
    return newRecord(value);
}

bool smEqual(const WritePendType& a, const WritePendType& b)
{
    return a.pendState == b.pendState && a.timestamp == b.timestamp && a.writeReqId == b.writeReqId;
}

bool smEqual(const DeleteReadPendType& a, const DeleteReadPendType& b)
{
    return a.slotId == b.slotId && a.executorId == b.executorId && a.readerSetId == b.readerSetId &&
           a.readReqId == b.readReqId && a.timestamp == b.timestamp;
}

SlotInfo defaultSlotInfo()
{
    SlotInfo s{};
    s.readerList = smSetDefault<ReaderList>();
    s.waitTillConsumedList = smSetDefault<waitTillConsumedListType>();
    return s;
}

bool smEqual(const SlotInfo& a, const SlotInfo& b)
{
    return smSetEqual(a.readerList, b.readerList) && a.writer == b.writer && a.writeHdr == b.writeHdr &&
           a.writeBuf == b.writeBuf && a.writeTimestamp == b.writeTimestamp &&
           a.curTimestamp == b.curTimestamp && a.curHdr == b.curHdr && a.curBuf == b.curBuf &&
           a.spareHdr == b.spareHdr && a.writeHdrRdrs == b.writeHdrRdrs &&
           a.currentHdrRdrs == b.currentHdrRdrs && a.bufferConsumed == b.bufferConsumed &&
           smSetEqual(a.waitTillConsumedList, b.waitTillConsumedList) &&
           a.writeIntoCurrent == b.writeIntoCurrent && a.bufferSize == b.bufferSize;
}

void smCopy(SlotInfo& dst, const SlotInfo& src)
{
    dst = src;
    smCopy(dst.readerList, src.readerList);
    smCopy(dst.waitTillConsumedList, src.waitTillConsumedList);
}

void smRelease(SlotInfo& e)
{
    smRelease(e.readerList);
    smRelease(e.waitTillConsumedList);
}

}  // namespace rtlslot
