// The invert panel on the panel bench, over the fake instrument server: the
// switch following the channel read at opening and picked in its selector
// (there is no WindowStatusNotify), the instrument without the invert
// parameter, the host name only through the setters, and its members.
#include "vertical_bench.h"

namespace {

using namespace vbench;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("delvorin"));

const char* const kProgId = "DELVORIN.DelvorinCtrl.1";
constexpr int kSelector = 209, kInvert = 203, kClose = 204;

class DelvorinTest : public PanelTest {};

}  // namespace

TEST_F(DelvorinTest, TheSwitchFollowsTheChannelAtOpeningAndAtAPickOnly)
{
    instrument(3);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kInvert, "SetParamIndex"), 3);
    EXPECT_EQ(panel.itemLong(kSelector, "CurrentChannel"), 3);
    // Another window's selection does not reach it.
    selectElsewhere(0);
    EXPECT_EQ(panel.itemLong(kInvert, "SetParamIndex"), 3);
    // The user's pick does, and writes the selection.
    for (int channel : {1, 0, 2}) {
        SCOPED_TRACE(channel);
        clickChannel(panel, kSelector, channel);
        EXPECT_EQ(panel.itemLong(kInvert, "SetParamIndex"), channel);
        EXPECT_EQ(fake().longValue("wfmMgr_lastSelectedCHAN", -1), kChannels[channel]);
    }
    panel.closeAsHost();
}

TEST_F(DelvorinTest, WithoutTheInvertParameterTheSwitchIsDisabledUnboundAndSaidOnce)
{
    instrument(1);
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        BenchHost host;
        BenchPanel panel(kProgId, host, kLowerRight);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        EXPECT_TRUE(panel.itemShown(kInvert));
        EXPECT_FALSE(panel.itemEnabled(kInvert));
        EXPECT_EQ(panel.itemText(kInvert, "SetParamID"), "");
        EXPECT_EQ(panel.itemLong(kInvert, "SetParamIndex"), 1);
        panel.closeAsHost();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = err.find("signalPathMgr_invert"); at != std::string::npos;
         at = err.find("signalPathMgr_invert", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << err;
}

TEST_F(DelvorinTest, TheHostNameReachesTheWidgetsOnlyThroughTheSetters)
{
    instrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    auto hosts = [&] {
        return std::vector<std::string>{panel.itemText(kSelector, "HostName"), panel.itemText(kInvert, "HostName")};
    };
    // The selector alone starts on a web page; OnWebPage reaches both.
    EXPECT_TRUE(panel.itemFlag(kSelector, "OnWebPage"));
    panel.putFlag("OnWebPage", false);
    EXPECT_FALSE(panel.itemFlag(kSelector, "OnWebPage"));
    EXPECT_FALSE(panel.itemFlag(kInvert, "OnWebPage"));
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    pumpMessages();
    EXPECT_EQ(hosts(), (std::vector<std::string>{name, name}));
    // An empty name stays with the control; AutoConnection hands it on.
    panel.putText("Hostname", "");
    EXPECT_EQ(hosts(), (std::vector<std::string>{name, name}));
    panel.putFlag("AutoConnection", true);
    pumpMessages();
    EXPECT_EQ(hosts(), (std::vector<std::string>{"", ""}));
    // The Close button stays whatever OnWebPage says, and closes.
    panel.putFlag("OnWebPage", true);
    EXPECT_TRUE(panel.itemShown(kClose));
    press(panel, kClose);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.closeAsHost();
}

TEST_F(DelvorinTest, MembersHelpAndRegistration)
{
    instrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    expectMembers(panel, {{"AutoConnection", 1}, {"Hostname", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4}},
                  {"WindowStatusNotify", "SuppressDisplayCtrlsActivation", "Text"});
    EXPECT_EQ(panel.helpId(), 0);
    // The help request is left to the default handling, in the control and its dialog.
    HELPINFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(::SendMessageA(panel.hwnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(::SendMessageA(panel.dialog(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 0);
    panel.closeAsHost();
    expectRegistration("DELVORIN.DelvorinCtrl.1", "Delvorin Control", false, false);
}
