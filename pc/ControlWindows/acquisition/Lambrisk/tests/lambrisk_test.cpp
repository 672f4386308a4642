// The external attenuation panel on the panel bench, over the fake instrument
// server: the selected channel taken at opening, at a pick and at the host's
// notification only, "1:1" on the selected channel alone, the knobs, the
// Close button off a web page from the start and the activation suppressed.
#include "vertical_bench.h"

using namespace vbench;

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("lambrisk"));
auto* const connection = ::testing::AddGlobalTestEnvironment(new ServerConnection);

constexpr int kSource = 208, kRatio = 206, kDecibels = 207, kUnity = 212, kLastSelected = 213, kClose = 211;
const char* const kProgId = "LAMBRISK.AttenCntrl";

// Both displays' set and buddy-set element index.
std::vector<long> channelIndexes(const BenchPanel& p)
{
    std::vector<long> v;
    for (int id : {kRatio, kDecibels})
        for (long i : indexes(p, id, {"SetParamIndex", "SetBuddyParamIndex"})) v.push_back(i);
    return v;
}
std::vector<long> all(long i) { return std::vector<long>(4, i); }

void startInstrument(int selected)
{
    selectChannel(selected);
    setReals("signalPathMgr_externalAtten", 10.0);
    setReals("signalPathMgr_externalAttendB", 20.0);
}

class LambriskTest : public ::testing::Test {
protected:
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(LambriskTest, UnityGoesToTheSelectedChannelOnly)
{
    startInstrument(2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    EXPECT_EQ(channelIndexes(panel), all(2));
    // Off a web page from the start: Close is there before the host says so.
    EXPECT_TRUE(panel.itemShown(kClose));
    EXPECT_FALSE(panel.flag("OnWebPage"));
    panel.openAsHost();
    pumpMessages();
    press(panel, kUnity);
    EXPECT_EQ(reals("signalPathMgr_externalAtten"), (std::vector<double>{10.0, 10.0, 1.0, 10.0}));

    // A pick of channel 4 moves both displays; unity then goes there.
    clickChannel(panel, kSource, 3);
    EXPECT_EQ(channelIndexes(panel), all(3));
    press(panel, kUnity);
    EXPECT_EQ(reals("signalPathMgr_externalAtten"), (std::vector<double>{10.0, 10.0, 1.0, 1.0}));
    EXPECT_EQ(panel.helpId(), 393310);
    press(panel, kClose);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.closeAsHost();
}

TEST_F(LambriskTest, ASelectionElsewhereIsTakenOverAtTheHostsFiveOnly)
{
    startInstrument(2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    selectElsewhere(0);
    for (long other : {0L, 1L, 4L, 6L, -5L}) {
        SCOPED_TRACE(other);
        panel.callLong("WindowStatusNotify", other);
        pumpMessages();
        EXPECT_EQ(channelIndexes(panel), all(2));
    }
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(channelIndexes(panel), all(0));
    panel.closeAsHost();
}

TEST_F(LambriskTest, TheRatioIsOnTheUpperKnobAndTheDecibelsOnTheLower)
{
    startInstrument(1);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    for (int active : {kRatio, kDecibels}) {
        SCOPED_TRACE(active);
        ::SetFocus(panel.item(active));
        pumpMessages();
        EXPECT_EQ(upperKnob().setId, PARAM_signalPathMgr_externalAtten);
        EXPECT_EQ(upperKnob().setIndex, 1);
        EXPECT_EQ(lowerKnob().setId, PARAM_signalPathMgr_externalAttendB);
        EXPECT_EQ(lowerKnob().setIndex, 1);
        ::SetFocus(host.m_hWnd);
        pumpMessages();
    }
    panel.closeAsHost();
}

TEST_F(LambriskTest, WebPageHidesCloseAndReachesDisplaysAndSelectorButNotTheEnumeration)
{
    startInstrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    for (int id : {kRatio, kDecibels, kSource}) EXPECT_TRUE(panel.itemFlag(id, "OnWebPage")) << id;
    EXPECT_FALSE(panel.itemFlag(kLastSelected, "OnWebPage"));
    panel.putFlag("OnWebPage", false);
    EXPECT_TRUE(panel.itemShown(kClose));
    for (int id : {kRatio, kDecibels, kSource}) EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;

    // A host name reaches the displays and the selector; an empty one later nothing.
    panel.putText("Hostname", benchLocalName().c_str());
    for (int id : {kRatio, kDecibels, kSource}) EXPECT_EQ(panel.itemText(id, "HostName"), benchLocalName()) << id;
    EXPECT_EQ(panel.itemText(kLastSelected, "HostName"), "");
    panel.putText("Hostname", "");
    EXPECT_EQ(panel.itemText(kRatio, "HostName"), benchLocalName());
    panel.closeAsHost();
}
