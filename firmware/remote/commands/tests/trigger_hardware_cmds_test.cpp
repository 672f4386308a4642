// The trigger keywords that depend on the hardware inventory, on an instrument
// with clock recovery and video trigger: the harness builds the shared keyword
// lists from the inventory, which the test sets first and gives back after.
#include <gtest/gtest.h>

#include <string>

#include "gpib_harness.h"
#include "platform/hw_account.h"
#include "remote/commands/comm_ids.h"

namespace {

std::string ask(cmdtest::GpibHarness& h, const std::string& query) { return h.ask(0, query); }

class TriggerHardwareCmds : public ::testing::Test {
protected:
    void TearDown() override { hwAccount = saved; }
    const HwAccountType saved = hwAccount;
};

TEST_F(TriggerHardwareCmds, ClockRecoveryAndVideoTriggerAddTheirKeywords)
{
    hwAccount.Trig_hasClockRecovery = 1;
    hwAccount.Scope_allowsVideo = 1;
    cmdtest::GpibHarness h;
    ASSERT_EQ(h.send(0, ":HEADER OFF"), "");
    h.send(0, ":TRIGger:A:COMMunication:SOUrce:TYPe RECOVered");
    EXPECT_TRUE(h.events(0).empty());
    EXPECT_EQ(static_cast<uint32_t>(h.number(commIds::trigMgr_commSourceType)), commIds::TRIGrecovered);
    EXPECT_EQ(ask(h, ":TRIGger:A:COMMunication:SOUrce:TYPe?"), "RECOVERED");
    h.send(0, ":TRIGger:A:TYPe VIDeo");
    EXPECT_TRUE(h.events(0).empty());
    EXPECT_EQ(ask(h, ":TRIGger:A:TYPe?"), "VIDEO");
}

}  // namespace
