// The segmented-acquisition and fast-raster receivers: one receiver per item, the
// horizontal system reading the frame count from the digitizer's record, and the
// fast-raster record that is its own destination.
#include <gtest/gtest.h>

#include <ctime>

#include "acquisition/time_stamp.h"
#include "platform/time_tag.h"
#include "digitizer/dig_rtl_hookups.h"
#include "digitizer/trevanish_receivers.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"

namespace {

class TrevanishReceivers : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();   // the engine set-up after each batch writes the registers
        hwAccount.Acq_memActual = 0x800000;
        // The order matters: the network manager is initialised before the hookups add their
        // receivers, and the dispatcher is optimised only once they are all there. The closing
        // transactionCompete ends the batch, so a reset level read in a test comes from that
        // test's own items.
        acqCppNetMgrInit(nullptr);
        rtlTrevanishHookup();
        rtlZvhHookup();
        TheAcqConsFuncDataDispatcher.optimize();
        TheAcqConsFuncDataDispatcher.transactionCompete();
    }

    // The value is taken by reference so that the manager gets the caller's own address.
    // TheFastRasterRecordArrivesOntoItself needs this: with a copy, source and destination would
    // differ.
    template <typename T>
    void send(int32_t id, T& value)
    {
        TheAcqCppNetMgr.handleDataElementSent(id, sizeof value, &value);
    }

    // Counts the entries for an id instead of stopping at the first, so that an item hooked up
    // twice shows as 2.
    static int32_t receiversOf(int32_t id)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < TheAcqRtlDataList.count(); ++i)
            n += TheAcqRtlDataList.itemAt(i)->getId() == id ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(TrevanishReceivers, TheFrameCountHasOneReceiverAndReachesTheDigitizer)
{
    for (int32_t id : {0x250001, 0x250002, 0x250003, 0x250004, 0x280001})
        EXPECT_EQ(receiversOf(id), 1) << std::hex << id;

    int32_t frames = 4321;
    send(0x250003, frames);
    // Sending only queues the item and raises the reset level; the value reaches trevanishCount in
    // acqProcessChanges, so the level is read before that call.
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getResetLevel(), RTL_RESET_ACQ);
    acqProcessChanges();
    EXPECT_EQ(trevanishCount, 4321);
    EXPECT_EQ(trevanishCountReceived().value, 4321);
    EXPECT_EQ(trevanishCountReceived().deliveries, 1u);
    EXPECT_EQ(trevanishControlsReceived().deliveries, 0u);
}

TEST_F(TrevanishReceivers, ControlsTableAndClockOffsetAreKeptWithTheirResetLevels)
{
    // The fields are filled by position with distinct numbers, so a field shifted in the transfer
    // shows up: count is the second value, 12, and selFrameRef the sixth, 5.
    TrevanishControls controls{0x00268004, 12, 0x004A0004, 3, 4, 5, 0x00A30004, 0x00264004};
    send(0x250001, controls);
    acqProcessChanges();
    const TrevanishControls kept = trevanishControlsReceived().value;
    EXPECT_EQ(kept.count, 12);
    EXPECT_EQ(kept.refWfm, 0x004A0004u);
    EXPECT_EQ(kept.selFrameRef, 5);
    EXPECT_EQ(kept.track, 0x00A30004u);

    // Ends the controls' batch; otherwise their reset level could still be in the level read
    // below, which must come from the table and the offset alone.
    TheAcqConsFuncDataDispatcher.transactionCompete();
    TrevanishControlsTable table{0x00448004, 2, 8};
    int32_t offset = -3600;
    send(0x250002, table);
    send(0x250004, offset);
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getResetLevel(), RTL_RESET_ASYNC) << "time stamps only";
    acqProcessChanges();
    EXPECT_EQ(trevanishTableReceived().value.to, 8);
    EXPECT_EQ(trevanishClockOffsetReceived().value, -3600);
}

TEST_F(TrevanishReceivers, EachClockOffsetRequestsATimeStampSynchronisation)
{
    const TrevanishAcqData saved = trevanishAcqData;
    // 1000 and 55 are marks: while they are still in syncGmtSec and syncCounter, no
    // synchronisation has taken place.
    trevanishAcqData = TrevanishAcqData{0, 1000, 55, 0};
    // 7200 comes twice in a row to show that an unchanged offset still makes a request.
    for (int32_t offset : {7200, 7200, -18000}) {
        send(0x250004, offset);
        EXPECT_EQ(trevanishAcqData.syncRequest, 0) << "not before the consumer pass";
        acqProcessChanges();
        EXPECT_EQ(trevanishAcqData.ppcOffset, offset);
        EXPECT_EQ(trevanishAcqData.syncRequest, 1) << "also when the offset is unchanged";
        EXPECT_EQ(trevanishAcqData.syncGmtSec, 1000) << "the synchronisation itself waits for the move";
        EXPECT_EQ(trevanishAcqData.syncCounter, 55u);
        // The next time stamp synchronises with the new offset; the one after does not.
        // The instrument's clock, not time(), which may still read the previous second.
        const int64_t before = realTimeSeconds();
        acqSyncTimeStamp(0);
        EXPECT_EQ(trevanishAcqData.syncRequest, 0);
        // The synchronised time is the clock plus the offset, bracketed by a clock reading on each
        // side so that a tick in between does no harm: from 5000 with offset 7200, both 12200 and
        // 12201 pass if the clock moves on by one.
        EXPECT_GE(trevanishAcqData.syncGmtSec, before + offset);
        EXPECT_LE(trevanishAcqData.syncGmtSec, static_cast<int64_t>(realTimeSeconds()) + offset);
        // The marks are put back so that the second call can be seen to leave them alone, its
        // request having been used up by the first.
        trevanishAcqData.syncGmtSec = 1000;
        trevanishAcqData.syncCounter = 55;
        acqSyncTimeStamp(0);
        EXPECT_EQ(trevanishAcqData.syncGmtSec, 1000);
        EXPECT_EQ(trevanishAcqData.syncCounter, 55u);
        TheAcqConsFuncDataDispatcher.transactionCompete();
    }
    trevanishAcqData = saved;
}

TEST_F(TrevanishReceivers, TheFastRasterRecordArrivesOntoItself)
{
    zvhDsyInfo = ZvhDsyInfo{0x00268004, 0x000DC004, 0x000D4004, 0x00264004, 42.5f};
    // Source and destination are the same record here; its contents must survive the delivery, and
    // the delivery must still be counted.
    send(0x280001, zvhDsyInfo);
    acqProcessChanges();
    EXPECT_EQ(zvhDsyInfoDeliveries(), 1u);
    EXPECT_EQ(zvhDsyInfo.format, 0x000DC004u);
    EXPECT_FLOAT_EQ(zvhDsyInfo.traceIntensity, 42.5f);

    // From another record it is copied as any other.
    ZvhDsyInfo other{0x00264004, 0x000E0004, 0x000D4004, 0x00268004, 10.0f};
    send(0x280001, other);
    acqProcessChanges();
    EXPECT_EQ(zvhDsyInfoDeliveries(), 2u);
    EXPECT_EQ(zvhDsyInfo.format, 0x000E0004u);
    EXPECT_FLOAT_EQ(zvhDsyInfo.traceIntensity, 10.0f);
}
