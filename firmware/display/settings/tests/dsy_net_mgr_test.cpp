// The display block's side of the bridge: its receivers and published records,
// the transaction identifier, wrong lengths, one fetch of every item through the
// executor into the working records, the net manager's own items, the trace
// sync's mask handling, the acquisition-mode mask cleared in the fetch, and the
// display's up-data put.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <new>
#include <vector>

#include "kept_for_good.h"
#include "display/dsy_draw.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/dsy_zoom_box.h"
#include "display/dsy_trace_sup.h"
#include "executors/display/dsy_executor.h"
#include "executors/display/dsy_net_mgr_process.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trace_record.h"
#include "display/records/dsy_trace_vlimit_record.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/up_data_sender.h"
#include "mapper_test_support.h"
#include "up_queues.h"

namespace {

// What the display net manager and then its executor do with a fetched batch.
void applyBatch(std::vector<int32_t> ids)
{
    // The list arrives by value, and the net manager's step may overwrite entries with 0, so the
    // executor works on the edited list while the caller's ids stay as fetched.
    const auto count = static_cast<int32_t>(ids.size());
    dsyNetMgrApplyOwnChanges(ids.data(), count);
    dsyExecApplyChanges(ids.data(), count);
}

// The byte depends on the item's catalogue index, so a record delivered under the wrong identifier
// shows up as a wrong byte. Index 0 gives 0x11 and index 5 gives 0x16; the offset keeps the first
// item from being filled with zeros, which would look like an untouched record.
constexpr uint8_t patternOf(int32_t id) { return static_cast<uint8_t>(0x11 + dsyItemIndex(id)); }

// Plays both ends of the bridge for each test. write() changes items on the mapper side,
// fetchAndSync() carries them over as the display's tasks would, and mapperArea() shows the
// mapper's copy for comparison with the received and working records.
class DsyNetMgrTest : public ::testing::Test {
protected:
    DsyNetMgrTest()
    {
        // The display's syncs send marker positions and answers up.
        if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr)
            uptest::installQuietUpQueues();
        // Rebuilds the global list in place, so each test starts without the items of the one
        // before, while pointers to the list itself stay valid.
        new (&DsyMapperRtlDataList) MapperRtlDataList();
        // The member process is already constructed here, because member initialisers run before
        // the constructor body. The manager's signals then land in the queue that fetchAndSync
        // drains.
        dsyCppNetMgrInit(process->pidCell());
        dsyCppNetMgrHookup();
        // The list was rebuilt above and has lost earlier registrations, so the net manager has to
        // be registered again for each test.
        DsyMapperRtlDataList.registerCppNetMgr(&TheDsyCppNetMgr);
        // The mapper side of every catalogued item, each filled with its own byte.
        for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
            for (int32_t id = r.first; id < r.first + r.count; ++id) {
                // Each item needs memory that outlives the constructor: write() edits it later
                // through getDataPtr, and mapperArea reads it back.
                auto* area = new uint8_t[static_cast<size_t>(r.size)];
                std::memset(area, patternOf(id), static_cast<size_t>(r.size));
                DsyMapperRtlDataList.addRtlData(*new MapperRtlData(id, area, r.size));
            }
    }

    // A mapping run that writes the items: each changed, then the block signalled.
    void write(const std::vector<int32_t>& ids, void (*edit)(int32_t id, void* area) = nullptr)
    {
        // The lock is held from the first open to the end of consumeChanges, so a fetch sees
        // either the whole run or none of it.
        DsyMapperRtlDataList.lock();
        for (int32_t id : ids) {
            // Opening the item is what makes it count as changed. Without an edit function the old
            // bytes stay, yet the item is still transmitted.
            MapperRtlData* item = DsyMapperRtlDataList.openDataForWrite(id);
            if (edit != nullptr)
                edit(id, item->getDataPtr());
        }
        DsyMapperRtlDataList.consumeChanges();
        DsyMapperRtlDataList.unlock();
    }
    // What the display net manager's process does with the change signal.
    std::vector<int32_t> fetchAndSync()
    {
        // Follows one batch all the way: the fetch queues signals, each data signal is handed to
        // its receiver, the batch is closed, and only then are the changes applied. The syncs read
        // the received records, so applying earlier would use old contents.
        std::vector<int32_t> ids;
        cppNetMgrGetDataFromMapper(&TheDsyCppNetMgr);
        for (const NetMgrSignal& s : process->drain())
            if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT) {
                ids.push_back(s.identifier);
                cppNetMgrHandleDataElementSent(&TheDsyCppNetMgr, s.identifier, s.size, s.data);
            }
        cppNetMgrAllDataReceived(&TheDsyCppNetMgr);
        applyBatch(ids);
        return ids;
    }
    static void* mapperArea(int32_t id) { return DsyMapperRtlDataList.retriveRtlDataElement(id)->getDataPtr(); }

    // Deliberately not owned by the fixture: the global net manager keeps the pointer to this
    // object's process cell after the test has ended.
    maptest::QueueOnlyNetMgr* process = new maptest::QueueOnlyNetMgr();
};

}  // namespace

TEST_F(DsyNetMgrTest, HookupMakesAReceiverPerItemWithItsLengthAndPublishesTheRecords)
{
    ASSERT_EQ(TheDsyRtlDataList.count(), 83);
    int32_t previous = 0;
    for (int32_t k = 0; k < TheDsyRtlDataList.count(); ++k) {
        RtlData* receiver = TheDsyRtlDataList.itemAt(k);
        // Starting from 0 and demanding a strict increase also rules out duplicate identifiers,
        // zero and negative ones.
        EXPECT_GT(receiver->getId(), previous) << "kept in identifier order";
        previous = receiver->getId();
        EXPECT_EQ(receiver->getSize(), dsyItemSize(receiver->getId())) << std::hex << receiver->getId();
        EXPECT_EQ(receiver->getDataPtr(), dsyReceivedRecord(receiver->getId()));
        // If both sides shared memory, a mapper write would appear in the display's record before
        // any fetch, and most other tests here would pass without a transfer.
        EXPECT_NE(receiver->getDataPtr(), mapperArea(receiver->getId())) << "a record of its own";
    }
    // Of the zoom-multi range only the four windows have receivers.
    EXPECT_NE(dsyReceivedRecord(0x200034), nullptr);
    EXPECT_EQ(dsyReceivedRecord(0x200035), nullptr);
    EXPECT_EQ(dsyReceivedRecord(0x200039), nullptr);
    EXPECT_EQ(TheDsyCppNetMgr.getMapperRtlDataList(), &DsyMapperRtlDataList);
    EXPECT_EQ(TheDsyCppNetMgr.getRtlDataList(), &TheDsyRtlDataList);

    // Pairs each published pointer with the item whose received record it must address. The mask
    // boundary blocks share one pointer, which is expected at the last block, first identifier
    // plus count minus one.
    const struct {
        const void* published;
        int32_t identifier;
    } pointers[] = {
        {DsyModesRTLPtr, DSY_GLOBAL_MODES_ITEM},
        {DsyTrigLevelRtlPtr, DSY_TRIG_LEVEL_ITEM},
        {DsyTraceDataRtlPtr, DSY_TRACE_ITEM},
        {DsyAcqModeRtlPtr, DSY_ACQ_MODE_ITEM},
        {DsyHistoModeRtlPtr, DSY_HISTO_MODE_ITEM},
        {DsyMaskTestRtlPtr, DSY_MASK_TEST_MODE_ITEM},
        {DsyTraceVLimitDataRtlPtr, DSY_TRACE_VLIMIT_ITEM},
        {DsyUserPaletteRTLPtr, DSY_USER_PALETTE_ITEM},
        {DsyMaskDefineRtlPtr, DSY_MASK_DEFINE_ITEM},
        {DsyMaskBndBlkRtlPtr, DSY_MASK_BND_BLK_FIRST_ITEM + DSY_MASK_BND_BLK_ITEMS - 1},
        {DsyAutosetStatRtlPtr, DSY_AUTOSET_ITEM},
    };
    for (const auto& p : pointers) {
        // Checked apart from the comparison below, since two null pointers would compare equal and
        // hide a missing receiver.
        EXPECT_NE(p.published, nullptr) << std::hex << p.identifier;
        EXPECT_EQ(p.published, dsyReceivedRecord(p.identifier)) << std::hex << p.identifier;
    }
}

TEST_F(DsyNetMgrTest, NoTransactionAndNoVtiExecutorUntilSetAndInitForgetsTheExecutor)
{
    EXPECT_EQ(getDsyTransactionId(), 0u);
    EXPECT_EQ(dsyGetDsyVtiExecutor(), nullptr);
    EXPECT_EQ(initDsyCppNetMgr(), 0);

    // Only the address matters; the test never lets anything run through this executor.
    int executor = 0;
    dsySetDsyVtiExecutor(&executor);
    EXPECT_EQ(dsyGetDsyVtiExecutor(), &executor);
    // A second initialisation returns the same manager but drops the executor set above. The
    // hookup is repeated afterwards because the fetch further down needs the receivers.
    EXPECT_EQ(dsyCppNetMgrInit(process->pidCell()), &TheDsyCppNetMgr);
    EXPECT_EQ(dsyGetDsyVtiExecutor(), nullptr);
    EXPECT_EQ(TheDsyCppNetMgr.getProcessId(), process->pidCell());
    dsyCppNetMgrHookup();

    // Both 32-bit halves are non-zero and differ (0x12 and 0x34), so a truncated or swapped
    // identifier would not compare equal.
    DsyMapperRtlDataList.updateTransactionId(0x0000001200000034ull);
    write({DSY_TRACE_ITEM});
    EXPECT_EQ(getDsyTransactionId(), 0u) << "changed, not yet transmitted";
    fetchAndSync();
    EXPECT_EQ(getDsyTransactionId(), 0x0000001200000034ull);
}

TEST_F(DsyNetMgrTest, ATransmissionOfTheWrongLengthAssertsInTheBase)
{
    // Larger than the longest length in the table (413), so even a copy that got past the length
    // check would read inside the buffer.
    static uint8_t bytes[512] = {};
    const struct {
        int32_t identifier;
        int32_t length;
    } cases[] = {
        {DSY_TRACE_ITEM, 75},
        {DSY_GLOBAL_MODES_ITEM, 108},
        {DSY_MASK_BND_BLK_FIRST_ITEM + 15, 413},
        {DSY_ZOOM_MULTI_FIRST_ITEM + 3, 24},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(maptest::assertsWith("Assertion failed: incomingSize == dataSize", [c] {
            // Goes straight to the manager's method, with no fetch before it, so the stated length
            // comes from the table and not from the mapper's item.
            TheDsyCppNetMgr.handleDataElementSent(c.identifier, c.length, bytes);
        })) << std::hex << c.identifier;
}

TEST_F(DsyNetMgrTest, ACursorPositionChangeAloneReachesTheExecutorAsAnEmptyEntry)
{
    // The steps of fetchAndSync are written out here because the list has to be inspected between
    // the net manager's part and the executor's part.
    write({DSY_CURSOR_POS_ITEM});
    cppNetMgrGetDataFromMapper(&TheDsyCppNetMgr);
    std::vector<int32_t> ids;
    for (const NetMgrSignal& s : process->drain())
        if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT) {
            ids.push_back(s.identifier);
            cppNetMgrHandleDataElementSent(&TheDsyCppNetMgr, s.identifier, s.size, s.data);
        }
    cppNetMgrAllDataReceived(&TheDsyCppNetMgr);
    ASSERT_EQ(ids, (std::vector<int32_t>{0, DSY_CURSOR_POS_ITEM}));

    dsyClearRecords();
    dsyNetMgrApplyOwnChanges(ids.data(), static_cast<int32_t>(ids.size()));
    // The handled entry becomes 0 and the list keeps its length, so the later entries of a longer
    // batch would stay at their positions.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(dsyCallCount("dsyRepositionCursors"), 1) << "moved in the net manager's task";
    const auto* moved = static_cast<const uint8_t*>(dsyWorkingRecord(DSY_CURSOR_POS_ITEM));
    EXPECT_EQ(moved[0], patternOf(DSY_CURSOR_POS_ITEM));
    // An entry of 0 starts no sync, but the batch is still closed: dsySyncingDone runs once even
    // when no item is left to apply.
    dsyExecApplyChanges(ids.data(), static_cast<int32_t>(ids.size()));
    EXPECT_EQ(dsyCallCount("dsySyncCursorPos"), 0);
    EXPECT_EQ(dsyCallCount("dsySyncingDone"), 1);

    // The user colours are loaded at once too, and their entry stays in the list.
    std::vector<int32_t> colours{0, DSY_USER_PALETTE_ITEM};
    // This list is made by hand without a fetch. Unlike the cursor position, the palette entry
    // must survive, so that the executor still gets to see it.
    dsyNetMgrApplyOwnChanges(colours.data(), 2);
    EXPECT_EQ(colours, (std::vector<int32_t>{0, DSY_USER_PALETTE_ITEM}));
    EXPECT_EQ(dsyCallCount("dsyUpdateUserPaletteColors"), 1);
}

TEST(DsyMapperUpDataPut, SendsTheValueAndItsEndOnTheFastQueueUnderTheQueuesLock)
{
    struct Sent {
        int32_t paramId, elem, size, value;
    };
    // Static storage lets the handlers below reach these without a capture. The lock is needed
    // because the put runs on another thread than the checks.
    static std::mutex lock;
    static std::vector<Sent> sent;
    static int32_t ends = 0;
    MapperUpDataSender* const kept = UpMapperQueues[UPQ_FAST];
    UpMapperQueues[UPQ_FAST] = fwtest::keptForGood(new MapperUpDataSender());   // senders are never destroyed
    UpMapperQueues[UPQ_FAST]->registerReceiveData(
        [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
            int32_t v = 0;
            std::memcpy(&v, data, sizeof v);
            std::lock_guard<std::mutex> hold(lock);
            sent.push_back({id, elem, size, v});
        });
    UpMapperQueues[UPQ_FAST]->registerEndOfTransmission([](MapperUpDataReceiver*) {
        std::lock_guard<std::mutex> hold(lock);
        ++ends;
    });

    // Another producer holds the queue: nothing of the put may slip into its batch.
    upQueueLock(UPQ_FAST);
    // A negative value also shows that the sign survives the trip through the queue and the return
    // value.
    const int32_t value = -123456;
    std::atomic<int32_t> returned{0};
    std::thread putter([&] { returned = dsyMapperUpDataPut(7, 0x01BD40DC, &value, 9); });
    // Gives the putter time to reach the queue lock. A late start of the thread cannot fail the
    // test; it only leaves the emptiness check with less to catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_TRUE(sent.empty()) << "sent while another task held the queue";
        EXPECT_EQ(ends, 0);
    }
    // Has to come before the join: the putter is waiting for this lock, and joining it first would
    // block both threads for good.
    upQueueUnlock(UPQ_FAST);
    putter.join();

    EXPECT_EQ(returned.load(), value);
    ASSERT_EQ(sent.size(), 1u);
    // The first and last arguments of the put, 7 and 9, do not appear in what is sent; only the
    // identifier, the element -1, the size and the value do.
    EXPECT_EQ(sent[0].paramId, 0x01BD40DC);
    EXPECT_EQ(sent[0].elem, -1);
    EXPECT_EQ(sent[0].size, 4);
    EXPECT_EQ(sent[0].value, value);
    EXPECT_EQ(ends, 1);
    // The lock is free again.
    upQueueLock(UPQ_FAST);
    // Reaching this line is the actual check. Had the putter's thread kept the lock, the call
    // above would hang instead of failing an expectation.
    upQueueUnlock(UPQ_FAST);
    // Puts back the sender found at the start, so later tests do not send into this test's
    // handlers.
    UpMapperQueues[UPQ_FAST] = kept;
}

// The zoom syncs keep copies of their own (lock positions beside the settings).
static bool isZoomCopy(int32_t id)
{
    return id == DSY_ZOOM_GENERAL_ITEM ||
           (id >= DSY_ZOOM_MULTI_FIRST_ITEM && id < DSY_ZOOM_MULTI_FIRST_ITEM + DSY_ZOOM_MULTI_ITEMS);
}

TEST_F(DsyNetMgrTest, EveryChangedItemReachesItsWorkingRecordAndSyncingEndsOnce)
{
    // Catalogue order is also the order in which the items are expected to arrive, so this list
    // serves both as the input and as the expected result.
    std::vector<int32_t> all;
    for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
        for (int32_t id = r.first; id < r.first + r.count; ++id)
            all.push_back(id);
    // The global-modes, acquisition-mode, cursor and spectral-gate syncs act on
    // settings' values (a byte pattern is no graticule type, palette, measurement
    // gating or math waveform); these carry no change.
    write(all, [](int32_t id, void* area) {
        // The zoom general item is cleared here as well and then overwritten below, so the order
        // of the two steps matters.
        if (id == DSY_GLOBAL_MODES_ITEM || id == DSY_ACQ_MODE_ITEM || id == DSY_CURSOR_GENERAL_ITEM ||
            id == DSY_SPECTRAL_GATE_ITEM || isZoomCopy(id))
            std::memset(area, 0, static_cast<size_t>(dsyItemSize(id)));
        if (id == DSY_ZOOM_GENERAL_ITEM)   // the display's own copy: no layout change
            std::memcpy(area, &ExecZGD, sizeof ExecZGD);
    });
    // The counter runs on across tests, so only its increase by one can be checked.
    const int32_t doneBefore = dsySyncingDoneCount;
    // Every batch fetched here opens with an entry of 0, ahead of the changed items.
    std::vector<int32_t> expected{0};
    expected.insert(expected.end(), all.begin(), all.end());
    EXPECT_EQ(fetchAndSync(), expected);
    EXPECT_EQ(dsySyncingDoneCount, doneBefore + 1);

    for (int32_t id : all) {
        if (id == DSY_MASK_TEST_MODE_ITEM || id == DSY_TRACE_ITEM || id == DSY_ACQ_MODE_ITEM ||
            id == DSY_GLOBAL_MODES_ITEM || id == DSY_USER_PALETTE_ITEM || id == DSY_CURSOR_GENERAL_ITEM ||
            id == DSY_SPECTRAL_GATE_ITEM || isZoomCopy(id))
            continue;   // syncs of their own: the mask test's, those of settings' values below,
                        // the user palette's (read from its receiver)
        std::vector<uint8_t> want(static_cast<size_t>(dsyItemSize(id)), patternOf(id));
        const auto* got = static_cast<const uint8_t*>(dsyWorkingRecord(id));
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got)) << std::hex << "item 0x" << id;
    }
    // An identifier outside the catalogue has no working record and yields null.
    EXPECT_EQ(dsyWorkingRecord(0x100020), nullptr);
}

TEST_F(DsyNetMgrTest, TheTraceSyncTakesTheBitsOfItsCopyAndLeavesTheMappersMask)
{
    write({DSY_TRACE_ITEM}, [](int32_t, void* area) {
        auto* rec = static_cast<DsyTraceRecord*>(area);
        // The area still holds the fixture's fill pattern, so every state is given a valid value
        // before single traces are changed.
        for (int wfm = 0; wfm < DSY_TRACE_WAVEFORMS; ++wfm)
            rec->traceState[wfm] = 0x00264004;   // OFF
        rec->traceState[5] = 0x00268004;         // ON
        rec->activation[12] = 1;
        // Bits 0 and 5 are set, so the sync handles trace 0 (off) and trace 5 (on) and leaves the
        // other ten alone.
        rec->changedTraces = 0x0021;
    });
    fetchAndSync();
    const auto* mapper = static_cast<const DsyTraceRecord*>(mapperArea(DSY_TRACE_ITEM));
    const auto* received = static_cast<const DsyTraceRecord*>(dsyReceivedRecord(DSY_TRACE_ITEM));
    EXPECT_EQ(mapper->changedTraces, 0x0021) << "the mapper's mask is never cleared";
    EXPECT_EQ(received->changedTraces, 0) << "each bit of the copy taken";
    EXPECT_EQ(ExecTD.traceOn[5], 1);
    EXPECT_EQ(ExecTD.traceOn[0], 0);
    // Has no bit of its own in the mask used here: the activation states come over whenever the
    // record does.
    EXPECT_EQ(ExecTD.activation[12], 1);
}

TEST_F(DsyNetMgrTest, TheAcquisitionModeMaskIsClearedInTheFetchNotInTheSync)
{
    write({DSY_ACQ_MODE_ITEM}, [](int32_t, void* area) {
        auto* rec = static_cast<DsyAcqModeRecord*>(area);
        rec->selWfm = 0x0044C004;
        rec->changeMask = DSY_ACQ_CHG_SEL_WFM;
    });
    // Fetch and sync are run separately, because the mapper has to write again between the two.
    cppNetMgrGetDataFromMapper(&TheDsyCppNetMgr);
    std::vector<int32_t> ids;
    for (const NetMgrSignal& s : process->drain())
        if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT) {
            ids.push_back(s.identifier);
            cppNetMgrHandleDataElementSent(&TheDsyCppNetMgr, s.identifier, s.size, s.data);
        }
    auto* mapper = static_cast<DsyAcqModeRecord*>(mapperArea(DSY_ACQ_MODE_ITEM));
    EXPECT_EQ(mapper->changeMask, 0u) << "cleared while the fetch holds the lock";
    cppNetMgrAllDataReceived(&TheDsyCppNetMgr);

    // A run between the release and the sync ORs in a bit the sync must not lose.
    write({DSY_ACQ_MODE_ITEM}, [](int32_t, void* area) {
        // ORs into a mask the fetch has already cleared, so the mapper's copy now holds only the
        // reference bit.
        static_cast<DsyAcqModeRecord*>(area)->changeMask |= DSY_ACQ_CHG_REF_WFM;
    });
    // Applies the first batch, whose received copy was taken before the second write, so the
    // working mask shows only the first bit.
    applyBatch(ids);
    const auto* working = static_cast<const DsyAcqModeRecord*>(dsyWorkingRecord(DSY_ACQ_MODE_ITEM));
    EXPECT_EQ(working->changeMask, DSY_ACQ_CHG_SEL_WFM);
    EXPECT_EQ(working->selWfm, 0x0044C004u);
    // Had the sync cleared the mapper's mask, this bit would be gone and the second change would
    // never reach the display.
    EXPECT_EQ(mapper->changeMask, DSY_ACQ_CHG_REF_WFM);

    fetchAndSync();
    EXPECT_EQ(working->changeMask, DSY_ACQ_CHG_SEL_WFM | DSY_ACQ_CHG_REF_WFM) << "the copy accumulates the changes";
}
