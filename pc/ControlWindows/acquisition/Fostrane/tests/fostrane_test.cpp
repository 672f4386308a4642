// The bandwidth panel on the panel bench, over the fake instrument server.
#include "channel_setting_bench.h"

namespace {

using namespace vbench;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("fostrane"));

// The ids repeat the dialog's selector, list, selection and Close. The program id is the one given
// to IMPLEMENT_OLECREATE_EX, which does not start with the library's name.
const SettingPanel kPanel{"BandWOcx.BandWCtrl", 212, 210, 214, 211, "signalPathMgr_UIbandwidth",
                          nullptr, true, 393307};

class FostraneTest : public PanelTest {};

}  // namespace

// These checks are shared and learn which panel to drive from kPanel alone.
TEST_F(FostraneTest, TheListFollowsTheChannel) { checkFollowsTheChannel(kPanel); }
TEST_F(FostraneTest, ChannelOnesOpticalMenuHidesTheList) { checkOpticalRule(kPanel); }
TEST_F(FostraneTest, HostNameWebPageCloseAndHelp) { checkHostAndWebPage(kPanel); }
TEST_F(FostraneTest, WritesAndShowsTheBandwidth)
{
    checkWritesTheSelectedChannel(kPanel, ENUM_VERTbw20MHz, 0);
}

TEST_F(FostraneTest, MembersAndRegistration)
{
    instrument(0);
    BenchHost host;
    BenchPanel panel(kPanel.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    // The ids must match the dispatch map; the last list names a member that must not exist.
    expectMembers(panel,
                  {{"OnWebPage", 1}, {"Hostname", 2}, {"AutoConnection", 3}, {"GetGeneralHelpID", 4},
                   {"WindowStatusNotify", 5}},
                  {"SuppressDisplayCtrlsActivation"});
    // The text comes from the name given to the control's constructor.
    EXPECT_EQ(panel.text("Text"), "CFostraneCtrl");
    panel.closeAsHost();
    expectRegistration("BandWOcx.BandWCtrl", "Fostrane Control", true, true);
}
