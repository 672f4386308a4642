// The deskew panel on the panel bench, over the fake instrument server:
// "0.0s" on the selected channel alone, the Display Only switch the same for
// every channel, the host's notification, the suppressed activation and what
// reaches which widget.
#include "vertical_bench.h"

using namespace vbench;

namespace {

// GoogleTest takes ownership of both environments, sets them up in the order they are added and
// tears them down in reverse, so the widgets are ready before the connection is made and outlast
// it. The pointers exist so that registration runs during static initialisation.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("gallimere"));
auto* const connection = ::testing::AddGlobalTestEnvironment(new ServerConnection);

constexpr int kSource = 207, kDeskew = 206, kZero = 210, kDisplayOnly = 226, kLastSelected = 211, kClose = 212;
const char* const kProgId = "GALLIMERE.DeskewCtrl";

// Called before the panel is created, so the widgets find their values when they connect. The
// deskews start at 2e-9 rather than zero, which makes a channel that "0.0s" reached stand out from
// the ones it left alone.
void startInstrument(int selected)
{
    selectChannel(selected);
    setReals("tposMgr_UIchannelDeskew", 2e-9);
    // Index -1 addresses the parameter as a whole; the tests expect the Display Only switch to
    // hold this same index whatever channel is selected.
    fake().setOffered("tposMgr_subsampleDeskew", -1, {{ENUM_OFF, "", true}, {ENUM_ON, "", true}});
    fake().setLong("tposMgr_subsampleDeskew", -1, ENUM_OFF);
}

class GallimereTest : public ::testing::Test {
protected:
    // The test body's panel and host are already destroyed here, so messages they left queued are
    // dispatched now and cannot leak into the next test.
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(GallimereTest, ZeroGoesToTheSelectedChannelAndDisplayOnlyStaysWhole)
{
    startInstrument(2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    EXPECT_TRUE(panel.itemShown(kClose));
    EXPECT_EQ(panel.itemLong(kDeskew, "SetParamIndex"), 2);
    EXPECT_EQ(panel.itemLong(kDisplayOnly, "SetParamIndex"), -1);
    panel.openAsHost();
    pumpMessages();
    // With channel index 2 selected, one press must clear the third of the four values and leave
    // its neighbours at 2e-9.
    press(panel, kZero);
    EXPECT_EQ(reals("tposMgr_UIchannelDeskew"), (std::vector<double>{2e-9, 2e-9, 0.0, 2e-9}));

    clickChannel(panel, kSource, 1);
    EXPECT_EQ(panel.itemLong(kDeskew, "SetParamIndex"), 1);
    EXPECT_EQ(panel.itemLong(kDisplayOnly, "SetParamIndex"), -1);
    // The selection moves behind the panel's back: status 4 must leave the deskew on channel index
    // 1, and status 5 must bring it to 3.
    selectElsewhere(3);
    panel.callLong("WindowStatusNotify", 4);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kDeskew, "SetParamIndex"), 1);
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kDeskew, "SetParamIndex"), 3);
    EXPECT_EQ(panel.itemLong(kDisplayOnly, "SetParamIndex"), -1);
    press(panel, kZero);
    // Element 2 is still zero from the first press; the second press adds element 3. Element 1,
    // selected in between without a press, keeps 2e-9.
    EXPECT_EQ(reals("tposMgr_UIchannelDeskew"), (std::vector<double>{2e-9, 2e-9, 0.0, 0.0}));
    EXPECT_EQ(panel.helpId(), 393309);
    panel.closeAsHost();
}

TEST_F(GallimereTest, TheSwitchKeepsItsTemplatesHostAndWebPageAndSuppressionReachesTheDisplay)
{
    startInstrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    for (int id : {kSource, kDeskew, kLastSelected}) EXPECT_TRUE(panel.itemFlag(id, "OnWebPage")) << id;
    EXPECT_FALSE(panel.itemFlag(kDisplayOnly, "OnWebPage"));
    panel.putText("Hostname", benchLocalName().c_str());
    for (int id : {kSource, kDeskew, kLastSelected}) EXPECT_EQ(panel.itemText(id, "HostName"), benchLocalName()) << id;
    EXPECT_EQ(panel.itemText(kDisplayOnly, "HostName"), "");

    panel.putFlag("OnWebPage", false);
    panel.putText("Hostname", "");
    panel.callShort("SuppressDisplayCtrlsActivation", 1);
    // Clearing the journal after suppression is switched on limits the count below to redirections
    // caused by the focus change.
    fake().clearJournal();
    ::SetFocus(panel.item(kDeskew));
    pumpMessages();
    EXPECT_EQ(fake().count("SetRedirectionEx"), 0u);
    panel.closeAsHost();
}
