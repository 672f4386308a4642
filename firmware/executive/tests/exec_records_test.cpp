// The records of executors, net managers and the slot manager: values, equality over
// whole arrays, and their byte layout in a signal record's parameters.
#include "executive/exec_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

SlotReqArray slots(std::initializer_list<WfmSlotIdType> ids)
{
    SlotReqArray a;
    size_t k = 0;
    for (WfmSlotIdType id : ids) a[k++] = id;
    return a;
}

uint32_t wordAt(const uint8_t* p, size_t at)
{
    uint32_t value;
    std::memcpy(&value, p + at, sizeof value);
    return value;
}

uint64_t u64At(const uint8_t* p, size_t at)
{
    uint64_t value;
    std::memcpy(&value, p + at, sizeof value);
    return value;
}

// Parameters of one signal, written in order: where each starts and where all end.
enum class Param { Int, U64, Timestamp, ReqList, DataList, Options, Changed, NetList };

struct Layout {
    const char* signal;
    std::vector<Param> params;
    std::vector<size_t> starts;   // from the first parameter byte (byte 20)
    size_t end;
};

size_t widthOf(Param p)
{
    switch (p) {
    case Param::Int: return 4;
    case Param::U64: return 8;
    case Param::Timestamp: return TimestampStructType::kBytes;
    case Param::ReqList: return SlotReqList::kBytes;
    case Param::DataList: return SlotDataList::kBytes;
    case Param::Options: return CreateSlotOptionsType::kBytes;
    case Param::Changed: return RtlDataIdChangedType::kBytes;
    case Param::NetList: return NetMgrList::kBytes;
    }
    return 0;
}

// Distinct values per position, so that a swapped or shifted field shows.
struct Values {
    int32_t word;
    uint64_t u64;
    TimestampStructType ts;
    SlotReqList reqList;
    SlotDataList dataList;
    CreateSlotOptionsType options;
    RtlDataIdChangedType changed;
    NetMgrList netList;

    explicit Values(int k)
        : word(0x01020304 + k),
          u64(0x1122334455667788ull + k),
          ts(0xa1a2a3a4a5a6a7a8ull + k, 0xb1b2b3b4b5b6b7b8ull + k),
          reqList(2, slots({1 + k, 22})),
          dataList(2, SlotDataArray({0xd0000001u + k, 0xd0000002u})),
          options(1, 0, k, 1),
          changed(3, RtlDataIdArrayType()),
          netList(2, NetMgrListArray({0, 3 + k, 0, 0}))
    {
        changed.dataId[0] = 0x100000 + k;
        changed.dataId[199] = 0x7ffff;   // last cell, beyond the count
    }
};

bool putParam(SignalParamWriter& w, Param p, const Values& v)
{
    switch (p) {
    case Param::Int: return w.putInt(v.word);
    case Param::U64: return w.putU64(v.u64);
    case Param::Timestamp: return w.put(v.ts);
    case Param::ReqList: return w.put(v.reqList);
    case Param::DataList: return w.put(v.dataList);
    case Param::Options: return w.put(v.options);
    case Param::Changed: return w.put(v.changed);
    case Param::NetList: return w.put(v.netList);
    }
    return false;
}

// Reads one parameter and compares it with what was written.
bool getParamMatches(SignalParamReader& r, Param p, const Values& v)
{
    switch (p) {
    case Param::Int: {
        int32_t x = 0;
        return r.getInt(&x) && x == v.word;
    }
    case Param::U64: {
        uint64_t x = 0;
        return r.getU64(&x) && x == v.u64;
    }
    case Param::Timestamp: {
        TimestampStructType x;
        return r.get(&x) && x == v.ts;
    }
    case Param::ReqList: {
        SlotReqList x;
        return r.get(&x) && x == v.reqList;
    }
    case Param::DataList: {
        SlotDataList x;
        return r.get(&x) && x == v.dataList;
    }
    case Param::Options: {
        CreateSlotOptionsType x;
        return r.get(&x) && x == v.options;
    }
    case Param::Changed: {
        RtlDataIdChangedType x;
        return r.get(&x) && x == v.changed;
    }
    case Param::NetList: {
        NetMgrList x;
        return r.get(&x) && x == v.netList;
    }
    }
    return false;
}

TEST(SignalParams, TimeStampsStartAtMultiplesOfEightFromByteTwentyAfterAPadWord)
{
    using P = Param;
    const Layout layouts[] = {
        {"Write", {P::Int, P::Timestamp, P::Int}, {0, 8, 24}, 28},
        {"Read", {P::Int, P::ReqList, P::Timestamp, P::Int}, {0, 4, 104, 120}, 124},
        {"WriteList", {P::ReqList, P::Timestamp}, {0, 96}, 112},
        {"UpdateTimestamp", {P::Int, P::Timestamp}, {0, 8}, 24},
        {"ReadGrant", {P::Int, P::Timestamp, P::DataList}, {0, 8, 24}, 120},
        {"ReadSlot", {P::Timestamp, P::Int, P::Int, P::Int, P::Int}, {0, 16, 20, 24, 28}, 32},
        {"SlotReadGrant", {P::Int, P::Int, P::Timestamp}, {0, 4, 8}, 24},
        {"pendingReadReturned",
         {P::Int, P::Int, P::Int, P::Int, P::Timestamp, P::Int},
         {0, 4, 8, 12, 16, 32},
         36},
        {"WriteSlot", {P::Int, P::Timestamp, P::Int, P::Int}, {0, 8, 24, 28}, 32},
        {"setTransactionId", {P::U64}, {0}, 8},
        {"CreateSlot", {P::Int, P::Int, P::Options}, {0, 4, 8}, 24},
        {"updateSettings", {P::Changed}, {0}, 804},
        {"netAct", {P::Int, P::NetList}, {0, 4}, 24},
        {"removeConsistentSetCall", {P::Int, P::Int, P::Int, P::ReqList}, {0, 4, 8, 12}, 108},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.signal);
        // The whole record, so that the parameters are counted from its byte 20.
        std::vector<uint8_t> record(kSignalRecordMaxBytes, 0xee);
        uint8_t* params = record.data() + kSignalHeaderBytes;
        SignalParamWriter w(params, kSignalParamMaxBytes);
        std::vector<Values> values;
        for (size_t k = 0; k < l.params.size(); ++k) {
            values.emplace_back(static_cast<int>(k));
            size_t before = w.offset();
            ASSERT_TRUE(putParam(w, l.params[k], values[k])) << k;
            size_t start = w.offset() - widthOf(l.params[k]);
            EXPECT_EQ(start, l.starts[k]) << "parameter " << k;
            // A pad word, when there is one, is zero.
            for (size_t b = before; b < start; ++b) EXPECT_EQ(params[b], 0) << "pad byte " << b;
        }
        EXPECT_EQ(w.offset(), l.end);
        EXPECT_TRUE(w.ok());
        EXPECT_EQ(params[l.end], 0xee) << "written past the last parameter";

        SignalParamReader r(params, l.end);
        for (size_t k = 0; k < l.params.size(); ++k)
            EXPECT_TRUE(getParamMatches(r, l.params[k], values[k])) << "parameter " << k;
        EXPECT_EQ(r.offset(), l.end);
    }
}

TEST(SignalParams, FieldsAreProcessorOrderWordsInTableOrder)
{
    // The run time reads the same record words (xGetWord): one byte order for both.
    uint8_t p[kSignalParamMaxBytes] = {};
    SignalParamWriter w(p, sizeof p);
    ASSERT_TRUE(w.putInt(7));                                       // slotId of Write
    ASSERT_TRUE(w.put(TimestampStructType(0x0102030405060708ull, 0x1112131415161718ull)));
    ASSERT_TRUE(w.putInt(-2));
    ASSERT_EQ(w.offset(), 28u);
    EXPECT_EQ(wordAt(p, 0), 7u);
    EXPECT_EQ(wordAt(p, 4), 0u);   // pad
    EXPECT_EQ(u64At(p, 8), 0x0102030405060708ull);
    EXPECT_EQ(u64At(p, 16), 0x1112131415161718ull);
    EXPECT_EQ(wordAt(p, 24), 0xfffffffeu);

    // Lists: the count, then every cell of the array, leftovers included.
    std::memset(p, 0, sizeof p);
    SignalParamWriter lists(p, sizeof p);
    SlotReqArray ids = slots({4, 9});
    ids[22] = 0x16;
    ASSERT_TRUE(lists.put(SlotReqList(2, ids)));
    ASSERT_TRUE(lists.put(CreateSlotOptionsType(1, 0, 1, 0x01000000)));
    ASSERT_TRUE(lists.put(NetMgrList(1, NetMgrListArray({3, 0, 0, 2}))));
    EXPECT_EQ(lists.offset(), 96u + 16 + 20);
    EXPECT_EQ(wordAt(p, 0), 2u);
    EXPECT_EQ(wordAt(p, 4), 4u);
    EXPECT_EQ(wordAt(p, 8), 9u);
    EXPECT_EQ(wordAt(p, 4 + 4 * 22), 0x16u);
    EXPECT_EQ(wordAt(p, 96), 1u);
    EXPECT_EQ(wordAt(p, 100), 0u);
    EXPECT_EQ(wordAt(p, 104), 1u);
    EXPECT_EQ(wordAt(p, 108), 0x01000000u);
    EXPECT_EQ(wordAt(p, 112), 1u);
    EXPECT_EQ(wordAt(p, 116), 3u);
    EXPECT_EQ(wordAt(p, 128), 2u);
}

TEST(ExecRecords, EqualityComparesEveryCellOfTheWholeCapacity)
{
    // Same count and counted cells, different leftovers: not equal.
    SlotReqArray counted = slots({1, 5, 13});
    SlotReqArray leftover = counted;
    leftover[22] = 22;
    EXPECT_NE(SlotReqList(3, counted), SlotReqList(3, leftover));
    EXPECT_EQ(SlotReqList(3, counted), SlotReqList(3, slots({1, 5, 13})));
    EXPECT_NE(SlotReqList(3, counted), SlotReqList(2, counted));

    SlotDataArray data({1, 2});
    SlotDataArray dataLeftover = data;
    dataLeftover[10] = 0xabc;
    EXPECT_NE(SlotDataList(2, data), SlotDataList(2, dataLeftover));

    RtlDataIdChangedType changes(1, RtlDataIdArrayType());
    changes.dataId[0] = 0x100;
    RtlDataIdChangedType changesLeftover = changes;
    changesLeftover.dataId[199] = 1;
    EXPECT_NE(changes, changesLeftover);

    EXPECT_NE(NetMgrList(1, NetMgrListArray({2, 0, 0, 0})),
              NetMgrList(1, NetMgrListArray({2, 0, 0, 3})));
    EXPECT_NE(CreateSlotOptionsType(1, 0, 0, 0), CreateSlotOptionsType(0, 1, 0, 0));

    // Time stamps: equal only when both halves are.
    struct Case {
        TimestampStructType a, b;
        bool equal;
    };
    const Case cases[] = {
        {TimestampStructType(), TimestampStructType(0, 0), true},
        {TimestampStructType(5, 9), TimestampStructType(5, 9), true},
        {TimestampStructType(5, 9), TimestampStructType(5, 8), false},
        {TimestampStructType(5, 9), TimestampStructType(4, 9), false},
        {TimestampStructType(9, 5), TimestampStructType(5, 9), false},
        {TimestampStructType(0, 1ull << 32), TimestampStructType(0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.acquisitionCounter << "/" << c.a.transactionId;
}

TEST(ExecRecords, DefaultsAreZeroAndAssignmentCopiesLeftoverCells)
{
    EXPECT_EQ(SlotReqList(), SlotReqList(0, SlotReqArray()));
    EXPECT_EQ(SlotDataList(), SlotDataList(0, SlotDataArray()));
    EXPECT_EQ(CreateSlotOptionsType(), CreateSlotOptionsType(0, 0, 0, 0));
    EXPECT_EQ(RtlDataIdChangedType(), RtlDataIdChangedType(0, RtlDataIdArrayType()));
    EXPECT_EQ(NetMgrList(), NetMgrList(0, NetMgrListArray()));
    EXPECT_EQ(TimestampStructType(), TimestampStructType(0, 0));
    for (int32_t id : SlotReqArray().cells) EXPECT_EQ(id, 0);

    SlotReqArray ids = slots({2});
    ids[20] = 21;
    SlotReqList a(1, ids);
    SlotReqList b;
    b = a;
    EXPECT_EQ(b, a);
    EXPECT_EQ(b.slotIds[20], 21);

    // Constructors take the fields in table order.
    CreateSlotOptionsType o(1, 2, 3, 4);
    EXPECT_EQ(o.singleBuffer, 1);
    EXPECT_EQ(o.freshBuffer, 2);
    EXPECT_EQ(o.waitTillConsumed, 3);
    EXPECT_EQ(o.staticSlot, 4);
    TimestampStructType t(10, 20);
    EXPECT_EQ(t.acquisitionCounter, 10u);
    EXPECT_EQ(t.transactionId, 20u);
}

TEST(SignalParams, WhatDoesNotFitFailsAndLeavesTheValueAlone)
{
    // Two change lists (804 bytes each) exceed a 940-byte record.
    std::vector<uint8_t> p(kSignalParamMaxBytes);
    SignalParamWriter w(p.data(), p.size());
    ASSERT_TRUE(w.put(RtlDataIdChangedType()));
    EXPECT_FALSE(w.put(RtlDataIdChangedType()));
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(w.putInt(1));   // failed for good
    EXPECT_EQ(w.offset(), RtlDataIdChangedType::kBytes);

    // A word then a time stamp needs 24 bytes, pad included.
    uint8_t small[20] = {};
    SignalParamWriter tight(small, sizeof small);
    ASSERT_TRUE(tight.putInt(1));
    EXPECT_FALSE(tight.put(TimestampStructType(1, 2)));

    uint8_t bytes[120] = {};
    const uint32_t four = 4;
    std::memcpy(bytes, &four, sizeof four);
    SignalParamReader r(bytes, 20);
    int32_t word = 0;
    ASSERT_TRUE(r.getInt(&word));
    EXPECT_EQ(word, 4);
    TimestampStructType ts(7, 7);
    EXPECT_FALSE(r.get(&ts));   // pad and 16 bytes from 4 do not fit in 20
    EXPECT_EQ(ts, TimestampStructType(7, 7));
    SignalParamReader listReader(bytes, 95);
    SlotReqList list(1, slots({3}));
    EXPECT_FALSE(listReader.get(&list));
    EXPECT_EQ(list, SlotReqList(1, slots({3})));
    EXPECT_FALSE(listReader.getInt(&word));   // failed for good
}

}  // namespace
