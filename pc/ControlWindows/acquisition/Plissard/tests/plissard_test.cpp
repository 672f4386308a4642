// The zoom lower-right panel on the panel bench, over the fake instrument
// server: the axis's names and the waveform's element on Position and Factor,
// the knobs only while shown, zooming switched on at every showing, Setup,
// the host values and members.
#include "zoom_bench.h"

#include "binding_bench.h"

namespace {

using namespace zbench;

// Drives the control through its COM members as a host would, then compares widget properties,
// knob assignments and journalled writes with expected values. Each test prepares the fake
// instrument before it creates the panel and ends with closeAsHost(). names() reduces the bindings
// to six strings that are matched against one vector per axis. The steps inside a test build on
// each other, so their order matters. The environment is registered during static initialisation,
// before any test runs.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("plissard"));

const char* const kProgId = "PLISSARD.PlissardCtrl.1";
// These repeat the dialog's item numbers, which are local to plissard.cpp, and must be kept equal
// to them.
constexpr int kZoomType = 211, kSource = 207, kPosition = 215, kFactor = 214, kSetup = 213, kClose = 212, kAxis = 217;

class PlissardTest : public PanelTest {};

// The order is Position's set, get and buddy set names, then Factor's set, buddy set and buddy get
// names. The expected vectors rely on it.
std::vector<std::string> names(BenchPanel& p)
{
    return {p.itemText(kPosition, "SetParamID"), p.itemText(kPosition, "GetParamID"),
            p.itemText(kPosition, "SetBuddyParamID"), p.itemText(kFactor, "SetParamID"),
            p.itemText(kFactor, "SetBuddyParamID"), p.itemText(kFactor, "GetBuddyParamID")};
}
// The horizontal position is written through zoomMgr_UIhorzPos but shown from zoomMgr_horzPos, so
// this vector reveals swapped set and get names. The vertical one cannot, as it uses
// zoomMgr_vertPos for both.
const std::vector<std::string> kHorizontal{"zoomMgr_UIhorzPos", "zoomMgr_horzPos",   "zoomMgr_horzScale",
                                           "zoomMgr_horzScale", "zoomMgr_UIhorzPos", "zoomMgr_horzPos"};
const std::vector<std::string> kVertical{"zoomMgr_vertPos",   "zoomMgr_vertPos", "zoomMgr_vertScale",
                                         "zoomMgr_vertScale", "zoomMgr_vertPos", "zoomMgr_vertPos"};

}  // namespace

TEST_F(PlissardTest, ZoomTypeRebindsTheAxisAndTheSourceItsElementWithTheKnobsOnlyWhileShown)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.putFlag("OnWebPage", false);
    pumpMessages();
    EXPECT_EQ(names(panel), kHorizontal);
    // Hidden: the bindings follow, the knobs stay where they were.
    ::ShowWindow(panel.hwnd(), SW_HIDE);
    // Emptied here so that the knob count below covers only what happens while the panel is
    // hidden.
    fake().clearJournal();
    benchChange("zoomMgr_selectedAxis", ENUM_ZOOMvertical);
    selectWaveformElsewhere(6);
    // A status other than 5 must not run Shown(), so zoomMgr_state is still expected to be off
    // afterwards.
    panel.callLong("WindowStatusNotify", 4);
    pumpMessages();
    EXPECT_EQ(names(panel), kVertical);
    EXPECT_EQ(knobCallCount(), 0);
    EXPECT_EQ(fake().longValue("zoomMgr_state", -1), ENUM_OFF);
    // Shown: the host's 5 passes on to the selector, switches zooming on and
    // assigns the knobs to the vertical pair of math 3.
    ::ShowWindow(panel.hwnd(), SW_SHOW);
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(fake().longValue("zoomMgr_state", -1), ENUM_ON);
    EXPECT_EQ(panel.itemLong(kPosition, "SetParamIndex"), 6);
    // Factor shows the position as its buddy, so that element has to move along with Position's
    // own.
    EXPECT_EQ(panel.itemLong(kFactor, "GetBuddyParamIndex"), 6);
    EXPECT_EQ(upperKnob(), (BenchKnob{PARAM_zoomMgr_vertPos, 6, PARAM_zoomMgr_vertPos, 6}));
    EXPECT_EQ(lowerKnob(), (BenchKnob{PARAM_zoomMgr_vertScale, 6, 0, 0}));
    // Every showing writes ON, zooming on already or not.
    fake().clearJournal();
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    // Zooming is already on from the previous step, so exactly one write proves that Shown()
    // neither skips it nor repeats it.
    EXPECT_EQ(writes(PARAM_zoomMgr_state).size(), 1u);
    // A source change while shown moves the knobs at once (channel 3), and so
    // does the way back to horizontal.
    selectWaveformElsewhere(2);
    EXPECT_EQ(upperKnob(), (BenchKnob{PARAM_zoomMgr_vertPos, 2, PARAM_zoomMgr_vertPos, 2}));
    benchChange("zoomMgr_selectedAxis", ENUM_ZOOMhorizontal);
    EXPECT_EQ(names(panel), kHorizontal);
    // The horizontal pair shows that the knob takes both parameters separately: zoomMgr_UIhorzPos
    // and zoomMgr_horzPos, each with element 2.
    EXPECT_EQ(upperKnob(), (BenchKnob{PARAM_zoomMgr_UIhorzPos, 2, PARAM_zoomMgr_horzPos, 2}));
    EXPECT_EQ(lowerKnob(), (BenchKnob{PARAM_zoomMgr_horzScale, 2, 0, 0}));
    panel.closeAsHost();
}

TEST_F(PlissardTest, OpenedOnTheVerticalAxisItKeepsTheShownNamesOfItsTemplate)
{
    // The axis is vertical before the panel exists, so InitPanel finds it there and no later axis
    // change completes the names.
    zoomInstrument(kLargeModel, 0, 0, ENUM_ZOOMvertical);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // The two (null) entries are the get names that InitPanel leaves alone on this axis; the four
    // set names are already vertical.
    EXPECT_EQ(names(panel), (std::vector<std::string>{"zoomMgr_vertPos", "(null)", "zoomMgr_vertScale",
                                                      "zoomMgr_vertScale", "zoomMgr_vertPos", "(null)"}));
    // Unlike the set-up panels it does not apply PersistentLong1 at creation.
    EXPECT_EQ(fake().longValue("zoomMgr_selectedAxis", -1), ENUM_ZOOMvertical);
    panel.closeAsHost();
}

TEST_F(PlissardTest, SetupStoresTheAxisAndLinksAndPersistentLong1SetsTheAxis)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    // The property already holds 1 while the instrument is horizontal. Writing the same value must
    // still reach the axis widget, so the setter may not skip equal values.
    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    EXPECT_EQ(fake().longValue("zoomMgr_selectedAxis", -1), ENUM_ZOOMvertical);
    EXPECT_EQ(names(panel), kVertical);
    panel.putLong("PersistentLong1", 0);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kAxis, "EnumIndex"), 0);
    // The axis now changes at the instrument, which leaves PersistentLong1 at the 0 written above.
    // The 1 read after the press can therefore only come from OnSetup.
    benchChange("zoomMgr_selectedAxis", ENUM_ZOOMvertical);
    pressItem(panel, kSetup);
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    pressItem(panel, kClose);
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseAndLink PEMBERLIN.PemberlinCtrl 2", "CloseControl"}));
    panel.closeAsHost();
}

TEST_F(PlissardTest, AnEmptyHostNameLeavesTheWidgetsHostsUntilAutoConnectionAndTheMembers)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // The last list holds names that are absent from this control's dispatch map.
    expectMembers(panel,
                  {{"AutoConnection", 1},
                   {"Hostname", 2},
                   {"OnWebPage", 3},
                   {"PersistentLong1", 4},
                   {"GetGeneralHelpID", 5},
                   {"WindowStatusNotify", 6}},
                  {"SuppressDisplayCtrlsActivation", "PersistentLong2"});
    EXPECT_EQ(panel.helpId(), 393301);
    // The panel starts in its web-page form, with Close hidden, until OnWebPage is set to false.
    EXPECT_FALSE(panel.itemShown(kClose));
    panel.putFlag("OnWebPage", false);
    EXPECT_TRUE(panel.itemShown(kClose));
    EXPECT_TRUE(panel.itemShown(kSetup));
    for (int id : {kPosition, kFactor, kZoomType}) EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    panel.putText("Hostname", "");
    // Four widgets are checked here against three for OnWebPage, because ApplyHostName adds the
    // source selector.
    for (int id : {kSource, kPosition, kFactor, kZoomType}) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    panel.putFlag("AutoConnection", false);
    for (int id : {kSource, kPosition, kFactor, kZoomType}) EXPECT_EQ(panel.itemText(id, "HostName"), "") << id;
    panel.closeAsHost();
}
