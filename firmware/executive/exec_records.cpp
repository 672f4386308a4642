#include "executive/exec_records.h"

#include <cstring>

namespace {

// The processor's byte order, as the run time's record words: records never leave
// the process.
void storeWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

uint32_t loadWord(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

bool SignalParamWriter::room(size_t n)
{
    if (failed || n > capacity - cursor) failed = true;
    return !failed;
}

bool SignalParamWriter::putWord(uint32_t value)
{
    if (!room(4)) return false;
    storeWord(bytes + cursor, value);
    cursor += 4;
    return true;
}

bool SignalParamWriter::align8()
{
    return cursor % 8 == 0 || putWord(0);
}

bool SignalParamWriter::putU64(uint64_t value)
{
    if (!align8() || !room(8)) return false;
    std::memcpy(bytes + cursor, &value, sizeof value);
    cursor += sizeof value;
    return true;
}

bool SignalParamWriter::put(const TimestampStructType& value)
{
    if (!align8() || !room(TimestampStructType::kBytes)) return false;
    putU64(value.acquisitionCounter);
    putU64(value.transactionId);
    return true;
}

template <typename Cell, size_t N>
bool SignalParamWriter::putArray(const RecordArray<Cell, N>& array)
{
    if (!room(array.kBytes)) return false;
    for (Cell cell : array.cells) putWord(static_cast<uint32_t>(cell));
    return true;
}

bool SignalParamWriter::put(const SlotReqList& value)
{
    return room(SlotReqList::kBytes) && putInt(value.numberOfSlots) && putArray(value.slotIds);
}

bool SignalParamWriter::put(const SlotDataList& value)
{
    return room(SlotDataList::kBytes) && putInt(value.numberOfEntries) &&
           putArray(value.slotData);
}

bool SignalParamWriter::put(const CreateSlotOptionsType& value)
{
    return room(CreateSlotOptionsType::kBytes) && putInt(value.singleBuffer) &&
           putInt(value.freshBuffer) && putInt(value.waitTillConsumed) &&
           putInt(value.staticSlot);
}

bool SignalParamWriter::put(const RtlDataIdChangedType& value)
{
    return room(RtlDataIdChangedType::kBytes) && putInt(value.changeCount) &&
           putArray(value.dataId);
}

bool SignalParamWriter::put(const NetMgrList& value)
{
    return room(NetMgrList::kBytes) && putInt(value.numberOfNetMgrs) && putArray(value.netMgrs);
}

bool SignalParamReader::room(size_t n)
{
    if (failed || n > size - cursor) failed = true;
    return !failed;
}

uint32_t SignalParamReader::word()
{
    uint32_t value = loadWord(bytes + cursor);
    cursor += 4;
    return value;
}

bool SignalParamReader::getWord(uint32_t* value)
{
    if (!room(4)) return false;
    *value = word();
    return true;
}

bool SignalParamReader::getInt(int32_t* value)
{
    if (!room(4)) return false;
    *value = static_cast<int32_t>(word());
    return true;
}

bool SignalParamReader::align8()
{
    if (cursor % 8 == 0) return true;
    if (!room(4)) return false;
    cursor += 4;
    return true;
}

bool SignalParamReader::getU64(uint64_t* value)
{
    size_t start = cursor;
    if (!align8() || !room(8)) {
        cursor = start;
        return false;
    }
    std::memcpy(value, bytes + cursor, sizeof *value);
    cursor += sizeof *value;
    return true;
}

bool SignalParamReader::get(TimestampStructType* value)
{
    size_t start = cursor;
    if (!align8() || !room(TimestampStructType::kBytes)) {
        cursor = start;
        return false;
    }
    getU64(&value->acquisitionCounter);
    getU64(&value->transactionId);
    return true;
}

template <typename Cell, size_t N>
void SignalParamReader::getArray(RecordArray<Cell, N>* array)
{
    for (Cell& cell : array->cells) cell = static_cast<Cell>(word());
}

bool SignalParamReader::get(SlotReqList* value)
{
    if (!room(SlotReqList::kBytes)) return false;
    value->numberOfSlots = static_cast<int32_t>(word());
    getArray(&value->slotIds);
    return true;
}

bool SignalParamReader::get(SlotDataList* value)
{
    if (!room(SlotDataList::kBytes)) return false;
    value->numberOfEntries = static_cast<int32_t>(word());
    getArray(&value->slotData);
    return true;
}

bool SignalParamReader::get(CreateSlotOptionsType* value)
{
    if (!room(CreateSlotOptionsType::kBytes)) return false;
    value->singleBuffer = static_cast<int32_t>(word());
    value->freshBuffer = static_cast<int32_t>(word());
    value->waitTillConsumed = static_cast<int32_t>(word());
    value->staticSlot = static_cast<int32_t>(word());
    return true;
}

bool SignalParamReader::get(RtlDataIdChangedType* value)
{
    if (!room(RtlDataIdChangedType::kBytes)) return false;
    value->changeCount = static_cast<int32_t>(word());
    getArray(&value->dataId);
    return true;
}

bool SignalParamReader::get(NetMgrList* value)
{
    if (!room(NetMgrList::kBytes)) return false;
    value->numberOfNetMgrs = static_cast<int32_t>(word());
    getArray(&value->netMgrs);
    return true;
}
