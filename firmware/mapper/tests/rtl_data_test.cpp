// Items and lists: sorted entries, the fetch protocol between a mapping run and
// the block's net manager, and the faults that stop the task.
#include <gtest/gtest.h>

#include <cstring>

#include "kept_for_good.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/mapper_control.h"
#include "mapper_test_support.h"
#include "paramdb/dbms_client_name.h"

namespace {

using maptest::QueueOnlyNetMgr;
using maptest::RecordingCppNetMgr;

// Source and destination words for the ordering test. Members start at zero, so a nonzero value at
// the destination can come only from a transfer.
struct Block {
    int32_t a = 0, b = 0;
};

// Wires one mapper-side list to one receiving list through a recording bridge, with a queue
// standing where the net-manager process would read. Nothing moves by itself: a test writes with
// run() and moves data with fetch().
class RtlDataTest : public ::testing::Test {
protected:
    // The bridge gets its process and both lists first and is registered with the mapper list
    // last, so it is complete before a run can signal through it.
    RtlDataTest()
    {
        bridge->initCppNetMgr(process->pidCell());
        bridge->setRtlDataList(receiving);
        bridge->setMapperRtlDataList(list);
        list->registerCppNetMgr(bridge);
    }

    // Runs the transfer the way the net-manager process does, from the queue.
    std::vector<int32_t> fetch()
    {
        // The request puts its answers into the process queue, which is why the drain follows it.
        cppNetMgrGetDataFromMapper(bridge);
        std::vector<int32_t> ids;
        for (const NetMgrSignal& s : process->drain()) {
            // The queue may still hold change notices from earlier runs; they carry no element and
            // are passed over.
            if (s.kind != NETMGR_SIG_DATA_ELEMENT_SENT)
                continue;
            ids.push_back(s.identifier);
            // The identifier is recorded before the hand-over, so an element that finds no
            // receiver still shows up in the returned list.
            cppNetMgrHandleDataElementSent(bridge, s.identifier, s.size, s.data);
        }
        // This ends the transfer and must come after the last element: it releases the items,
        // which resets the notify count and clears handshake words.
        cppNetMgrAllDataReceived(bridge);
        return ids;
    }
    // What a mapping run does to one list around its mapping functions.
    void run(uint64_t id, const std::function<void()>& write)
    {
        // Items may be opened only while the list is locked; the last test shows that opening one
        // without the lock stops the task.
        list->lock();
        list->updateTransactionId(id);
        write();
        list->consumeChanges();
        list->unlock();
    }

    // Held by plain pointers and handed to keptForGood, so the end of a test does not destroy
    // lists that other objects still point to.
    MapperRtlDataList* list = fwtest::keptForGood(new MapperRtlDataList());
    NetMgrRtlDataList* receiving = fwtest::keptForGood(new NetMgrRtlDataList());
    QueueOnlyNetMgr* process = fwtest::keptForGood(new QueueOnlyNetMgr());
    RecordingCppNetMgr* bridge = fwtest::keptForGood(new RecordingCppNetMgr());
};

}  // namespace

// Two runs happen before the block fetches. Their changes add up, and the block sees one transfer
// under the identifier of the later run.
TEST_F(RtlDataTest, ChangedItemsTravelInIdentifierOrderAfterElementZeroAndOneSignalServesTwoRuns)
{
    Block src[3], dst[3];
    const int32_t ids[] = {0x30, 0x10, 0x20};   // added out of order
    for (int i = 0; i < 3; ++i) {
        // The index pairs source and destination: slot 0 is 0x30, slot 1 is 0x10 and slot 2 is
        // 0x20.
        list->addRtlData(*new MapperRtlData(ids[i], &src[i], sizeof(Block)));
        receiving->addRtlData(*new NetMgrRtlData(ids[i], &dst[i], sizeof(Block)));
    }
    run(111, [&] {
        static_cast<Block*>(list->openDataForWrite(0x30)->getDataPtr())->a = 3;
    });
    run(222, [&] {
        static_cast<Block*>(list->openDataForWrite(0x10)->getDataPtr())->a = 1;
    });
    // Draining here also takes the change notice out of the queue before fetch() runs.
    std::vector<NetMgrSignal> pending = process->drain();
    ASSERT_EQ(pending.size(), 1u);   // one signal for both runs
    EXPECT_EQ(pending[0].kind, NETMGR_SIG_CHANGE_NOTIFY);
    EXPECT_EQ(list->getNotifyCount(), 2);

    // 0x20 was added but not opened in either run, so it does not travel.
    EXPECT_EQ(fetch(), (std::vector<int32_t>{0, 0x10, 0x30}));
    EXPECT_EQ(receiving->getTransactionId(), 222u);
    EXPECT_EQ(dst[0].a, 3);   // 0x30
    EXPECT_EQ(dst[1].a, 1);   // 0x10
    EXPECT_EQ(list->getNotifyCount(), 0);
    // Released clean: the next fetch carries element 0 alone.
    EXPECT_EQ(fetch(), (std::vector<int32_t>{0}));
}

// Both records get the same change word, 0x8. After the transfer the handshake item has it cleared
// at the source, while the plain item keeps it.
TEST_F(RtlDataTest, AHandshakeWordReadsZeroAfterTheReleaseAPlainRecordKeepsItsValue)
{
    struct Cmd {
        uint32_t change;
        int32_t value;
    } hnsk{}, plain{}, gotH{}, gotP{};
    list->addRtlData(*new MapperRtlDataWRtlHnsk(0x1, &hnsk, sizeof hnsk, &hnsk.change));
    list->addRtlData(*new MapperRtlData(0x2, &plain, sizeof plain));
    receiving->addRtlData(*new NetMgrRtlData(0x1, &gotH, sizeof gotH));
    receiving->addRtlData(*new NetMgrRtlData(0x2, &gotP, sizeof gotP));
    run(5, [&] {
        // Opening marks the item as changed. The value can then be written straight to the struct,
        // because the item was built on its address.
        list->openDataForWrite(0x1);
        hnsk = Cmd{0x8, 7};
        list->openDataForWrite(0x2);
        plain = Cmd{0x8, 9};
    });
    fetch();
    EXPECT_EQ(gotH.change, 0x8u);   // the block saw the command once
    EXPECT_EQ(hnsk.change, 0u);
    // The clearing is limited to the handshake word; the rest of the record stays.
    EXPECT_EQ(hnsk.value, 7);
    EXPECT_EQ(plain.change, 0x8u);
}

// 0x7 sorts ahead of 0x8 and has no receiver, so the arrival of 0x8 proves that the transfer goes
// on after the miss.
TEST_F(RtlDataTest, AnElementWithoutAReceiverIsLoggedAndSkipped)
{
    int32_t src = 4, dst = 0, other = 0;
    list->addRtlData(*new MapperRtlData(0x7, &other, 4));
    list->addRtlData(*new MapperRtlData(0x8, &src, 4));
    receiving->addRtlData(*new NetMgrRtlData(0x8, &dst, 4));
    fwtest::LogCapture log;
    run(9, [&] {
        list->openDataForWrite(0x7);
        list->openDataForWrite(0x8);
    });
    EXPECT_EQ(fetch(), (std::vector<int32_t>{0, 0x7, 0x8}));
    EXPECT_EQ(dst, 4);
    EXPECT_TRUE(maptest::hasLine(log.lines(), "no receiver for datum 0x7"));
}

// Each faulty call runs in a task of its own, since the assertion suspends the task that makes it
// and would otherwise hang the test.
TEST_F(RtlDataTest, FullListDuplicateSizeMismatchAndOpeningOutsideARunStop)
{
    EXPECT_TRUE(maptest::assertsWith("RtlDataList overflow, to many rtlData added.\n", [] {
        auto* l = new NetMgrRtlDataList();
        // Static, because the items keep this address and the list is not freed when the lambda
        // ends.
        static int32_t word;
        for (int32_t id = 1; id <= 201; ++id)
            l->addRtlData(*new NetMgrRtlData(id, &word, 4));
    }));
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: 0, file ../src/rtlData.cpp, line 188", [] {
        auto* l = new AcqRtlDataList();   // 128
        static int32_t word;
        for (int32_t id = 1; id <= 129; ++id)
            l->addRtlData(*new NetMgrRtlData(id, &word, 4));
    }));
    static int32_t word;
    list->addRtlData(*new MapperRtlData(0x5, &word, 4));
    EXPECT_TRUE(maptest::assertsWith("RtlDataList Duplicate RtlData ID\n",
                                     [this] { list->addRtlData(*new MapperRtlData(0x5, &word, 4)); }));
    // No lock() comes before this, and that alone is the fault: 0x5 is in the list and opens
    // normally further down.
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: 0, file ../src/mapperClasses.cpp, line 257",
                                     [this] { list->openDataForWrite(0x5); }));
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: 0, file ../src/mapperClasses.cpp, line 301",
                                     [this] { list->openDataForRead(0x5); }));
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: incomingSize == dataSize, file ../src/netMgrRtlData.cpp, line 105",
                                     [this] {
                                         receiving->addRtlData(*new NetMgrRtlData(0x5, &word, 4));
                                         int64_t wide = 0;
                                         // The receiver was made for 4 bytes and is offered 8, so
                                         // the size check stops the task before a copy could run
                                         // past the word.
                                         receiving->receiveData(0x5, 8, &wide);
                                     }));
    // The lock was given back by every test above.
    list->lock();
    EXPECT_NE(list->openDataForRead(0x5), nullptr);
    list->unlock();
}
