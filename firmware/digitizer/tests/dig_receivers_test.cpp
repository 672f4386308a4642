// The digitizer's acquisition-control receivers: the count request changes nothing
// of the acquisition, the reference oscillator restarts it.
#include <gtest/gtest.h>

#include <vector>

#include "digitizer/dig_rtl_hookups.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"

namespace {
std::vector<uint32_t> switchedTo;
}  // namespace

TEST(DigReceivers, CountRequestAndReferenceOscillatorAreKeptWithTheirResetLevels)
{
    setRefOscHandler([](uint32_t source) { switchedTo.push_back(source); });
    acqCppNetMgrInit(nullptr);
    rtlAcquireHookup();
    TheAcqConsFuncDataDispatcher.optimize();
    TheAcqConsFuncDataDispatcher.transactionCompete();

    uint32_t request = 1;
    TheAcqCppNetMgr.handleDataElementSent(0x200006, sizeof request, &request);
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getResetLevel(), RTL_RESET_ASYNC);
    acqProcessChanges();
    EXPECT_EQ(acqCountRequestReceived().value, 1u);
    EXPECT_EQ(acqCountRequestReceived().deliveries, 1u);
    EXPECT_EQ(refOscReceived().deliveries, 0u);

    uint32_t source = 0x01848004;
    TheAcqCppNetMgr.handleDataElementSent(0x200007, sizeof source, &source);
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getResetLevel(), RTL_RESET_ACQ);
    acqProcessChanges();
    EXPECT_EQ(refOscReceived().value, source);
    EXPECT_EQ(acqCountRequestReceived().deliveries, 1u);
    // Only the reference item switches the clock, once per delivery, to what arrived.
    EXPECT_EQ(switchedTo, (std::vector<uint32_t>{source}));
}
