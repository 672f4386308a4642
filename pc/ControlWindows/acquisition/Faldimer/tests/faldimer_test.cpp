// The multi-zoom lower-right panel on the panel bench, over the fake
// instrument server: PersistentLong1 choosing the zoom or the Scroll tab, the
// knobs on the selected zoom's horizontal or vertical pair, Area following
// the activated zoom, Setup's hand-over, zooming on at every showing, members.
#include "zoom_bench.h"

#include "binding_bench.h"

namespace {

using namespace zbench;

// The call runs during static initialization, before the tests start, and the variable exists just
// to carry it. GoogleTest takes ownership of the environment, so nothing here deletes it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("faldimer"));

const char* const kProgId = "FALDIMER.FaldimerCtrl";
// These are looked up on the panel itself; the items below sit on a tab page and are read through
// a BenchPage.
constexpr int kTab = 223, kClose = 219, kSetup = 220;
// kAssignLabel identifies the zoom page: the tests hand it to BenchPage to find the page, then
// read the other items there.
constexpr int kZoomType = 211, kChannel = 241, kArea = 249, kDisplay = 226, kZoomSource = 248, kAssignLabel = 263;
constexpr int kScrollSpeed = 233;

class FaldimerTest : public PanelTest {};

// z counts from 0, so 1 is zoom 2. The position knob pairs two parameters, UIhorzPos and horzPos,
// both at the zoom's own index.
BenchKnob horizontalUpper(long z) { return {PARAM_zoomMgr_UIhorzPos, z, PARAM_zoomMgr_horzPos, z}; }
// Unlike the position, the scale has the same parameter in both halves.
BenchKnob horizontalLower(long z) { return {PARAM_zoomMgr_horzScale, z, PARAM_zoomMgr_horzScale, z}; }

}  // namespace

TEST_F(FaldimerTest, PersistentLong1PicksTheZoomInAreaOrTheScrollTabWithZoomOne)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    const BenchPage zoom(panel, kAssignLabel), scroll(panel, kScrollSpeed);
    // Both pages must exist from the start, although one of them is hidden, since the loop below
    // reads from both.
    ASSERT_TRUE(zoom.page && scroll.page);
    EXPECT_EQ(panel.number("PersistentLong1"), 0);
    // area counts from 0; tab is 0 for the zoom page and 1 for Scroll.
    struct Case {
        long p;
        long area, tab;
    };
    // Values up to 3 are a zoom's index; 4 and 9 open Scroll with Area back at 0. The order
    // alternates the two tabs, so a value that failed to switch would leave the previous tab
    // showing and be caught.
    for (const Case& c : {Case{2, 2, 0}, Case{4, 0, 1}, Case{1, 1, 0}, Case{9, 0, 1}, Case{3, 3, 0}}) {
        SCOPED_TRACE(c.p);
        panel.putLong("PersistentLong1", c.p);
        pumpMessages();
        EXPECT_EQ(zoom.itemLong(kArea, "CurrentIndexValue"), c.area);
        EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), c.tab);
        EXPECT_EQ(zoom.shown(), c.tab == 0);
        EXPECT_EQ(scroll.shown(), c.tab == 1);
        EXPECT_EQ(zoom.itemLong(kDisplay, "SetParamIndex"), c.area);
        EXPECT_EQ(zoom.itemLong(kZoomSource, "SetParamIndex"), c.area);
        // With 4 the expected area is 0, so the upper knob must be on zoom index 0 even while
        // Scroll is showing.
        EXPECT_EQ(upperKnob(), horizontalUpper(c.area));
        EXPECT_EQ(lowerKnob(), horizontalLower(c.area));
        // Tab changes leave PersistentLong1 as the host wrote it.
        EXPECT_EQ(panel.number("PersistentLong1"), c.p);
    }
    // Horizontal: no Channel list.
    EXPECT_FALSE(zoom.itemShown(kChannel));
    panel.closeAsHost();
}

TEST_F(FaldimerTest, VerticalKnobsTakeTheChannelsElementInTheZoomsBlock)
{
    // The third entry of the Channel list (channel 3).
    zoomInstrument(kLargeModel, 2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    const BenchPage zoom(panel, kAssignLabel);
    panel.putLong("PersistentLong1", 1);
    panel.putLong("PersistentLong2", 1);
    pumpMessages();
    EXPECT_EQ(fake().longValue("zoomMgr_selectedAxis", -1), ENUM_ZOOMvertical);
    // The property reads 0 again although the vertical axis was taken, whereas PersistentLong1
    // keeps what the host wrote.
    EXPECT_EQ(panel.number("PersistentLong2"), 0);
    EXPECT_TRUE(zoom.itemShown(kChannel));
    // 14 is 1 * 12 + 2: zoom index 1, twelve elements to a zoom, channel entry 2.
    EXPECT_EQ(upperKnob(), (BenchKnob{PARAM_zoomMgr_vertPos, 14, PARAM_zoomMgr_vertPos, 14}));
    EXPECT_EQ(lowerKnob(), (BenchKnob{PARAM_zoomMgr_vertScale, 14, PARAM_zoomMgr_vertScale, 14}));
    // A new channel moves the knobs within the zoom's twelve.
    selectWaveformElsewhere(8);
    // 1 * 12 + 8: the zoom index stays 1 while the channel entry becomes 8.
    EXPECT_EQ(upperKnob().setIndex, 20);
    // Back to horizontal: the Channel list goes, the knobs return to zoom 2.
    panel.putLong("PersistentLong2", 0);
    pumpMessages();
    EXPECT_FALSE(zoom.itemShown(kChannel));
    EXPECT_EQ(upperKnob(), horizontalUpper(1));
    panel.closeAsHost();
}

TEST_F(FaldimerTest, AreaFollowsTheActivatedZoomAnyOtherValueBeingZoomOne)
{
    zoomInstrument(kLargeModel, 0, 2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const BenchPage zoom(panel, kAssignLabel);
    // The page reads the activated zoom when it is made, but PersistentLong1 (0) comes after.
    EXPECT_EQ(zoom.itemLong(kArea, "CurrentIndexValue"), 0);
    struct Case {
        long value, area;
    };
    // ENUM_ON names no zoom and comes right after ENUM_ZOOM2, when Area is 1, so the return to 0
    // shows that it was handled and not ignored.
    for (const Case& c : {Case{ENUM_ZOOM4, 3}, Case{ENUM_ZOOM1, 0}, Case{ENUM_ZOOM2, 1}, Case{ENUM_ON, 0}}) {
        SCOPED_TRACE(c.value);
        benchChange("zoomMgr_lastActivatedZoom", c.value);
        EXPECT_EQ(zoom.itemLong(kArea, "CurrentIndexValue"), c.area);
        EXPECT_EQ(zoom.itemLong(kDisplay, "SetParamIndex"), c.area);
        EXPECT_EQ(upperKnob(), horizontalUpper(c.area));
    }
    panel.closeAsHost();
}

TEST_F(FaldimerTest, SetupStoresTheZoomOrFourBeforeLinkingAndEveryShowingSwitchesZoomingOn)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // Drops what creating the panel wrote, so that the count below holds just the writes caused by
    // the notifications.
    fake().clearJournal();
    for (int i = 0; i < 2; ++i) panel.callLong("WindowStatusNotify", 5);
    panel.callLong("WindowStatusNotify", 4);
    pumpMessages();
    // Two entries for three calls: each 5 wrote ENUM_ON at index -1, the second although zooming
    // was already on, and 4 added nothing.
    EXPECT_EQ(writes(PARAM_zoomMgr_state), (std::vector<std::string>(2, std::string("-1 ") + std::to_string(ENUM_ON))));
    EXPECT_EQ(fake().longValue("zoomMgr_state", -1), ENUM_ON);

    panel.putLong("PersistentLong1", 4);
    pumpMessages();
    // The Scroll tab is open here, and Setup leaves 4 in the property.
    pressItem(panel, kSetup);
    EXPECT_EQ(panel.number("PersistentLong1"), 4);
    panel.putLong("PersistentLong1", 0);
    const BenchPage zoom(panel, kAssignLabel);
    // The host last wrote 0, but this moves Area to 3. Reading 3 after the press therefore shows
    // that Setup stored the current zoom.
    benchChange("zoomMgr_lastActivatedZoom", ENUM_ZOOM4);
    pressItem(panel, kSetup);
    EXPECT_EQ(panel.number("PersistentLong1"), 3);
    pressItem(panel, kClose);
    // The comparison covers order and number: one link for each Setup press, then the close.
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseAndLink BRANNOCK.BrannockCtrl 2",
                                                     "CloseAndLink BRANNOCK.BrannockCtrl 2", "CloseControl"}));
    panel.closeAsHost();
}

TEST_F(FaldimerTest, OnlyTheChannelListTakesTheHostValuesAndTheMembers)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // Names go with their dispatch ids; the second list, empty here, is for members that must be
    // absent.
    expectMembers(panel,
                  {{"OnWebPage", 1},
                   {"Hostname", 2},
                   {"AutoConnection", 3},
                   {"PersistentLong1", 4},
                   {"PersistentLong2", 5},
                   {"GetGeneralHelpID", 6},
                   {"WindowStatusNotify", 7},
                   {"SuppressDisplayCtrlsActivation", 8}},
                  {});
    EXPECT_EQ(panel.helpId(), 393301);
    const BenchPage zoom(panel, kAssignLabel);
    // Close and Setup stay whatever the flag.
    panel.putFlag("OnWebPage", true);
    EXPECT_TRUE(panel.itemShown(kClose));
    EXPECT_TRUE(panel.itemShown(kSetup));
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    EXPECT_EQ(zoom.itemText(kChannel, "HostName"), name);
    // These two stay without a host name even while the Channel list has one.
    EXPECT_EQ(zoom.itemText(kDisplay, "HostName"), "");
    EXPECT_EQ(zoom.itemText(kZoomType, "HostName"), "");
    panel.putText("Hostname", "");
    // An empty name is passed on as well and clears the list's host.
    EXPECT_EQ(zoom.itemText(kChannel, "HostName"), "");
    panel.closeAsHost();
}
