// The map layers' helper: items by record address, subscriptions by element, the
// ignored parameter, and the faults that stop a hookup or a mapping run.
#include <gtest/gtest.h>

#include <vector>

#include "kept_for_good.h"
#include "mapper/downmap_helper.h"
#include "mapper/mapper_control.h"
#include "mapper_test_support.h"
#include "paramdb/dbms_client_name.h"

namespace {

using maptest::QueueOnlyNetMgr;
using maptest::RecordingCppNetMgr;

// Serves on both sides: mapped is the mapper's own record, and a second instance takes the copy
// the block receives.
struct LayerRecord {
    uint32_t param;
    int32_t elem;
    int32_t runs;
};
// At namespace scope because the helper knows it by address, and mapRecord, a plain function, has
// to reach it.
LayerRecord mapped;
DownmapHelper* helper = nullptr;

// A mapping function in the helper's style: publish, then rewrite every field.
void mapRecord(MapperRtlDataList&, CNotifyParamRecordType record)
{
    helper->publishDataChange(&mapped);
    mapped.param = record.paramId;
    mapped.elem = record.elem;
    // The one field that accumulates, so a test can tell from the difference whether the function
    // ran.
    mapped.runs += 1;
}

// Wires a complete path for each test: notices go into control, mapping functions write through
// helper into list, and bridge carries the items over to receiving. transaction() drives one pass
// along it and returns the identifiers sent, in order.
class DownmapHelperTest : public ::testing::Test {
protected:
    DownmapHelperTest()
    {
        mapped = LayerRecord{};
        // Subscriptions go through this global and not through a member of the helper; while it is
        // null, subscribeToChangeAt stops on its assertion.
        MapperControlPtr = control;
        helper = fwtest::keptForGood(new DownmapHelper(*list));
        bridge->initCppNetMgr(process->pidCell());
        bridge->setRtlDataList(receiving);
        bridge->setMapperRtlDataList(list);
        list->registerCppNetMgr(bridge);
    }
    ~DownmapHelperTest() override { MapperControlPtr = nullptr; }

    // One committed transaction's notice and run, then the block's fetch; the
    // identifiers that travelled.
    std::vector<int32_t> transaction(CNotifyParamRecordType notice)
    {
        // The notice just marks transformers; the mapping functions run in the next call, and the
        // fetch has to follow them to see their items.
        EXPECT_EQ(mapperControlChangeNotification(control, 1, &notice), 0);
        control->executeMappingFunctions();
        cppNetMgrGetDataFromMapper(bridge);
        std::vector<int32_t> ids;
        for (const NetMgrSignal& s : process->drain()) {
            if (s.kind != NETMGR_SIG_DATA_ELEMENT_SENT)
                continue;
            ids.push_back(s.identifier);
            // Handing the signal back to the bridge completes the delivery, after which a test can
            // read its own receiving record.
            cppNetMgrHandleDataElementSent(bridge, s.identifier, s.size, s.data);
        }
        // Closes the exchange before the next transaction, whose run locks the same list again.
        cppNetMgrAllDataReceived(bridge);
        return ids;
    }

    // Never freed, as in the firmware.
    ChangeNotifyRegistry* registry = fwtest::keptForGood(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER));
    // Initialised from registry, which therefore has to be declared first.
    MapperControl* control = fwtest::keptForGood(new MapperControl(registry));
    MapperRtlDataList* list = fwtest::keptForGood(new MapperRtlDataList());
    NetMgrRtlDataList* receiving = fwtest::keptForGood(new NetMgrRtlDataList());
    QueueOnlyNetMgr* process = fwtest::keptForGood(new QueueOnlyNetMgr());
    RecordingCppNetMgr* bridge = fwtest::keptForGood(new RecordingCppNetMgr());
};

}  // namespace

TEST_F(DownmapHelperTest, ASubscriptionIsArmedOnlyByItsOwnElementAndGetsItsRecord)
{
    LayerRecord received{};
    receiving->addRtlData(*new NetMgrRtlData(0x77, &received, sizeof received));
    helper->sendDataThrough(0x77, &mapped, sizeof mapped);
    helper->subscribeToChangeAt(0x500, 2, &mapRecord);
    helper->subscribeToChange(0x600, &mapRecord);
    EXPECT_TRUE(registry->isParameterRegistered(0x500, 2));
    EXPECT_TRUE(registry->isParameterRegistered(0x600, -1));
    EXPECT_EQ(helper->entries(), 1);

    struct Case {
        // Parameter and element must both match: {0x500, -1} does not reach the subscription to
        // element 2, nor {0x600, 0} the one to element -1.
        CNotifyParamRecordType notice;
        bool delivered;
    } cases[] = {
        {{0x500, 2}, true}, {{0x500, -1}, false}, {{0x500, 3}, false},
        {{0x600, -1}, true}, {{0x600, 0}, false},
    };
    for (const Case& c : cases) {
        // Cleared so that values delivered in an earlier case cannot pass for this one's.
        received = LayerRecord{};
        const int32_t runsBefore = mapped.runs;
        const std::vector<int32_t> ids = transaction(c.notice);
        SCOPED_TRACE(testing::Message() << std::hex << c.notice.paramId << " element " << std::dec << c.notice.elem);
        if (c.delivered) {
            EXPECT_EQ(ids, (std::vector<int32_t>{0, 0x77}));
            EXPECT_EQ(mapped.runs, runsBefore + 1);
            EXPECT_EQ(received.param, c.notice.paramId);
            EXPECT_EQ(received.elem, c.notice.elem);
        } else {
            // A notice that matches nothing still marks a change as pending, so a run takes place
            // and identifier 0 travels, but no transformer executes.
            EXPECT_EQ(ids, (std::vector<int32_t>{0}));
            EXPECT_EQ(mapped.runs, runsBefore);
        }
    }
}

TEST_F(DownmapHelperTest, AnIgnoredParameterArmsATransformerThatWritesNothing)
{
    helper->sendDataThrough(0x77, &mapped, sizeof mapped);
    helper->ignoreChanges(0x700);
    EXPECT_TRUE(registry->isParameterRegistered(0x700, -1));
    EXPECT_EQ(control->numTransformers(), 1);
    // The control learnt of the list from the transformer that ignoreChanges added; declaring an
    // item alone does not make a list known to it.
    EXPECT_EQ(control->listCount(), 1);
    const uint64_t before = list->getTransactionId();
    EXPECT_EQ(transaction({0x700, -1}), (std::vector<int32_t>{0}));
    EXPECT_NE(list->getTransactionId(), before);   // the run happened and wrote nothing
    EXPECT_EQ(mapped.runs, 0);
}

TEST_F(DownmapHelperTest, RecordsWhoseAddressesShareTheLowWordStayApart)
{
    // Addresses only: the helper never reads through them.
    void* low = reinterpret_cast<void*>(uintptr_t{0x100000040});
    void* high = reinterpret_cast<void*>(uintptr_t{0x200000040});
    // The two addresses differ only above bit 31. A key cut to 32 bits would be 0x40 for both, and
    // the two records would share one entry.
    helper->sendDataThrough(0x10, low, 4);
    helper->sendDataThrough(0x20, high, 4);
    EXPECT_EQ(helper->entries(), 2);
    list->lock();   // as a mapping run holds it
    EXPECT_EQ(helper->publishDataChange(high)->getId(), 0x20);
    EXPECT_EQ(helper->publishDataChange(low)->getId(), 0x10);
    list->unlock();
}

TEST_F(DownmapHelperTest, AnUnknownRecordOrASecondItemWithOneIdentifierStops)
{
    helper->sendDataThrough(0x77, &mapped, sizeof mapped);
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: containsKey( key ), file ../src/LongHashTable.cpp, line 77",
                                     [this] {
                                         // Its address was never given to sendDataThrough, so the
                                         // table lookup stops before any item is opened.
                                         static int32_t neverSent;
                                         list->lock();
                                         helper->publishDataChange(&neverSent);
                                     }));
    list->unlock();   // the stopped task held it
    EXPECT_TRUE(maptest::assertsWith("RtlDataList Duplicate RtlData ID", [] {
        static LayerRecord other;
        helper->sendDataThrough(0x77, &other, sizeof other);
    }));
    // The refused duplicate was not added, so the list still holds the first item alone.
    EXPECT_EQ(list->count(), 1);
}
