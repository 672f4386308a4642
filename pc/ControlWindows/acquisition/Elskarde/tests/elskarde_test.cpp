// The termination panel on the panel bench, over the fake instrument server.
#include "channel_setting_bench.h"

namespace {

using namespace vbench;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("elskarde"));

// After the program id come the selector, list, selection and close ids, in the order the dialog
// passes them to its base. The requested and the effective termination are separate parameters.
const SettingPanel kPanel{"ELSKARDE.TerminationCntrl", 213, 209, 208, 210, "signalPathMgr_terminationReq",
                          "signalPathMgr_termination", true, 393305};

class ElskardeTest : public PanelTest {};

}  // namespace

// The shared checks hold the behaviour common to channel-setting panels; kPanel supplies what
// differs.
TEST_F(ElskardeTest, TheListFollowsTheChannel) { checkFollowsTheChannel(kPanel); }
TEST_F(ElskardeTest, ChannelOnesOpticalMenuHidesTheList) { checkOpticalRule(kPanel); }
TEST_F(ElskardeTest, HostNameWebPageCloseAndHelp) { checkHostAndWebPage(kPanel); }
TEST_F(ElskardeTest, WritesTheRequestAndShowsTheTerminationInForce)
{
    checkWritesTheSelectedChannel(kPanel, ENUM_VERT50ohm, ENUM_VERT1Mohm);
}

TEST_F(ElskardeTest, MembersAndRegistration)
{
    instrument(0);
    BenchHost host;
    BenchPanel panel(kPanel.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    // The first list pins each member to its dispatch id; the second names one the panel must not
    // have.
    expectMembers(panel,
                  {{"AutoConnection", 1}, {"Hostname", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4},
                   {"WindowStatusNotify", 5}},
                  {"SuppressDisplayCtrlsActivation"});
    // The text starts as the name the control's constructor passes to its base.
    EXPECT_EQ(panel.text("Text"), "CElskardeCtrl");
    panel.closeAsHost();
    expectRegistration("ELSKARDE.TerminationCntrl", "Elskarde Control", true, true);
}
