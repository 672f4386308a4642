// The records that travel as signal parameters between executors, net managers, the
// activity coordinator and the slot manager. Plain values: zero by default, equal when
// every field and every cell of every array is (cells beyond a count too), copied
// whole. In a signal record they are laid out byte for byte by SignalParamWriter and
// SignalParamReader, in the processor's byte order like every record word (records
// never leave the process).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "waveform/wfm_slot_id.h"

// The time stamp of a waveform, a write or a read (16 bytes).
struct TimestampStructType {
    uint64_t acquisitionCounter = 0;   // the acquisition that produced the data
    uint64_t transactionId = 0;        // the settings transaction it was produced with

    static constexpr size_t kBytes = 16;
    TimestampStructType() = default;
    TimestampStructType(uint64_t acquisitionCounter, uint64_t transactionId)
        : acquisitionCounter(acquisitionCounter), transactionId(transactionId)
    {
    }
    friend bool operator==(const TimestampStructType&, const TimestampStructType&) = default;
};

// A fixed array of 32-bit cells, compared over its whole capacity.
template <typename Cell, size_t N>
struct RecordArray {
    std::array<Cell, N> cells{};

    static constexpr size_t kCells = N;
    static constexpr size_t kBytes = 4 * N;
    RecordArray() = default;
    explicit RecordArray(const std::array<Cell, N>& values) : cells(values) {}
    Cell& operator[](size_t k) { return cells[k]; }
    const Cell& operator[](size_t k) const { return cells[k]; }
    friend bool operator==(const RecordArray&, const RecordArray&) = default;
};

// 23 slot ids, cells 0 to 22 (92 bytes); zero cells are empty.
using SlotReqArray = RecordArray<WfmSlotIdType, 23>;
// 23 words, cells 0 to 22 (92 bytes); in a grant, the waveform set handle of the
// buffer granted for the slot in the same cell of the request.
using SlotDataArray = RecordArray<uint32_t, 23>;
// 200 real-time data ids (800 bytes).
using RtlDataIdArrayType = RecordArray<int32_t, 200>;
// 4 net manager numbers (16 bytes).
using NetMgrListArray = RecordArray<int32_t, 4>;

// The slots of a slot-manager request (96 bytes).
struct SlotReqList {
    int32_t numberOfSlots = 0;   // non-zero cells in slotIds
    SlotReqArray slotIds;

    static constexpr size_t kBytes = 4 + SlotReqArray::kBytes;
    SlotReqList() = default;
    SlotReqList(int32_t numberOfSlots, const SlotReqArray& slotIds)
        : numberOfSlots(numberOfSlots), slotIds(slotIds)
    {
    }
    friend bool operator==(const SlotReqList&, const SlotReqList&) = default;
};

// The per-slot data of a grant (96 bytes).
struct SlotDataList {
    int32_t numberOfEntries = 0;   // the request's numberOfSlots
    SlotDataArray slotData;

    static constexpr size_t kBytes = 4 + SlotDataArray::kBytes;
    SlotDataList() = default;
    SlotDataList(int32_t numberOfEntries, const SlotDataArray& slotData)
        : numberOfEntries(numberOfEntries), slotData(slotData)
    {
    }
    friend bool operator==(const SlotDataList&, const SlotDataList&) = default;
};

// The options of a new slot (16 bytes); non-zero means on.
struct CreateSlotOptionsType {
    int32_t singleBuffer = 0;
    int32_t freshBuffer = 0;
    int32_t waitTillConsumed = 0;
    int32_t staticSlot = 0;

    static constexpr size_t kBytes = 16;
    CreateSlotOptionsType() = default;
    CreateSlotOptionsType(int32_t singleBuffer, int32_t freshBuffer, int32_t waitTillConsumed,
                          int32_t staticSlot)
        : singleBuffer(singleBuffer),
          freshBuffer(freshBuffer),
          waitTillConsumed(waitTillConsumed),
          staticSlot(staticSlot)
    {
    }
    friend bool operator==(const CreateSlotOptionsType&, const CreateSlotOptionsType&) = default;
};

// The real-time data ids one settings transaction changed, in the order the net
// manager collected them (804 bytes).
struct RtlDataIdChangedType {
    int32_t changeCount = 0;
    RtlDataIdArrayType dataId;

    static constexpr size_t kBytes = 4 + RtlDataIdArrayType::kBytes;
    RtlDataIdChangedType() = default;
    RtlDataIdChangedType(int32_t changeCount, const RtlDataIdArrayType& dataId)
        : changeCount(changeCount), dataId(dataId)
    {
    }
    friend bool operator==(const RtlDataIdChangedType&, const RtlDataIdChangedType&) = default;
};

// The net managers named in an activity-coordinator exchange (20 bytes).
struct NetMgrList {
    int32_t numberOfNetMgrs = 0;
    NetMgrListArray netMgrs;

    static constexpr size_t kBytes = 4 + NetMgrListArray::kBytes;
    NetMgrList() = default;
    NetMgrList(int32_t numberOfNetMgrs, const NetMgrListArray& netMgrs)
        : numberOfNetMgrs(numberOfNetMgrs), netMgrs(netMgrs)
    {
    }
    friend bool operator==(const NetMgrList&, const NetMgrList&) = default;
};

// A signal record: a 20-byte header (id, two save-queue links, sender, receiver),
// then the parameters; never more than 940 bytes.
constexpr size_t kSignalHeaderBytes = 20;
constexpr size_t kSignalRecordMaxBytes = 940;
constexpr size_t kSignalParamMaxBytes = kSignalRecordMaxBytes - kSignalHeaderBytes;

// Writes a signal's parameters in declaration order into its parameter bytes (the
// record from byte 20), each at its full width, in the processor's byte order. A
// parameter holding 64-bit
// numbers starts at a multiple of 8 bytes from the first parameter byte, after a zero
// pad word when needed. A write that does not fit fails, and so does every later one.
class SignalParamWriter {
public:
    SignalParamWriter(uint8_t* params, size_t capacity) : bytes(params), capacity(capacity) {}

    bool putInt(int32_t value) { return putWord(static_cast<uint32_t>(value)); }
    bool putWord(uint32_t value);
    bool putU64(uint64_t value);   // aligned like a record of 64-bit numbers
    bool put(const TimestampStructType& value);
    bool put(const SlotReqList& value);
    bool put(const SlotDataList& value);
    bool put(const CreateSlotOptionsType& value);
    bool put(const RtlDataIdChangedType& value);
    bool put(const NetMgrList& value);

    // Bytes from the first parameter byte to the end of the last parameter.
    size_t offset() const { return cursor; }
    bool ok() const { return !failed; }

private:
    bool align8();
    bool room(size_t n);
    template <typename Cell, size_t N>
    bool putArray(const RecordArray<Cell, N>& array);

    uint8_t* bytes;
    size_t capacity;
    size_t cursor = 0;
    bool failed = false;
};

// Reads a signal's parameters as SignalParamWriter wrote them. A read past the end
// fails and leaves its value untouched, and so does every later one.
class SignalParamReader {
public:
    SignalParamReader(const uint8_t* params, size_t size) : bytes(params), size(size) {}

    bool getInt(int32_t* value);
    bool getWord(uint32_t* value);
    bool getU64(uint64_t* value);
    bool get(TimestampStructType* value);
    bool get(SlotReqList* value);
    bool get(SlotDataList* value);
    bool get(CreateSlotOptionsType* value);
    bool get(RtlDataIdChangedType* value);
    bool get(NetMgrList* value);

    size_t offset() const { return cursor; }
    bool ok() const { return !failed; }

private:
    bool align8();
    bool room(size_t n);
    uint32_t word();   // after room()
    template <typename Cell, size_t N>
    void getArray(RecordArray<Cell, N>* array);

    const uint8_t* bytes;
    size_t size;
    size_t cursor = 0;
    bool failed = false;
};
