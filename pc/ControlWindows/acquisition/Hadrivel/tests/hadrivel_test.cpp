// The coupling panel on the panel bench, over the fake instrument server.
#include "channel_setting_bench.h"

namespace {

using namespace vbench;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("hadrivel"));

// The four ids are in the order selector, list, selection, close, as in the dialog's constructor.
// The parameter requested and the one in force are named separately, because the panel writes one
// and shows the other.
const SettingPanel kPanel{"HADRIVEL.CouplingCntrl", 215, 211, 210, 212, "signalPathMgr_couplingReq",
                          "signalPathMgr_coupling", false, 393306};

class HadrivelTest : public PanelTest {};

}  // namespace

TEST_F(HadrivelTest, TheListFollowsTheChannel) { checkFollowsTheChannel(kPanel); }
TEST_F(HadrivelTest, ChannelOnesOpticalMenuHidesTheList) { checkOpticalRule(kPanel); }
// The shared dialog's rule, once: the binding waits out its 30 s.
TEST_F(HadrivelTest, AnOpticalFlagThatNeverConnectedIsNotReadAndTheListStays)
{
    checkOpticalFlagNeverConnected(kPanel);
}
// The checks are shared with other setting panels; what is particular to this one comes in through
// kPanel.
TEST_F(HadrivelTest, HostNameWebPageCloseAndHelp) { checkHostAndWebPage(kPanel); }
TEST_F(HadrivelTest, WritesTheRequestAndShowsTheCouplingInForce)
{
    checkWritesTheSelectedChannel(kPanel, ENUM_VERTac, ENUM_VERTgnd);
}

TEST_F(HadrivelTest, MembersAndRegistration)
{
    instrument(0);
    BenchHost host;
    BenchPanel panel(kPanel.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    // The first list gives members with their dispatch ids; the second names one this control does
    // not publish.
    expectMembers(panel,
                  {{"OnWebPage", 1}, {"Hostname", 2}, {"AutoConnection", 3}, {"GetGeneralHelpID", 4},
                   {"WindowStatusNotify", 5}},
                  {"SuppressDisplayCtrlsActivation"});
    // The stock text is the class name given to the base constructor.
    EXPECT_EQ(panel.text("Text"), "CHadrivelCtrl");
    // Closed first, so the registration check runs with no dialog open.
    panel.closeAsHost();
    expectRegistration("HADRIVEL.CouplingCntrl", "Hadrivel Control", true, true);
}
