// The time-synchronisation receivers of the acquisition block keep the clock
// offset and the time zone at their own widths, in the pass after the copy.
#include <gtest/gtest.h>

#include "acquisition/acq_rtl_hookups.h"
#include "acquisition/time_sync_records.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"

TEST(TimeSyncReceivers, OffsetAndZoneAreKeptEachFromItsOwnItem)
{
    acqCppNetMgrInit(nullptr);
    rtlTimeSyncHookup();
    TheAcqConsFuncDataDispatcher.optimize();

    int32_t offset = -2000000000;
    TheAcqCppNetMgr.handleDataElementSent(TIME_SYNC_OFFSET_ITEM, sizeof offset, &offset);
    EXPECT_EQ(timeSyncOffsetReceived().deliveries, 0u) << "kept only in the executor's pass";
    acqProcessChanges();
    EXPECT_EQ(timeSyncOffsetReceived().value, -2000000000);
    EXPECT_EQ(timeSyncOffsetReceived().deliveries, 1u);
    EXPECT_EQ(timeSyncZoneReceived().deliveries, 0u);

    int16_t zone = -330;
    TheAcqCppNetMgr.handleDataElementSent(TIME_SYNC_ZONE_ITEM, sizeof zone, &zone);
    acqProcessChanges();
    EXPECT_EQ(timeSyncZoneReceived().value, -330);
    EXPECT_EQ(timeSyncZoneReceived().deliveries, 1u);
    EXPECT_EQ(timeSyncOffsetReceived().deliveries, 1u);
}
