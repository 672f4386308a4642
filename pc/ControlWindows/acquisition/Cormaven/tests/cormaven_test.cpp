// The probe panel on the panel bench, over the fake instrument server: the
// three per-channel widgets on the channel the selector reports (as it
// connects, at the host's 5 only, and at a pick); clear and
// calibrate written to that channel only; OnWebPage kept from the widgets at
// creation, and the host name's way to the five widgets.
#include "vertical_bench.h"

using namespace vbench;

namespace {

// GoogleTest owns both environments and sets them up in the order they are added, so the widgets
// are ready before the server connection. Tear-down runs in reverse.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("cormaven"));
auto* const connection = ::testing::AddGlobalTestEnvironment(new ServerConnection);

constexpr int kSource = 209, kStatus = 208, kClear = 216, kCalibrate = 213, kLastSelected = 215, kClose = 212;
const char* const kProgId = "CORMAVEN.ProbeCntrl";
// The same five ids as the panel's ParameterWidgets; a widget added there needs adding here to be
// covered.
const std::initializer_list<int> kWidgets = {kSource, kStatus, kCalibrate, kLastSelected, kClear};

// Reads back the index of each widget the panel's follower writes to, for comparison with all():
// when the panel is on channel 2 both give {2, 2, 2}.
std::vector<long> channelIndexes(const BenchPanel& p)
{
    std::vector<long> v;
    for (int id : {kStatus, kCalibrate, kClear}) v.push_back(p.itemLong(id, "SetParamIndex"));
    return v;
}
std::vector<long> all(long i) { return std::vector<long>(3, i); }

// Puts all four channels at rest, idle and done, so that a later erase or start in one element can
// only come from the panel. The offered values include those the buttons write.
void startInstrument(int selected)
{
    selectChannel(selected);
    const std::vector<fakeisdb::Offered> disposition = {
        {ENUM_PROBEerase, "", true}, {ENUM_PROBEinstall, "", true}, {ENUM_PROBEask, "", true}, {ENUM_PROBEidle, "", true}};
    for (long i = 0; i < 4; ++i) {
        fake().setOffered("signalPathMgr_probeCalDisposition", i, disposition);
        fake().setLong("signalPathMgr_probeCalDisposition", i, ENUM_PROBEidle);
        fake().setOffered("signalPathMgr_probeCalCmd", i, {{ENUM_DONE, "", true}, {ENUM_START, "", true}});
        fake().setLong("signalPathMgr_probeCalCmd", i, ENUM_DONE);
    }
}

// Element i of the result is channel i, which lets one comparison show both the channel written
// and the ones left alone.
std::vector<long> longs(const char* name)
{
    std::vector<long> v;
    for (long i = 0; i < 4; ++i) v.push_back(fake().longValue(name, i));
    return v;
}

class CormavenTest : public ::testing::Test {
protected:
    // Runs after the test's panel and host have gone out of scope, also when an ASSERT ended the
    // test early, so leftover messages do not reach the next test.
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(CormavenTest, TheWidgetsFollowTheSelectorsReportsAndClearAndCalibrateGoThere)
{
    startInstrument(2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // The selector reports the channel as it connects to the host handed over at creation.
    EXPECT_EQ(channelIndexes(panel), all(2));
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(channelIndexes(panel), all(2));
    // The instrument now says 1 while the panel still shows 2. The loop below proves that 0, 1 and
    // 4 do not make the panel read the selection again.
    selectElsewhere(1);
    for (long other : {0L, 1L, 4L}) {
        panel.callLong("WindowStatusNotify", other);
        pumpMessages();
        EXPECT_EQ(channelIndexes(panel), all(2)) << other;
    }
    // The value 5 makes the panel take over the selection made elsewhere.
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(channelIndexes(panel), all(1));
    // A pick in the panel's own selector moves the widgets without any notification from the host.
    clickChannel(panel, kSource, 2);
    EXPECT_EQ(channelIndexes(panel), all(2));

    ::SendMessageA(panel.item(kClear), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
    // Only element 2, the picked channel, changes from idle to erase.
    EXPECT_EQ(longs("signalPathMgr_probeCalDisposition"),
              (std::vector<long>{ENUM_PROBEidle, ENUM_PROBEidle, ENUM_PROBEerase, ENUM_PROBEidle}));
    ::SendMessageA(panel.item(kCalibrate), WM_KEYDOWN, VK_SPACE, 0);
    pumpMessages();
    EXPECT_EQ(longs("signalPathMgr_probeCalCmd"), (std::vector<long>{ENUM_DONE, ENUM_DONE, ENUM_START, ENUM_DONE}));

    clickChannel(panel, kSource, 0);
    EXPECT_EQ(channelIndexes(panel), all(0));
    ::SendMessageA(panel.item(kClear), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
    // Element 0 joins the earlier erase in element 2, which stays because nothing in the fake
    // instrument puts it back to idle.
    EXPECT_EQ(longs("signalPathMgr_probeCalDisposition"),
              (std::vector<long>{ENUM_PROBEerase, ENUM_PROBEidle, ENUM_PROBEerase, ENUM_PROBEidle}));
    EXPECT_EQ(panel.helpId(), 393308);
    EXPECT_FALSE(panel.has("SuppressDisplayCtrlsActivation"));
    press(panel, kClose);
    // Comparing the whole list also proves that no other event was fired earlier in the test.
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.closeAsHost();
}

TEST_F(CormavenTest, TheWidgetsKeepTheirWebPageSettingUntilTheHostSetsIt)
{
    startInstrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    // The control already reports TRUE while its widgets still hold FALSE: the value applied at
    // creation reached the Close button alone.
    EXPECT_TRUE(panel.flag("OnWebPage"));
    EXPECT_FALSE(panel.itemShown(kClose));
    for (int id : kWidgets) EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;
    // Setting the same value again is enough to reach the widgets, since this is no longer the
    // creation call.
    panel.putFlag("OnWebPage", true);
    for (int id : kWidgets) EXPECT_TRUE(panel.itemFlag(id, "OnWebPage")) << id;
    EXPECT_FALSE(panel.itemShown(kClose));
    panel.putFlag("OnWebPage", false);
    for (int id : kWidgets) EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;
    EXPECT_TRUE(panel.itemShown(kClose));

    panel.putText("Hostname", benchLocalName().c_str());
    for (int id : kWidgets) EXPECT_EQ(panel.itemText(id, "HostName"), benchLocalName()) << id;
    // An empty name is not handed on, so the widgets keep the name set before it.
    panel.putText("Hostname", "");
    for (int id : kWidgets) EXPECT_EQ(panel.itemText(id, "HostName"), benchLocalName()) << id;
    panel.closeAsHost();
}
