// The display block's side of the bridge: its receiving list against the item
// catalogue, one fetch of every item through the executor into the working
// records, the trace sync's mask handling, and the acquisition-mode mask cleared
// in the fetch.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "executors/display/dsy_executor.h"
#include "executors/display/dsy_net_mgr_process.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trace_record.h"
#include "mapper/block_mapper_lists.h"
#include "mapper_test_support.h"

namespace {

// What the display net manager and then its executor do with a fetched batch.
void applyBatch(std::vector<int32_t> ids)
{
    // The count is taken once and passed to both calls, so the net manager's step and the
    // executor's step see the same batch.
    const auto count = static_cast<int32_t>(ids.size());
    // The net manager's own step comes first, then the executor works through the same ids.
    // fetchAndSync() has already received the data by then.
    dsyNetMgrApplyOwnChanges(ids.data(), count);
    dsyExecApplyChanges(ids.data(), count);
}

// One byte per item, from its index in the catalogue: index 0 gives 0x11, index 3 gives 0x14. A
// record filled from the wrong item then shows up as a wrong byte.
constexpr uint8_t patternOf(int32_t id) { return static_cast<uint8_t>(0x11 + dsyItemIndex(id)); }

// Each test gets a mapper list filled with patterns and a process that only queues its signals.
// Nothing moves until the test drains that queue, so a test can stop between fetch and sync and
// look at the copies.
class DsyNetMgrTest : public ::testing::Test {
protected:
    DsyNetMgrTest()
    {
        // The list is a global object, so it is constructed anew in place. Items added for an
        // earlier test would otherwise still be in it.
        new (&DsyMapperRtlDataList) MapperRtlDataList();
        dsyCppNetMgrInit(process->pidCell());
        dsyCppNetMgrHookup();
        // The net manager is registered after its init and hookup, before any test calls
        // consumeChanges().
        DsyMapperRtlDataList.registerCppNetMgr(&TheDsyCppNetMgr);
        // The mapper side of every catalogued item, each filled with its own byte.
        for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
            for (int32_t id = r.first; id < r.first + r.count; ++id) {
                // The area has exactly the catalogue's size for the item, which is also the size
                // the receiving side is checked against.
                auto* area = new uint8_t[static_cast<size_t>(r.size)];
                std::memset(area, patternOf(id), static_cast<size_t>(r.size));
                DsyMapperRtlDataList.addRtlData(*new MapperRtlData(id, area, r.size));
            }
    }

    // A mapping run that writes the items: each changed, then the block signalled.
    void write(const std::vector<int32_t>& ids, void (*edit)(int32_t id, void* area) = nullptr)
    {
        // Opening the items, editing them and consuming the changes happen under one hold of the
        // list lock, so a fetch cannot see half of a run.
        DsyMapperRtlDataList.lock();
        for (int32_t id : ids) {
            MapperRtlData* item = DsyMapperRtlDataList.openDataForWrite(id);
            // Without an edit the item still counts as written and its area keeps the pattern
            // byte.
            if (edit != nullptr)
                edit(id, item->getDataPtr());
        }
        DsyMapperRtlDataList.consumeChanges();
        DsyMapperRtlDataList.unlock();
    }
    // What the display net manager's process does with the change signal.
    std::vector<int32_t> fetchAndSync()
    {
        std::vector<int32_t> ids;
        // The order matters: ask for the data, take each element sent into its receiving record,
        // end the fetch, and only then sync the batch into the working records.
        cppNetMgrGetDataFromMapper(&TheDsyCppNetMgr);
        for (const NetMgrSignal& s : process->drain())
            if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT) {
                // The ids are kept in the order of the signals, which the first full fetch
                // compares. Signals of other kinds in the queue are passed over.
                ids.push_back(s.identifier);
                cppNetMgrHandleDataElementSent(&TheDsyCppNetMgr, s.identifier, s.size, s.data);
            }
        cppNetMgrAllDataReceived(&TheDsyCppNetMgr);
        applyBatch(ids);
        return ids;
    }
    // Gives the mapper's own area, not the received copy, so a test can tell which side a sync has
    // changed.
    static void* mapperArea(int32_t id) { return DsyMapperRtlDataList.retriveRtlDataElement(id)->getDataPtr(); }

    maptest::QueueOnlyNetMgr* process = new maptest::QueueOnlyNetMgr();
};

}  // namespace

TEST_F(DsyNetMgrTest, TheReceivingListHoldsEveryCataloguedItemWithItsSize)
{
    ASSERT_EQ(TheDsyRtlDataList.count(), DSY_ITEMS);
    int32_t previous = 0;
    for (int32_t k = 0; k < TheDsyRtlDataList.count(); ++k) {
        RtlData* receiver = TheDsyRtlDataList.itemAt(k);
        // Strictly greater than the one before, starting from 0, so the ids are positive,
        // ascending and free of duplicates.
        EXPECT_GT(receiver->getId(), previous);
        previous = receiver->getId();
        EXPECT_EQ(receiver->getSize(), dsyItemSize(receiver->getId())) << std::hex << receiver->getId();
        // The list must point at the very record that the sync later reads, not at a copy of it.
        EXPECT_EQ(receiver->getDataPtr(), dsyReceivedRecord(receiver->getId()));
    }
    EXPECT_EQ(TheDsyCppNetMgr.getMapperRtlDataList(), &DsyMapperRtlDataList);
    EXPECT_EQ(TheDsyCppNetMgr.getRtlDataList(), &TheDsyRtlDataList);
}

TEST_F(DsyNetMgrTest, EveryChangedItemReachesItsWorkingRecordAndSyncingEndsOnce)
{
    std::vector<int32_t> all;
    for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
        for (int32_t id = r.first; id < r.first + r.count; ++id)
            all.push_back(id);
    write(all);
    // The counter runs on from test to test, so only its increase is checked.
    const int32_t doneBefore = dsySyncingDoneCount;
    // The fetch is expected to deliver identifier 0 ahead of the catalogued items, so the batch is
    // one longer than the list written.
    std::vector<int32_t> expected{0};
    expected.insert(expected.end(), all.begin(), all.end());
    EXPECT_EQ(fetchAndSync(), expected);
    EXPECT_EQ(dsySyncingDoneCount, doneBefore + 1);

    for (int32_t id : all) {
        if (id == DSY_MASK_TEST_MODE_ITEM || id == DSY_TRACE_ITEM || id == DSY_ACQ_MODE_ITEM)
            continue;   // the mask test's sync is its own; the two masked records below
        // Parentheses, not braces, build the vector: size bytes of the pattern. Braces would make
        // a vector of two elements.
        std::vector<uint8_t> want(static_cast<size_t>(dsyItemSize(id)), patternOf(id));
        const auto* got = static_cast<const uint8_t*>(dsyWorkingRecord(id));
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got)) << std::hex << "item 0x" << id;
    }
    // An id without a working record gives null.
    EXPECT_EQ(dsyWorkingRecord(0x100020), nullptr);
}

TEST_F(DsyNetMgrTest, TheTraceSyncTakesTheBitsOfItsCopyAndLeavesTheMappersMask)
{
    // The area still holds pattern bytes, so every waveform state is set first. Without that the
    // states not under test would hold the pattern instead of an enumerator.
    write({DSY_TRACE_ITEM}, [](int32_t, void* area) {
        auto* rec = static_cast<DsyTraceRecord*>(area);
        for (int wfm = 0; wfm < DSY_TRACE_WAVEFORMS; ++wfm)
            rec->traceState[wfm] = 0x00264004;   // OFF
        rec->traceState[5] = 0x00268004;         // ON
        rec->activation[12] = 1;
        // Bits 0 and 5 (1 + 0x20), the two waveforms whose working states are checked at the end,
        // one OFF and one ON.
        rec->changedTraces = 0x0021;
    });
    fetchAndSync();
    // Three copies of one record: the mapper's, the one received in the fetch and the one the
    // executor works with.
    const auto* mapper = static_cast<const DsyTraceRecord*>(mapperArea(DSY_TRACE_ITEM));
    const auto* received = static_cast<const DsyTraceRecord*>(dsyReceivedRecord(DSY_TRACE_ITEM));
    const auto* working = static_cast<const DsyTraceRecord*>(dsyWorkingRecord(DSY_TRACE_ITEM));
    EXPECT_EQ(mapper->changedTraces, 0x0021) << "the mapper's mask is never cleared";
    EXPECT_EQ(received->changedTraces, 0) << "each bit of the copy taken";
    EXPECT_EQ(working->traceState[5], 0x00268004u);
    EXPECT_EQ(working->traceState[0], 0x00264004u);
    EXPECT_EQ(working->activation[12], 1);
}

TEST_F(DsyNetMgrTest, TheAcquisitionModeMaskIsClearedInTheFetchNotInTheSync)
{
    // The mask is assigned, not ORed, because the pattern bytes in it would otherwise count as
    // change bits.
    write({DSY_ACQ_MODE_ITEM}, [](int32_t, void* area) {
        auto* rec = static_cast<DsyAcqModeRecord*>(area);
        rec->selWfm = 0x0044C004;
        rec->changeMask = DSY_ACQ_CHG_SEL_WFM;
    });
    // These are the steps of fetchAndSync() written out, since this test has to look at the mapper
    // and write to it between the fetch and the sync.
    cppNetMgrGetDataFromMapper(&TheDsyCppNetMgr);
    std::vector<int32_t> ids;
    for (const NetMgrSignal& s : process->drain())
        if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT) {
            ids.push_back(s.identifier);
            cppNetMgrHandleDataElementSent(&TheDsyCppNetMgr, s.identifier, s.size, s.data);
        }
    auto* mapper = static_cast<DsyAcqModeRecord*>(mapperArea(DSY_ACQ_MODE_ITEM));
    EXPECT_EQ(mapper->changeMask, 0u) << "cleared while the fetch holds the lock";
    // Ends the fetch and with it the hold on the list, which the next write() has to lock.
    cppNetMgrAllDataReceived(&TheDsyCppNetMgr);

    // A run between the release and the sync ORs in a bit the sync must not lose.
    write({DSY_ACQ_MODE_ITEM}, [](int32_t, void* area) {
        static_cast<DsyAcqModeRecord*>(area)->changeMask |= DSY_ACQ_CHG_REF_WFM;
    });
    // The batch is the one fetched before the second write, so the sync works on a copy that knows
    // only the first bit.
    applyBatch(ids);
    const auto* working = static_cast<const DsyAcqModeRecord*>(dsyWorkingRecord(DSY_ACQ_MODE_ITEM));
    EXPECT_EQ(working->changeMask, DSY_ACQ_CHG_SEL_WFM);
    EXPECT_EQ(working->selWfm, 0x0044C004u);
    // The sync clears the mask of its received copy alone, so the later bit is still waiting in
    // the mapper.
    EXPECT_EQ(mapper->changeMask, DSY_ACQ_CHG_REF_WFM);

    // The waiting bit arrives with the next fetch.
    fetchAndSync();
    EXPECT_EQ(working->changeMask, DSY_ACQ_CHG_REF_WFM);
}
