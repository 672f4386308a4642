// The vertical offset panel on the panel bench, over the fake instrument
// server: the selected channel taken at opening, at a pick and at the host's
// notification only, offset on the upper knob and scale on the lower whichever
// display is active, the suppressed activation, and the web-page form.
#include "vertical_bench.h"

using namespace vbench;

namespace {

// Drives the panel as a host would and checks what its widgets and the two knobs end up holding.
// Each test first resets the fake instrument through selectChannel and then creates the panel, so
// the opening channel is known before any widget reads it. pumpMessages lets pending work run
// before the expectations read its result. The fake is one object shared by the whole program, so
// knob values and journal lines stay until a test clears them.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("ashvorn"));
// GoogleTest sets environments up in order of registration and tears them down in reverse, so the
// connection opens after the widget environment and closes before it.
auto* const connection = ::testing::AddGlobalTestEnvironment(new ServerConnection);

// These repeat the ids in the panel's source, which are local to it; the two sets have to change
// together.
constexpr int kSource = 211, kOffset = 207, kScale = 210, kLastSelected = 213, kClose = 208;
const char* const kProgId = "ASHVORN.OffsetCntrl";

std::vector<long> channelIndexes(const BenchPanel& p)
{
    std::vector<long> v;
    for (int id : {kOffset, kScale})
        for (long i : indexes(p, id, {"SetParamIndex", "GetParamIndex", "SetBuddyParamIndex", "GetBuddyParamIndex"}))
            v.push_back(i);
    return v;
}
// Eight is two displays times four index members, the length channelIndexes returns.
std::vector<long> all(long i) { return std::vector<long>(8, i); }

size_t knobCalls()
{
    size_t n = 0;
    // Only journal lines that begin with this name count: rfind from position 0 can match nowhere
    // else.
    for (const std::string& line : fake().journal())
        if (line.rfind("SetRedirectionEx", 0) == 0) ++n;
    return n;
}

class AshvornTest : public ::testing::Test {
protected:
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(AshvornTest, OffsetIsOnTheUpperKnobAndScaleOnTheLowerWhicheverDisplayIsActive)
{
    selectChannel(1);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // The displays are on the channel already, before openAsHost.
    EXPECT_EQ(channelIndexes(panel), all(1));
    panel.openAsHost();
    pumpMessages();
    const BenchKnob offset{PARAM_signalPathMgr_offsetReq, 1, PARAM_signalPathMgr_offset, 1};
    const BenchKnob scale{PARAM_signalPathMgr_gainReq, 1, PARAM_signalPathMgr_gain, 1};
    for (int active : {kScale, kOffset}) {
        SCOPED_TRACE(active);
        // The knobs are emptied on each pass, so the second cannot succeed on what the first left
        // there.
        fake().setKnob(1, 0, -1, 0, -1);
        fake().setKnob(2, 0, -1, 0, -1);
        ::SetFocus(panel.item(active));
        pumpMessages();
        EXPECT_EQ(upperKnob(), offset);
        EXPECT_EQ(lowerKnob(), scale);
        ::SetFocus(host.m_hWnd);
        pumpMessages();
    }
    EXPECT_EQ(panel.helpId(), 393302);
    press(panel, kClose);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.closeAsHost();
}

TEST_F(AshvornTest, APickMovesBothDisplaysAndASelectionElsewhereWaitsForTheHostsFive)
{
    selectChannel(2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(channelIndexes(panel), all(2));
    clickChannel(panel, kSource, 0);
    EXPECT_EQ(channelIndexes(panel), all(0));
    // The pick goes to the instrument as well: button 0 becomes the enumerator ENUM_WFMch1.
    EXPECT_EQ(fake().longValue("wfmMgr_lastSelectedCHAN", -1), ENUM_WFMch1);

    // The instrument now has channel 3 while the displays stay on 0, through each of the four
    // other numbers.
    selectElsewhere(3);
    for (long other : {0L, 1L, 4L, 6L}) {
        SCOPED_TRACE(other);
        panel.callLong("WindowStatusNotify", other);
        pumpMessages();
        EXPECT_EQ(channelIndexes(panel), all(0));
    }
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(channelIndexes(panel), all(3));
    panel.closeAsHost();
}

TEST_F(AshvornTest, SuppressedActivationKeepsBothDisplaysOffTheKnobs)
{
    selectChannel(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    panel.callShort("SuppressDisplayCtrlsActivation", 1);
    // Cleared after the panel has opened, so that only calls made by the focus changes are
    // counted.
    fake().clearJournal();
    for (int id : {kOffset, kScale}) {
        ::SetFocus(panel.item(id));
        pumpMessages();
    }
    EXPECT_EQ(knobCalls(), 0u);
    panel.closeAsHost();
}

TEST_F(AshvornTest, OnAWebPageFromTheStartAndTheHostNameToAllFourWidgets)
{
    selectChannel(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    // Nothing has set OnWebPage yet, so this is the control's default: Close stays hidden until
    // the flag is cleared.
    EXPECT_FALSE(panel.itemShown(kClose));
    for (int id : {kSource, kOffset, kScale, kLastSelected}) EXPECT_TRUE(panel.itemFlag(id, "OnWebPage")) << id;
    panel.putFlag("OnWebPage", false);
    EXPECT_TRUE(panel.itemShown(kClose));
    for (int id : {kSource, kOffset, kScale, kLastSelected}) EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;
    panel.putText("Hostname", benchLocalName().c_str());
    for (int id : {kSource, kOffset, kScale, kLastSelected}) EXPECT_EQ(panel.itemText(id, "HostName"), benchLocalName()) << id;
    panel.putText("Hostname", "");
    EXPECT_EQ(panel.itemText(kOffset, "HostName"), benchLocalName());
    panel.closeAsHost();
}
