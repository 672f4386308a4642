// The segmented-acquisition time-stamp panel on the panel bench, over the fake
// instrument server: the selected frame's element is the drop-down's raw list
// position (no two-channel mapping, -1 passed on), the reference frame's buddy
// stays at 0, the time-stamp area stays empty, the dialog keeps its template
// sizes; Setup, Close, help 0, members and defaults.
#include "widget_environment.h"

#include <string>
#include <vector>

#include "binding_bench.h"
#include "controls/controls.h"
#include "ostrivel.h"
#include "panel_bench.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("pradwick"));

const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "PRADWICK.PradwickCtrl.1";
constexpr int kSelSource = 201, kSelFrame = 202, kRefSource = 203, kRefFrame = 204, kSetup = 205, kClose = 206,
              kTimeStamps = 219;

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

std::string windowText(HWND w)
{
    char text[256] = {};
    ::GetWindowTextA(w, text, sizeof text - 1);
    return text;
}

class PradwickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake().reset();
        fake().setText("hwAccount_Scope_config", -1, "Qrs5810");
        benchOffer("wfmMgr_lastSelectedWFM", twoChannelSources(), ENUM_WFMch2);
        benchOffer("trevanish_refWfm", twoChannelSources(), ENUM_WFMch1);
    }
    void TearDown() override { pumpMessages(); }
};

}  // namespace

// Kept as it is: unlike the controls panel, the position is used unchanged,
// also on a two-channel model.
TEST_F(PradwickTest, TheSelectedFrameIsTheDropDownsRawPositionAndTheTextAreaStaysEmpty)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    expectBindings(panel, {{kSelSource, "SetParamID", "wfmMgr_lastSelectedWFM", PARAM_wfmMgr_lastSelectedWFM},
                           {kSelFrame, "SetParamID", "trevanish_selFrame", PARAM_trevanish_selFrame},
                           {kSelFrame, "SetBuddyParamID", "trevanish_refFrame", PARAM_trevanish_refFrame},
                           {kRefSource, "SetParamID", "trevanish_refWfm", PARAM_trevanish_refWfm},
                           {kRefFrame, "SetParamID", "trevanish_refFrame", PARAM_trevanish_refFrame},
                           {kRefFrame, "SetBuddyParamID", "trevanish_selFrame", PARAM_trevanish_selFrame}});
    EXPECT_EQ(panel.itemLong(kSelFrame, "SetParamIndex"), 1);
    const LONG style = ::GetWindowLongA(panel.item(kTimeStamps), GWL_STYLE);
    EXPECT_NE(style & ES_READONLY, 0);
    EXPECT_NE(style & ES_MULTILINE, 0);
    for (size_t p = 0; p < twoChannelSources().size(); ++p) {
        SCOPED_TRACE(p);
        benchChange("wfmMgr_lastSelectedWFM", twoChannelSources()[p]);
        EXPECT_EQ(panel.itemLong(kSelFrame, "SetParamIndex"), static_cast<long>(p));
        EXPECT_EQ(panel.itemLong(kRefFrame, "SetBuddyParamIndex"), 0);
        EXPECT_EQ(windowText(panel.item(kTimeStamps)), "");
    }
    // A source the list cannot place: -1, passed on unchanged.
    benchChange("wfmMgr_lastSelectedWFM", ENUM_WFMref4);
    EXPECT_EQ(panel.itemLong(kSelFrame, "SetParamIndex"), -1);
    benchChange("trevanish_refWfm", ENUM_WFMref2);
    EXPECT_EQ(panel.itemLong(kRefFrame, "SetBuddyParamIndex"), 0);
    EXPECT_EQ(windowText(panel.item(kTimeStamps)), "");
    panel.closeAsHost();
}

TEST_F(PradwickTest, TheDialogIsOnlyMovedAndSizedOverTheControl)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    RECT d;
    ::GetClientRect(panel.dialog(), &d);
    EXPECT_EQ(d.right, 640);
    EXPECT_EQ(d.bottom, 241);
    // The text area keeps the size its template gives in dialog units.
    RECT want{2, 2, 2 + 287, 2 + 121};
    ::MapDialogRect(panel.dialog(), &want);
    const RECT got = panel.itemRect(kTimeStamps);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.right - got.left, want.right - want.left);
    EXPECT_EQ(got.bottom - got.top, want.bottom - want.top);
    panel.closeAsHost();
}

TEST_F(PradwickTest, SetupLinksToTheSetUpPanelHelpIsZeroAndTheDefaults)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::pair<const char*, DISPID> members[] = {
        {"AutoConnection", 1}, {"HostName", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4}};
    for (const auto& [name, id] : members) EXPECT_EQ(panel.member(name), id) << name;
    // The host's "Hostname" reaches HostName: member names match whatever their case.
    EXPECT_EQ(panel.member("Hostname"), 2);
    for (const char* absent : {"WindowStatusNotify", "SuppressDisplayCtrlsActivation", "PersistentLong1"})
        EXPECT_FALSE(panel.has(absent)) << absent;
    EXPECT_EQ(panel.text("Text"), "CPradwickCtrl");
    EXPECT_EQ(panel.helpId(), 0);
    EXPECT_TRUE(panel.flag("AutoConnection"));
    EXPECT_FALSE(panel.flag("OnWebPage"));
    EXPECT_TRUE(panel.itemShown(kClose));
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    panel.openAsHost();
    pumpMessages();
    EXPECT_TRUE(panel.itemShown(kClose));
    pressItem(panel, kSetup);
    pressItem(panel, kClose);
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseAndLink RUSKAVEL.RuskavelCtrl.1 99", "CloseControl"}));
    panel.closeAsHost();
}
