// The channel selector panel on the panel bench, over the fake instrument
// server: the host's opening and WindowStatusNotify, the tabs and the channel
// widgets following them, the knobs, the optical page of channel 1, the links,
// the web-page form, the model's tabs and invert switch, and the knob release
// on closing.
#include "widget_environment.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ostrivel.h"
#include "panel_bench.h"
#include "params/readout.h"
#include "ulvastra.h"

namespace {

// Registered while the statics are initialised, hence before the tests run. GoogleTest owns the
// object and deletes it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("lissoway"));

// These repeat the item numbers of lissoway.cpp, where they are private to the file, so a change
// there has to be made here too.
constexpr int kTab = 251, kDisplay = 242, kLabel = 249, kPosition = 236, kScale = 224, kOffset = 238,
              kTermination = 239, kCoupling = 240, kBandwidth = 241, kInvert = 260, kInvertGroup = 264,
              kWavelength = 265, kCalStatus = 266, kCalibration = 267, kDarkLevel = 262, kOpticalText = 268,
              kProbeGroup = 248, kCal = 247, kDeskew = 246, kAtten = 244, kVerticalZoom = 245, kZoomLabel = 259,
              kClose = 243;
// The size the registration test expects the dialog to have, 640 by 241.
const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "LISSOWAY.ChanSelCtrl";
// Turns a zero-based channel into the enum value that the fake server stores.
const long kChannels[] = {ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMch3, ENUM_WFMch4};

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// The instrument of a test: the model, the last selected channel (0 to 3),
// every channel's display state and the optical menu flag.
void instrument(const char* model, int selected, long display = ENUM_ON, long optical = ENUM_DBMSfalse)
{
    // Clears what an earlier test in the same process left in the table, so that each test starts
    // from the values below alone.
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, model);
    std::vector<fakeisdb::Offered> channels;
    for (long e : kChannels) channels.push_back({e, "", true});
    fake().setOffered("wfmMgr_lastSelectedCHAN", -1, channels);
    fake().setLong("wfmMgr_lastSelectedCHAN", -1, kChannels[selected]);
    // The display state has one element per channel; the other parameters set here are single
    // values under index -1.
    for (long i = 0; i < 4; ++i) {
        fake().setOffered("wfmMgr_state", i, {{ENUM_OFF, "", true}, {ENUM_ON, "", true}});
        fake().setLong("wfmMgr_state", i, display);
    }
    fake().setOffered("signalPathMgr_showOpticalMenuForCh1", -1, {{ENUM_DBMSfalse, "", true}, {ENUM_DBMStrue, "", true}});
    fake().setLong("signalPathMgr_showOpticalMenuForCh1", -1, optical);
}

// The model is read once per process (ctest runs every test in one of its own).
std::string modelRead()
{
    // Asks through the same class as the panel's FeatureCheck, so it reports the model the panel
    // went by.
    CUIFeatures features;
    features.InitializeFromISDB("");
    return features.GetModelID().GetString();
}

// The element index of every channel-indexed widget, in one list.
std::vector<long> channelIndexes(const BenchPanel& p)
{
    std::vector<long> v;
    // Three widgets with four indexes each give 12 values; the two loops below add 4 each, which
    // makes the 20 that all() expects.
    for (int id : {kOffset, kPosition, kScale})
        for (const char* m : {"SetParamIndex", "GetParamIndex", "SetBuddyParamIndex", "GetBuddyParamIndex"})
            v.push_back(p.itemLong(id, m));
    for (int id : {kDisplay, kBandwidth, kLabel, kInvert}) v.push_back(p.itemLong(id, "SetParamIndex"));
    for (int id : {kCoupling, kTermination})
        for (const char* m : {"SetParamIndex", "GetParamIndex"}) v.push_back(p.itemLong(id, m));
    return v;
}
// The expected list when every widget is on the same channel. Its length has to follow
// channelIndexes when a widget is added there.
std::vector<long> all(long index) { return std::vector<long>(20, index); }

// A display puts two parameters on a knob, one to set and one to read back, both at the same
// channel index.
BenchKnob pair(long setId, long getId, long index) { return {setId, index, getId, index}; }

std::vector<std::string> knobCalls()
{
    // Keeps the journal's order, which the closing test needs to tell the upper knob from the
    // lower. The rfind from position 0 is a test for a prefix.
    std::vector<std::string> v;
    for (const std::string& line : fake().journal())
        if (line.rfind("SetRedirectionEx", 0) == 0) v.push_back(line);
    return v;
}

// The answers come in the order of the IDs, so a failure shows which widget differs.
std::vector<bool> shown(const BenchPanel& p, std::initializer_list<int> ids)
{
    std::vector<bool> v;
    for (int id : ids) v.push_back(p.itemShown(id));
    return v;
}

// A click of an Ivrandor button, as Enter on it gives one.
void press(BenchPanel& p, int id)
{
    ::SendMessageA(p.item(id), WM_KEYDOWN, VK_RETURN, 0);
    // Lets what the click has posted be handled before the test looks at the result.
    pumpMessages();
}

class LissowayTest : public ::testing::Test {
protected:
    // Handles what is still queued, so that it does not run into the next test.
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(LissowayTest, TheHostsOpeningSelectsTheLastChannelAndPutsPositionAndScaleOnTheKnobs)
{
    // Selects the third channel, which is neither the first nor the default of the panel, so a 2
    // below can only come from the instrument.
    instrument("Qrs5105", 2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // Created off the host: on a web page, the selection already read.
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 2);
    EXPECT_EQ(channelIndexes(panel), all(2));
    EXPECT_EQ(panel.itemLong(kTab, "TabCount"), 4);
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    panel.openAsHost();
    pumpMessages();
    // The knobs are compared only after openAsHost; position belongs on the upper one and scale on
    // the lower.
    EXPECT_EQ(upperKnob(), pair(PARAM_signalPathMgr_UIposition, PARAM_signalPathMgr_position, 2));
    EXPECT_EQ(lowerKnob(), pair(PARAM_signalPathMgr_gainReq, PARAM_signalPathMgr_gain, 2));
    EXPECT_EQ(panel.helpId(), 393300);
    EXPECT_TRUE(host.events.empty());

    // The selection changes elsewhere: the tab stays until the host's 5.
    fake().setLong("wfmMgr_lastSelectedCHAN", -1, ENUM_WFMch2);
    // Announces the new value, so that the panel gets a real chance to move too early.
    fake().notify("wfmMgr_lastSelectedCHAN", -1);
    pumpMessages();
    // Includes 4 and 6, the neighbours of 5, and 0 and a negative number, so that a comparison by
    // range would fail here.
    for (long other : {0L, 1L, 4L, 6L, -5L}) {
        SCOPED_TRACE(other);
        panel.callLong("WindowStatusNotify", other);
        pumpMessages();
        EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 2);
        EXPECT_EQ(channelIndexes(panel), all(2));
        EXPECT_EQ(upperKnob(), pair(PARAM_signalPathMgr_UIposition, PARAM_signalPathMgr_position, 2));
    }
    // The one value that leads to ShowSelectedChannel: the tab, all 20 indexes and both knobs go
    // from 2 to 1 together.
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 1);
    EXPECT_EQ(channelIndexes(panel), all(1));
    EXPECT_EQ(upperKnob(), pair(PARAM_signalPathMgr_UIposition, PARAM_signalPathMgr_position, 1));
    EXPECT_EQ(lowerKnob(), pair(PARAM_signalPathMgr_gainReq, PARAM_signalPathMgr_gain, 1));

    // The user's tab: the widgets follow it.
    panel.putFlag("OnWebPage", false);
    // A put from outside raises the same change event as a click. As ShowTab is not at work, the
    // panel takes it for the user's pick.
    panel.putItemLong(kTab, "CurrentTab", 3);
    pumpMessages();
    EXPECT_EQ(channelIndexes(panel), all(3));
    // The labels, read tab by tab.
    std::vector<std::string> labels;
    // CurrentTabLabel speaks for the current tab only, so the loop has to visit each one.
    for (long i = 0; i < 4; ++i) {
        panel.putItemLong(kTab, "CurrentTab", i);
        labels.push_back(panel.itemText(kTab, "CurrentTabLabel"));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Chan 1", "Chan 2", "Chan 3", "Chan 4"}));
    panel.closeAsHost();
}

TEST_F(LissowayTest, TheLinkButtonsRaiseTheirEventsAndVerticalZoomSetsTheLongsFirst)
{
    instrument("Qrs5105", 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    // A value that is neither the default 0 nor the 1 which the zoom link writes, so it shows
    // whether one of the first four buttons touched it.
    panel.putLong("PersistentLong2", 7);
    for (int id : {kClose, kAtten, kCal, kDeskew}) press(panel, id);
    // Checked before the zoom button is pressed, as that one overwrites both.
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    EXPECT_EQ(panel.number("PersistentLong2"), 7);
    press(panel, kVerticalZoom);
    // The whole list is compared: one event for each button, in the order pressed, and nothing
    // besides.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"CloseControl", "CloseAndLink Lambrisk.AttenCntrl 99",
                                        "CloseAndLink Cormaven.ProbeCntrl 99", "CloseAndLink Gallimere.DeskewCtrl 99",
                                        "CloseAndLink FALDIMER.FaldimerCtrl 2"}));
    EXPECT_EQ(panel.number("PersistentLong1"), 0);
    EXPECT_EQ(panel.number("PersistentLong2"), 1);
    panel.closeAsHost();
}

TEST_F(LissowayTest, OnAWebPageTheLinksCloseAndProbeGroupAreAbsentAndTheZoomLabelStays)
{
    instrument("Qrs5105", 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    // With auto this becomes a std::initializer_list<int>, whose array lives as long as the
    // variable, so it can be passed again and again.
    const auto links = {kClose, kCal, kDeskew, kAtten, kVerticalZoom, kProbeGroup};
    // The panel starts in its web-page form here, before the test has set the flag at all.
    EXPECT_EQ(shown(panel, links), std::vector<bool>(6, false));
    EXPECT_TRUE(panel.itemShown(kZoomLabel));
    panel.putFlag("OnWebPage", false);
    EXPECT_EQ(shown(panel, links), std::vector<bool>(6, true));
    EXPECT_TRUE(panel.itemShown(kZoomLabel));
    EXPECT_FALSE(panel.itemFlag(kPosition, "OnWebPage"));
    // Goes back to the first form as well, since hiding the buttons again takes the same path with
    // the opposite value.
    panel.putFlag("OnWebPage", true);
    EXPECT_EQ(shown(panel, links), std::vector<bool>(6, false));
    EXPECT_TRUE(panel.itemFlag(kPosition, "OnWebPage"));
    panel.closeAsHost();
}

TEST_F(LissowayTest, TabFromTheTabsGoesToTheDisplayAndTheInstructionTextHasItsOwnColour)
{
    instrument("Qrs5105", 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    // Finds only objects that are already in MFC's permanent map; the control is there because it
    // runs in the test's own process.
    CWnd* control = CWnd::FromHandlePermanent(panel.hwnd());
    ASSERT_NE(control, nullptr);
    ::SetFocus(panel.item(kTab));
    // The message names the window that really has the focus, which may be a child of the tab
    // control; TakeTab accepts both.
    MSG tab{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(control->PreTranslateMessage(&tab));
    EXPECT_EQ(::GetFocus(), panel.item(kDisplay));
    // From there on the dialog's own order.
    MSG next{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(control->PreTranslateMessage(&next));
    // Only the two windows that would mean a standstill or a step back are ruled out; which item
    // follows is left to the dialog template.
    EXPECT_NE(::GetFocus(), panel.item(kDisplay));
    EXPECT_NE(::GetFocus(), panel.item(kTab));

    HWND dlg = panel.dialog();
    // The dialog writes its colours into this device context, so they can be read back from it
    // without anything being painted.
    HDC dc = ::GetDC(dlg);
    ::SendMessageA(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(panel.item(kOpticalText)));
    // The panel's instruction colour; the zoom label further down goes through the base class and
    // gets another background with the same text colour.
    EXPECT_EQ(::GetBkColor(dc), RGB(54, 108, 161));
    EXPECT_EQ(::GetTextColor(dc), RGB(228, 228, 228));
    ::SendMessageA(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(panel.item(kZoomLabel)));
    EXPECT_EQ(::GetBkColor(dc), RGB(39, 78, 117));
    EXPECT_EQ(::GetTextColor(dc), RGB(228, 228, 228));
    ::ReleaseDC(dlg, dc);
    panel.closeAsHost();
}

TEST_F(LissowayTest, ChannelOnesOpticalPageFollowsTheMenuFlagAndSelectsTheHelp)
{
    // The flag is already true, but channel 2 is selected, so the flag alone must not bring up the
    // optical page.
    instrument("Bvq5105", 1, ENUM_ON, ENUM_DBMStrue);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // The same two groups that OpticalRule switches in opposite directions.
    const auto electrical = {kTermination, kCoupling, kBandwidth};
    const auto optical = {kWavelength, kCalStatus, kOpticalText, kDarkLevel, kCalibration};
    // Channel 2 keeps the electrical page.
    EXPECT_EQ(shown(panel, electrical), std::vector<bool>(3, true));
    EXPECT_EQ(shown(panel, optical), std::vector<bool>(5, false));
    EXPECT_EQ(panel.helpId(), 393300);

    // Moves to channel 1 with the flag unchanged: now both conditions hold, and the page and the
    // help number change together.
    panel.putItemLong(kTab, "CurrentTab", 0);
    pumpMessages();
    EXPECT_EQ(shown(panel, electrical), std::vector<bool>(3, false));
    EXPECT_EQ(shown(panel, optical), std::vector<bool>(5, true));
    EXPECT_EQ(panel.helpId(), 393313);
    char text[64] = {};
    ::GetWindowTextA(panel.item(kOpticalText), text, sizeof text);
    EXPECT_STREQ(text, "Remove\noptical signal\nand cover O/E");
    EXPECT_EQ(panel.itemText(kDarkLevel, "Text"), "Dark Level");
    EXPECT_EQ(panel.itemText(kCalibration, "Caption"), "Calibration");
    // The fixed widgets keep what their template gives them.
    EXPECT_EQ(panel.itemLong(kWavelength, "SetParamIndex"), -1);
    EXPECT_EQ(panel.itemLong(kCalStatus, "SetParamIndex"), 0);
    // Neither widget is in the panel's ParameterWidgets list, so the two differ here although they
    // belong to the same panel.
    EXPECT_TRUE(panel.itemFlag(kWavelength, "OnWebPage"));
    EXPECT_FALSE(panel.itemFlag(kCalStatus, "OnWebPage"));

    // The flag turning false switches back at once.
    fake().setLong("signalPathMgr_showOpticalMenuForCh1", -1, ENUM_DBMSfalse);
    // No tab moves this time: the change travels through ParamChanged to OpticalRule.
    fake().notify("signalPathMgr_showOpticalMenuForCh1", -1);
    pumpMessages();
    EXPECT_EQ(shown(panel, electrical), std::vector<bool>(3, true));
    EXPECT_EQ(shown(panel, optical), std::vector<bool>(5, false));
    EXPECT_EQ(panel.helpId(), 393300);
    panel.closeAsHost();
}

TEST_F(LissowayTest, ClosingWithTheDisplayOnKeepsTheKnobs)
{
    instrument("Qrs5105", 3, ENUM_ON);
    {
        // The block ends the panel and its host before the checks, so a knob call made while they
        // are destroyed would be found as well.
        BenchHost host;
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        EXPECT_EQ(panel.itemText(kDisplay, "StringValue"), "On");
        // Forgets the assignments made at opening, so that the journal holds the calls of the
        // closing alone.
        fake().clearJournal();
        panel.closeAsHost();
        pumpMessages();
    }
    EXPECT_EQ(knobCalls(), std::vector<std::string>{});
    // The knobs still point at channel 4, although the panel is gone.
    EXPECT_EQ(upperKnob(), pair(PARAM_signalPathMgr_UIposition, PARAM_signalPathMgr_position, 3));
    EXPECT_EQ(lowerKnob(), pair(PARAM_signalPathMgr_gainReq, PARAM_signalPathMgr_gain, 3));
}

TEST_F(LissowayTest, ClosingWithTheDisplayOffReleasesBothKnobsUpperFirst)
{
    instrument("Qrs5105", 3, ENUM_OFF);
    {
        BenchHost host;
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        EXPECT_EQ(panel.itemText(kDisplay, "StringValue"), "Off");
        // Shows that there is something to release: opening assigns the knobs even when the
        // channel's display is off.
        EXPECT_EQ(upperKnob(), pair(PARAM_signalPathMgr_UIposition, PARAM_signalPathMgr_position, 3));
        fake().clearJournal();
        panel.closeAsHost();
        pumpMessages();
    }
    // The first number is 0x1 for the upper knob and 0x2 for the lower; after it comes parameter 0
    // with index -1 for both set and get.
    EXPECT_EQ(knobCalls(), (std::vector<std::string>{"SetRedirectionEx 0x1 0x0 -1 0x0 -1",
                                                     "SetRedirectionEx 0x2 0x0 -1 0x0 -1"}));
    // A default BenchKnob stands for a knob without a parameter.
    EXPECT_EQ(upperKnob(), BenchKnob{});
    EXPECT_EQ(lowerKnob(), BenchKnob{});
}

TEST_F(LissowayTest, AfterTheHostsSuppressionNoDisplayTakesTheKnobs)
{
    instrument("Qrs5105", 0, ENUM_ON);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Focus on a display assigns its pair until the host suppresses it.
    ::SetFocus(panel.item(kOffset));
    pumpMessages();
    // Proves first that focus does assign a knob, since otherwise the empty journal at the end
    // would say nothing.
    EXPECT_EQ(upperKnob(), pair(PARAM_signalPathMgr_offsetReq, PARAM_signalPathMgr_offset, 0));
    fake().clearJournal();
    panel.callShort("SuppressDisplayCtrlsActivation", 1);
    // The same three displays that SuppressActivation goes through. Offset is the last, after the
    // focus has left it once.
    for (int id : {kPosition, kScale, kOffset}) {
        ::SetFocus(panel.item(id));
        pumpMessages();
    }
    panel.closeAsHost();
    pumpMessages();
    // Covers the closing too: channel 1 is on, so the panel releases nothing.
    EXPECT_EQ(knobCalls(), std::vector<std::string>{});
    EXPECT_EQ(upperKnob(), pair(PARAM_signalPathMgr_offsetReq, PARAM_signalPathMgr_offset, 0));
}

TEST_F(LissowayTest, InvertStaysDisabledAndUnboundWithOneLogLineWhenTheInstrumentLacksIt)
{
    instrument("Qrs5105", 1);
    ::testing::internal::CaptureStderr();
    // Two panels one after the other in one process, because the limit of one line holds for the
    // process and not for the panel.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        BenchHost host;
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        EXPECT_TRUE(panel.itemShown(kInvert));
        // Visible but disabled: this model has the switch, only the parameter behind it is absent.
        EXPECT_FALSE(panel.itemEnabled(kInvert));
        EXPECT_EQ(panel.itemText(kInvert, "SetParamID"), "");
        // It follows the channel all the same, for the day the parameter exists.
        EXPECT_EQ(panel.itemLong(kInvert, "SetParamIndex"), 1);
        panel.closeAsHost();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    size_t lines = 0;
    // The log line names the parameter once, so the number of finds is the number of lines. An
    // earlier panel in the same process would already have used up that one line.
    for (size_t at = err.find("signalPathMgr_invert"); at != std::string::npos;
         at = err.find("signalPathMgr_invert", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << err;
}

// The model decides the tabs and the invert switch; each model in a process of its own.
struct ModelCase {
    const char* model;
    long tabs;
    // Whether the switch and its group box are visible; whether the switch is enabled is not asked
    // here.
    bool invert;
};
// GoogleTest finds this by its name and prints the model instead of the bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.model; }
class LissowayModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(LissowayModelTest, TheModelGivesTheTabsAndTheInvertSwitch)
{
    const ModelCase& c = GetParam();
    instrument(c.model, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    const std::string model = modelRead();
    // If another case ran earlier in this process, its model is still in force and the
    // expectations would not fit, so the case is skipped and not failed.
    if (model != c.model) GTEST_SKIP() << "the process read the model " << model << " before; run each alone (ctest)";
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kTab, "TabCount"), c.tabs);
    EXPECT_EQ(panel.itemShown(kInvert), c.invert);
    EXPECT_EQ(panel.itemShown(kInvertGroup), c.invert);
    std::vector<std::string> labels;
    // Stays within the tabs the model has; with two of them only 0 and 1 are visited.
    for (long i = 0; i < c.tabs; ++i) {
        panel.putItemLong(kTab, "CurrentTab", i);
        labels.push_back(panel.itemText(kTab, "CurrentTabLabel"));
    }
    std::vector<std::string> want{"Chan 1", "Chan 2", "Chan 3", "Chan 4"};
    // Cuts the list to the model's count: with 2 tabs "Chan 1" and "Chan 2" remain.
    want.resize(static_cast<size_t>(c.tabs));
    EXPECT_EQ(labels, want);
    // A channel beyond the tabs is ignored by them.
    panel.putItemLong(kTab, "CurrentTab", c.tabs);
    // The loop above ended on the last tab. With two tabs the put of 2 changes nothing and the tab
    // stays at 1.
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), c.tabs - 1);
    // A second host name repeats the check; what it hid stays hidden. The machine's
    // own name is local, so the widgets reconnect at once instead of waiting out an
    // unreachable host for each parameter.
    panel.putText("Hostname", static_cast<const char*>(LocalHostName()));
    EXPECT_EQ(panel.itemLong(kTab, "TabCount"), c.tabs);
    EXPECT_EQ(panel.itemShown(kInvert), c.invert);
    panel.closeAsHost();
}

// "Qrs5105" and "qrs5105" differ in case only: the number of tabs follows the exact spelling,
// while the switch ignores case and appears for both.
INSTANTIATE_TEST_SUITE_P(Models, LissowayModelTest,
                         ::testing::Values(ModelCase{"Qrs5105", 4, true}, ModelCase{"qrs5105", 2, true},
                                           ModelCase{"Bvq5110", 4, false}, ModelCase{"Qrs5810", 2, true}),
                         [](const auto& info) {
                             // Makes the names of those two cases differ by more than case:
                             // "qrs5105" becomes "qrs5105lower".
                             std::string n = info.param.model;
                             return n + (n[0] == 'q' ? "lower" : "");
                         });

TEST_F(LissowayTest, RegistrationIsInsertableWithBothCategoriesAndTheGeneralPage)
{
    const std::string clsid = classesText("LISSOWAY.ChanSelCtrl\\CLSID");
    // The marker for a key that is absent. An assertion, because every path below is built from
    // this class ID.
    ASSERT_NE(clsid, "<none>");
    const std::string key = "CLSID\\" + clsid;
    EXPECT_EQ(classesText(key), "Lissoway Control");
    EXPECT_EQ(classesText(key + "\\MiscStatus"), "131473");
    EXPECT_TRUE(classesKeyExists(key + "\\Insertable"));
    EXPECT_TRUE(classesKeyExists(key + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"));
    EXPECT_TRUE(classesKeyExists(key + "\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"));
    EXPECT_NE(classesText("LISSOWAY.LissowayPropPage\\CLSID"), "<none>");
    instrument("Qrs5105", 0);
    BenchHost host;
    // Written in small letters on purpose, as a ProgID is looked up without regard to case. The
    // second panel opens while this one is still there.
    BenchPanel panel("lissoway.chanselctrl", host, kStrip);
    ASSERT_TRUE(panel.created());
    // The main program's own spelling of the ProgID.
    BenchPanel other("Lissoway.ChanSelCtrl", host, kStrip);
    ASSERT_TRUE(other.created());
    struct Member {
        const char* name;
        DISPID id;
    };
    // The same numbers as in the control's dispatch map; a host that stored them would call the
    // wrong member after a renumbering.
    const Member members[] = {{"AutoConnection", 1}, {"Hostname", 2},           {"OnWebPage", 3},
                              {"PersistentLong1", 4}, {"PersistentLong2", 5},   {"GetGeneralHelpID", 6},
                              {"WindowStatusNotify", 7}, {"SuppressDisplayCtrlsActivation", 8}};
    for (const Member& m : members) EXPECT_EQ(panel.member(m.name), m.id) << m.name;
    EXPECT_EQ(panel.text("Text"), "CLissowayCtrl");
    RECT d;
    ::GetClientRect(panel.dialog(), &d);
    // The dialog fills the whole strip that the bench gave the control.
    EXPECT_EQ(d.right, 640);
    EXPECT_EQ(d.bottom, 241);
    other.closeAsHost();
    panel.closeAsHost();
}
