// The waveform display panel on the panel bench, over the fake instrument
// server: the display switch following the waveform the source selector
// announces, the host name and web-page form, its members and registration.
#include "vertical_bench.h"

namespace {

using namespace vbench;

// Held in a variable so that the environment is registered during static initialisation, before
// the tests run.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("kovrinel"));

const char* const kProgId = "KOVRINEL.DisplayCntrl";
constexpr int kSelector = 216, kDisplay = 211, kClose = 212;

// A user's click in the middle of a widget.
void clickCentre(BenchPanel& p, int id)
{
    // Client coordinates start at 0, so right and bottom are the width and height, and halving
    // them gives the centre.
    RECT r;
    ::GetClientRect(p.item(id), &r);
    // Mouse messages carry y in the high word and x in the low word. A 100 by 40 widget gives x 50
    // and y 20, packed as (20 << 16) | 50 = 1310770.
    const LPARAM at = static_cast<LPARAM>(((r.bottom / 2) << 16) | (r.right / 2));
    ::SendMessageA(p.item(id), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(p.item(id), WM_LBUTTONUP, 0, at);
    // The click's effects may be posted rather than immediate, so they are let through before the
    // caller checks anything.
    pumpMessages();
}

class KovrinelTest : public PanelTest {};

}  // namespace

TEST_F(KovrinelTest, TheSwitchKeepsElementZeroUntilTheSelectorAnnouncesAWaveform)
{
    instrument(0, 5);
    // All twelve elements start off, so a click that reached the wrong one would show.
    for (long i = 0; i < 12; ++i) offer("wfmMgr_state", i, {ENUM_OFF, ENUM_ON}, ENUM_OFF);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // Outside the main program nothing announces: channel 1's element.
    EXPECT_EQ(panel.itemLong(kDisplay, "SetParamIndex"), 0);
    // Opening as the host does makes the selector announce the current waveform, 5, and the switch
    // moves there from element 0.
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kDisplay, "SetParamIndex"), 5);
    // The switch on math 2 changes element 5 only.
    clickCentre(panel, kDisplay);
    std::vector<long> states;
    // The whole array is compared rather than element 5 alone, to catch a write that strayed to
    // another waveform.
    for (long i = 0; i < 12; ++i) states.push_back(fake().longValue("wfmMgr_state", i));
    std::vector<long> wanted(12, ENUM_OFF);
    wanted[5] = ENUM_ON;
    EXPECT_EQ(states, wanted);
    // A selection elsewhere waits for the host's 5.
    for (int waveform : {9, 2}) {
        SCOPED_TRACE(waveform);
        // Neither selection may move the switch, since status 4 is not the one it answers. The
        // loop ends with 2 selected, which is what status 5 picks up afterwards.
        selectWaveformElsewhere(waveform);
        panel.callLong("WindowStatusNotify", 4);
        pumpMessages();
        EXPECT_EQ(panel.itemLong(kDisplay, "SetParamIndex"), 5);
    }
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kDisplay, "SetParamIndex"), 2);
    panel.closeAsHost();
}

TEST_F(KovrinelTest, HostNameAndWebPageReachTheirWidgetsAndTheCloseButtonFollows)
{
    instrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    // A new panel starts in its web-page form, with Close hidden and the switch flagged; opening
    // it as the host does turns both round.
    EXPECT_FALSE(panel.itemShown(kClose));
    EXPECT_TRUE(panel.itemFlag(kDisplay, "OnWebPage"));
    panel.openAsHost();
    EXPECT_TRUE(panel.itemShown(kClose));
    EXPECT_FALSE(panel.itemFlag(kDisplay, "OnWebPage"));
    // The selector keeps its template's form.
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemFlag(kSelector, "OnWebPage"));
    EXPECT_TRUE(panel.itemFlag(kDisplay, "OnWebPage"));
    EXPECT_FALSE(panel.itemShown(kClose));
    panel.putFlag("OnWebPage", false);
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    pumpMessages();
    EXPECT_EQ(panel.itemText(kSelector, "HostName"), name);
    EXPECT_EQ(panel.itemText(kDisplay, "HostName"), name);
    // An empty host name is not handed on to the switch, which keeps the last real one.
    panel.putText("Hostname", "");
    EXPECT_EQ(panel.itemText(kDisplay, "HostName"), name);
    press(panel, kClose);
    // The list covers the panel's whole life, so this also proves that the flag and host name
    // changes fired no event.
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.closeAsHost();
}

TEST_F(KovrinelTest, MembersHelpAndRegistration)
{
    // No selection matters here; the instrument only has to exist for the panel to be created.
    instrument(0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    expectMembers(panel,
                  {{"OnWebPage", 1}, {"Hostname", 2}, {"AutoConnection", 3}, {"GetGeneralHelpID", 4},
                   {"WindowStatusNotify", 5}},
                  {"SuppressDisplayCtrlsActivation"});
    EXPECT_EQ(panel.helpId(), 393303);
    EXPECT_EQ(panel.text("Text"), "CKovrinelCtrl");
    HELPINFO info{};
    // The structure's size is filled in as Windows requires of HELPINFO. A TRUE reply means the
    // panel dealt with the help request itself.
    info.cbSize = sizeof info;
    EXPECT_EQ(::SendMessageA(panel.hwnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
    // Closing comes before the registration check, which needs no live panel.
    panel.closeAsHost();
    expectRegistration("KOVRINEL.DisplayCntrl", "Kovrinel Control", true, true);
}
