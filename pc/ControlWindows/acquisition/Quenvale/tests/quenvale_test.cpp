// The waveform label panel on the panel bench, over the fake instrument
// server: the label widgets on reference 3 until the selector announces, then
// on the announced waveform with the knobs reassigned while the panel shows,
// the suppression of the position displays, the host name and web-page form,
// its members and registration.
#include "vertical_bench.h"

namespace {

using namespace vbench;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("quenvale"));

const char* const kProgId = "QUENVALE.QuenvaleCtrl.1";
constexpr int kSelector = 201, kLabel = 202, kXPos = 207, kYPos = 208, kClose = 205;

std::vector<long> labelIndices(const BenchPanel& p)
{
    return {p.itemLong(kLabel, "SetParamIndex"), p.itemLong(kXPos, "SetParamIndex"),
            p.itemLong(kYPos, "SetParamIndex"), p.itemLong(kXPos, "SetBuddyParamIndex"),
            p.itemLong(kYPos, "SetBuddyParamIndex")};
}

// The knob's set pair (the displays have no get parameter).
std::pair<long, long> setPair(const BenchKnob& k) { return {k.setId, k.setIndex}; }

class QuenvaleTest : public PanelTest {};

}  // namespace

TEST_F(QuenvaleTest, UnannouncedItEditsReferenceThreeThenTheAnnouncedWaveformWithTheKnobs)
{
    instrument(0, 5);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    EXPECT_EQ(labelIndices(panel), std::vector<long>(5, 10));
    // An edit now lands on reference 3.
    panel.putItemLong(kXPos, "Value", 40);
    pumpMessages();
    EXPECT_EQ(writes(PARAM_wfmMgr_wfmLabelOffsetX), std::vector<std::string>{"10 40"});
    fake().clearJournal();

    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(labelIndices(panel), std::vector<long>(5, 5));
    // Shown: upper knob across, lower knob up and down, without a click.
    EXPECT_EQ(setPair(upperKnob()), std::make_pair(long{PARAM_wfmMgr_wfmLabelOffsetX}, 5L));
    EXPECT_EQ(setPair(lowerKnob()), std::make_pair(long{PARAM_wfmMgr_wfmLabelOffsetY}, 5L));

    // Hidden, a new waveform moves the indices but not the knobs.
    ::ShowWindow(panel.hwnd(), SW_HIDE);
    selectWaveformElsewhere(9);
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(labelIndices(panel), std::vector<long>(5, 9));
    EXPECT_EQ(setPair(upperKnob()), std::make_pair(long{PARAM_wfmMgr_wfmLabelOffsetX}, 5L));
    ::ShowWindow(panel.hwnd(), SW_SHOW);
    selectWaveformElsewhere(1);
    panel.callLong("WindowStatusNotify", 3);
    pumpMessages();
    EXPECT_EQ(labelIndices(panel), std::vector<long>(5, 9));
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(labelIndices(panel), std::vector<long>(5, 1));
    EXPECT_EQ(setPair(upperKnob()), std::make_pair(long{PARAM_wfmMgr_wfmLabelOffsetX}, 1L));
    EXPECT_EQ(setPair(lowerKnob()), std::make_pair(long{PARAM_wfmMgr_wfmLabelOffsetY}, 1L));
    panel.closeAsHost();
}

TEST_F(QuenvaleTest, SuppressionReachesThePositionDisplaysOnly)
{
    instrument(0, 2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    panel.callShort("SuppressDisplayCtrlsActivation", 1);
    fake().clearJournal();
    // Neither position display takes the knobs on activation any more.
    for (int id : {kXPos, kYPos}) {
        ::SetFocus(panel.item(id));
        pumpMessages();
    }
    std::vector<std::string> knobCalls;
    for (const std::string& line : fake().journal())
        if (line.rfind("SetRedirectionEx", 0) == 0) knobCalls.push_back(line);
    EXPECT_EQ(knobCalls, std::vector<std::string>{});
    panel.closeAsHost();
}

TEST_F(QuenvaleTest, HostNameAndWebPageReachTheSelectorAndLabelOnly)
{
    instrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    EXPECT_FALSE(panel.itemShown(kClose));
    panel.openAsHost();
    EXPECT_TRUE(panel.itemShown(kClose));
    EXPECT_EQ((std::vector<bool>{panel.itemFlag(kSelector, "OnWebPage"), panel.itemFlag(kLabel, "OnWebPage"),
                                 panel.itemFlag(kXPos, "OnWebPage"), panel.itemFlag(kYPos, "OnWebPage")}),
              (std::vector<bool>{true, false, false, false}));
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    pumpMessages();
    EXPECT_EQ((std::vector<std::string>{panel.itemText(kSelector, "HostName"), panel.itemText(kLabel, "HostName"),
                                        panel.itemText(kXPos, "HostName"), panel.itemText(kYPos, "HostName")}),
              (std::vector<std::string>{name, name, "", ""}));
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    EXPECT_TRUE(panel.itemFlag(kLabel, "OnWebPage"));
    EXPECT_FALSE(panel.itemFlag(kXPos, "OnWebPage"));
    panel.closeAsHost();
}

TEST_F(QuenvaleTest, MembersHelpAndRegistration)
{
    instrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    expectMembers(panel,
                  {{"Hostname", 1}, {"AutoConnection", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4},
                   {"WindowStatusNotify", 5}, {"SuppressDisplayCtrlsActivation", 6}},
                  {});
    EXPECT_EQ(panel.helpId(), 393312);
    EXPECT_EQ(panel.text("Text"), "CQuenvaleCtrl");
    panel.closeAsHost();
    expectRegistration("QUENVALE.QuenvaleCtrl.1", "Quenvale Control", false, true);
}
