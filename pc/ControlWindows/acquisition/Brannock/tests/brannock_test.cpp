// The multi-zoom set-up panel on the panel bench, over the fake instrument
// server: the zoom page re-addressed to the zoom on show (vertical elements
// 12 z + w), the knobs, the tab following the activated zoom, Reset's writes
// and where it stops, the web-page form of the two pages and the members.
#include "zoom_bench.h"

#include "binding_bench.h"
#include "gdi/surface.h"
#include "user/paint.h"

namespace {

using namespace zbench;

// Registered during static initialisation, so the environment is in place before any test runs.
// The test framework takes ownership of the pointer: nothing here may delete it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("brannock"));

const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "BRANNOCK.BrannockCtrl";
constexpr int kTab = 223;
constexpr int kDisplay = 226, kZoomSource = 248, kHorzPosition = 211, kHorzFactor = 213, kVertPosition = 212,
              kVertFactor = 214, kSource = 224, kReset = 221, kZoom = 227, kControls = 220, kClose = 219,
              kTitle = 243, kLockState = 249;

class BrannockTest : public PanelTest {};

// The zoom page's addressing: Display, Zoom Source, the horizontal pair's six
// members, the vertical pair's set and set-buddy elements.
std::vector<long> addressing(const BenchPage& z)
{
    // The order is a contract with wanted(): the eight elements that carry the zoom index come
    // first, then the four of the vertical pair. A new element has to go into the matching group,
    // with the count in wanted() changed to suit.
    return {z.itemLong(kDisplay, "SetParamIndex"),
            z.itemLong(kZoomSource, "SetParamIndex"),
            z.itemLong(kHorzPosition, "SetParamIndex"),
            z.itemLong(kHorzPosition, "GetParamIndex"),
            z.itemLong(kHorzPosition, "SetBuddyParamIndex"),
            z.itemLong(kHorzFactor, "SetParamIndex"),
            z.itemLong(kHorzFactor, "SetBuddyParamIndex"),
            z.itemLong(kHorzFactor, "GetBuddyParamIndex"),
            z.itemLong(kVertPosition, "SetParamIndex"),
            z.itemLong(kVertPosition, "SetBuddyParamIndex"),
            z.itemLong(kVertFactor, "SetParamIndex"),
            z.itemLong(kVertFactor, "SetBuddyParamIndex")};
}
// The vector addressing() has to equal: wanted(1, 16) is eight times 1 followed by four times 16.
std::vector<long> wanted(long zoom, long vertical)
{
    // The parentheses matter: they make eight copies of zoom, where braces would make a
    // two-element vector of 8 and zoom.
    std::vector<long> v(8, zoom);
    v.insert(v.end(), 4, vertical);
    return v;
}

}  // namespace

TEST_F(BrannockTest, EachZoomTabReaddressesTheSharedPageAndPutsItsHorizontalPairOnTheKnobs)
{
    // The source drop-down on its fifth entry (math 1).
    zoomInstrument(kLargeModel, 4);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Each page is found through an item that sits on it, the title for the zoom page and the lock
    // state for the lock-and-scroll page. The two objects stay valid through the tab changes,
    // since one zoom page serves all four zooms and is only shown or hidden.
    const BenchPage zoom(panel, kTitle), lock(panel, kLockState);
    ASSERT_TRUE(zoom.page && lock.page);
    // The default 1: "Zoom 2".
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 1);
    EXPECT_EQ(zoom.staticText(kTitle), "Zoom 2");
    // The source's entry 4 in zoom 1 (counted from 0) gives 12 * 1 + 4 = 16.
    EXPECT_EQ(addressing(zoom), wanted(1, 16));
    // The source entry stays at 4 throughout, so the vertical element steps by a whole zoom: 4,
    // 16, 28, 40.
    for (long z = 0; z < 4; ++z) {
        SCOPED_TRACE(z);
        panel.putLong("PersistentLong1", z);
        pumpMessages();
        EXPECT_TRUE(zoom.shown());
        EXPECT_FALSE(lock.shown());
        EXPECT_EQ(zoom.staticText(kTitle), "Zoom " + std::to_string(z + 1));
        EXPECT_EQ(addressing(zoom), wanted(z, 12 * z + 4));
        // The whole knob is compared, both parameters and both indexes: an index left over from
        // the zoom shown before would fail here even with the right parameters.
        EXPECT_EQ(upperKnob(), (BenchKnob{PARAM_zoomMgr_UIhorzPos, z, PARAM_zoomMgr_horzPos, z}));
        EXPECT_EQ(lowerKnob().setId, PARAM_zoomMgr_horzScale);
        EXPECT_EQ(lowerKnob().setIndex, z);
    }
    // Zoom 3 on the fifth entry is element 28; a new waveform moves only the
    // vertical pair, without the knobs.
    panel.putLong("PersistentLong1", 2);
    pumpMessages();
    EXPECT_EQ(zoom.itemLong(kVertPosition, "SetParamIndex"), 28);
    // Emptied after the page change, which itself puts the pair on the knobs, so that the count
    // below covers the waveform change alone.
    fake().clearJournal();
    selectWaveformElsewhere(9);
    // 12 * 2 + 9 = 33 for the vertical pair, while the eight horizontal members stay on zoom index
    // 2.
    EXPECT_EQ(addressing(zoom), wanted(2, 33));
    EXPECT_EQ(knobCallCount(), 0);
    // The lock-and-scroll page leaves the zoom page as it was, and is mirrored.
    panel.putLong("PersistentLong1", 4);
    pumpMessages();
    EXPECT_TRUE(lock.shown());
    EXPECT_FALSE(zoom.shown());
    EXPECT_EQ(addressing(zoom), wanted(2, 33));
    selectWaveformElsewhere(1);
    // Following the waveform would have given 12 * 2 + 1 = 25. The hidden page keeps 33 and takes
    // the new waveform only when a zoom is shown again.
    EXPECT_EQ(zoom.itemLong(kVertPosition, "SetParamIndex"), 33);
    // A value outside the tabs is ignored by the strip.
    panel.putLong("PersistentLong1", 7);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 4);
    EXPECT_TRUE(lock.shown());
    // A user's pick on the strip is mirrored in PersistentLong1.
    panel.putItemLong(kTab, "CurrentTab", 0);
    pumpMessages();
    EXPECT_EQ(panel.number("PersistentLong1"), 0);
    // The waveform chosen while the page was hidden is picked up now: 12 * 0 + 1 = 1.
    EXPECT_EQ(addressing(zoom), wanted(0, 1));
    panel.closeAsHost();
}

TEST_F(BrannockTest, TheTabFollowsTheActivatedZoomAndNothingElse)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    // Starts on the lock-and-scroll page, so that the activated zoom has to bring back the zoom
    // page as well as move the tab.
    panel.putLong("PersistentLong1", 4);
    pumpMessages();
    const BenchPage zoom(panel, kTitle);
    // The enumerator is translated to a tab counted from 0: ENUM_ZOOM4 selects tab 3, titled "Zoom
    // 4", and PersistentLong1 follows with the same 3.
    benchChange("zoomMgr_lastActivatedZoom", ENUM_ZOOM4);
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 3);
    EXPECT_TRUE(zoom.shown());
    EXPECT_EQ(zoom.staticText(kTitle), "Zoom 4");
    EXPECT_EQ(panel.number("PersistentLong1"), 3);
    benchChange("zoomMgr_lastActivatedZoom", ENUM_ZOOM2);
    EXPECT_EQ(zoom.staticText(kTitle), "Zoom 2");
    // Another enumerator, or another parameter's notice, leaves the page.
    benchChange("zoomMgr_lastActivatedZoom", ENUM_ON);
    benchChange("zoomMgr_state", ENUM_ON);
    // Still the tab that ENUM_ZOOM2 selected. The two notices before it cover both conditions: the
    // right parameter with a value that is no zoom, and a different parameter altogether.
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 1);
    panel.closeAsHost();
}

TEST_F(BrannockTest, ResetOnZoomTwoWritesItsPositionFactorAndTwelveVerticalPairsOnly)
{
    zoomInstrument(kLargeModel, 0);
    // Four zooms of twelve elements make 48. The seeds 2 and 5 differ from the 0 and 1 that Reset
    // writes, so a touched element can be told from an untouched one.
    for (long i = 0; i < 48; ++i) {
        fake().setReal("zoomMgr_vertPos", i, 2.0);
        fake().setReal("zoomMgr_vertScale", i, 5.0);
    }
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    const BenchPage zoom(panel, kTitle);
    // The position is kept as the text writes() returns, element first and then value: "1 30" is
    // 30 written to element 1. It is spelled out because it differs from zoom to zoom.
    struct Case {
        long zoom;
        const char* position;
    };
    for (const Case& c : {Case{1, "1 30"}, Case{3, "3 90"}}) {
        SCOPED_TRACE(c.zoom);
        panel.putLong("PersistentLong1", c.zoom);
        pumpMessages();
        // Cleared after the tab has changed and its messages are handled, so that only what the
        // button writes is compared.
        fake().clearJournal();
        zoom.press(kReset);
        EXPECT_EQ(writes(PARAM_zoomMgr_UIhorzPos), (std::vector<std::string>{c.position}));
        EXPECT_EQ(writes(PARAM_zoomMgr_horzScale), (std::vector<std::string>{std::to_string(c.zoom) + " 5"}));
        std::vector<std::string> pos, scale;
        // For zoom index 1 this runs over elements 12 to 23, for index 3 over 36 to 47. Comparing
        // whole vectors checks the ascending order and the absence of further writes as well as
        // the values; how positions and factors interleave is left to the refused-write test.
        for (long i = 12 * c.zoom; i < 12 * c.zoom + 12; ++i) {
            pos.push_back(std::to_string(i) + " 0");
            scale.push_back(std::to_string(i) + " 1");
        }
        EXPECT_EQ(writes(PARAM_zoomMgr_vertPos), pos);
        EXPECT_EQ(writes(PARAM_zoomMgr_vertScale), scale);
    }
    // The other zooms keep their values.
    EXPECT_DOUBLE_EQ(real("zoomMgr_vertPos", 11), 2.0);
    EXPECT_DOUBLE_EQ(real("zoomMgr_vertScale", 24), 5.0);
    EXPECT_DOUBLE_EQ(real("zoomMgr_vertScale", 23), 1.0);
    EXPECT_EQ(fake().longValue("zoomMgr_horzScale", 0), 1);
    EXPECT_EQ(fake().longValue("zoomMgr_horzScale", 1), 5);
    // On the lock-and-scroll page there is no zoom to reset: nothing is written.
    panel.putLong("PersistentLong1", 4);
    pumpMessages();
    fake().clearJournal();
    // The button is pressed on the hidden zoom page, whose items still carry the addressing of the
    // last zoom. Reset has to go by the current tab, or it would write to zoom index 3 again.
    zoom.press(kReset);
    EXPECT_TRUE(writes(PARAM_zoomMgr_UIhorzPos).empty());
    EXPECT_TRUE(writes(PARAM_zoomMgr_vertPos).empty());
    panel.closeAsHost();
}

// A refused write stops Reset where it is, said on the log, without a crash.
TEST_F(BrannockTest, ResetStopsAtTheFirstRefusedWriteAndSaysWhere)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putLong("PersistentLong1", 0);
    pumpMessages();
    const BenchPage zoom(panel, kTitle);
    fake().clearJournal();
    // The hook below captures this counter by reference, so the hook must be taken out before the
    // test returns.
    int calls = 0;
    // The fourth write (zoom 1's first vertical factor) is refused.
    fake().whileCalling("SetISDBParamValue", [&calls] {
        // The failure is armed from within the fourth call and meets that same call. The order it
        // relies on is horizontal position, horizontal factor, then position and factor of
        // vertical element 0.
        if (++calls == 4) fakeisdb::Table::instance().failOn("SetISDBParamValue", E_FAIL, 1);
    });
    ::testing::internal::CaptureStderr();
    zoom.press(kReset);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Removed before the panel closes, so that no later write runs the hook or reaches the counter
    // after its scope ends.
    fake().whileCalling("SetISDBParamValue", {});
    EXPECT_EQ(writes(PARAM_zoomMgr_UIhorzPos), (std::vector<std::string>{"0 50"}));
    EXPECT_EQ(writes(PARAM_zoomMgr_horzScale), (std::vector<std::string>{"0 5"}));
    EXPECT_EQ(writes(PARAM_zoomMgr_vertPos), (std::vector<std::string>{"0 0"}));
    // The refused write is in the journal too, as an attempt. A Reset that carried on would add
    // element 1 to this list and to the positions above.
    EXPECT_EQ(writes(PARAM_zoomMgr_vertScale), (std::vector<std::string>{"0 1"}));
    // The message counts zooms from 1, as the title does, but elements from 0 as the parameters
    // do.
    EXPECT_NE(log.find("Brannock: Reset of zoom 1 stopped at zoomMgr_vertScale element 0: the write was refused"),
              std::string::npos)
        << log;
    EXPECT_TRUE(::IsWindow(panel.hwnd()));
    panel.closeAsHost();
}

TEST_F(BrannockTest, TheZoomPageHidesCloseAndControlsOnAWebPageAndBothLinkToTheLowerRightPanel)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // The numbers are dispatch ids. A host bound early calls by number and not by name, so an id
    // that moves breaks it even when the name is kept.
    expectMembers(panel,
                  {{"OnWebPage", 1},
                   {"Hostname", 2},
                   {"AutoConnection", 3},
                   {"PersistentLong1", 4},
                   {"GetGeneralHelpID", 5},
                   {"WindowStatusNotify", 6},
                   {"SuppressDisplayCtrlsActivation", 7}},
                  {"PersistentLong2"});
    EXPECT_EQ(panel.helpId(), 393311);
    const BenchPage zoom(panel, kTitle), lock(panel, kLockState);
    // This panel is never put through openAsHost, so the flag read here is the one it was created
    // with.
    EXPECT_TRUE(panel.flag("OnWebPage"));
    for (int id : {kClose, kControls}) EXPECT_FALSE(zoom.itemShown(id)) << id;
    panel.putLong("PersistentLong1", 4);
    pumpMessages();
    // OnWebPage is still TRUE at this point: the lock-and-scroll page shows both buttons
    // regardless, and only the zoom page hides them.
    for (int id : {kClose, kControls}) EXPECT_TRUE(lock.itemShown(id)) << id;
    lock.press(kControls);
    lock.press(kClose);
    panel.putFlag("OnWebPage", false);
    panel.putLong("PersistentLong1", 0);
    pumpMessages();
    for (int id : {kClose, kControls}) EXPECT_TRUE(zoom.itemShown(id)) << id;
    // (The source drop-down always answers TRUE.)
    for (int id : {kHorzPosition, kHorzFactor, kVertPosition, kVertFactor, kZoom})
        EXPECT_FALSE(zoom.itemFlag(id, "OnWebPage")) << id;
    // The lock-and-scroll page keeps its template's flags.
    EXPECT_FALSE(lock.itemFlag(kLockState, "OnWebPage"));
    zoom.press(kControls);
    zoom.press(kClose);
    // Two presses from each page, the lock-and-scroll page's first. Both pages raise the same
    // events in the same form, so the list repeats itself.
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseAndLink FALDIMER.FaldimerCtrl 2", "CloseControl",
                                                     "CloseAndLink FALDIMER.FaldimerCtrl 2", "CloseControl"}));
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    for (int id : {kSource, kHorzPosition, kHorzFactor, kVertPosition, kVertFactor, kZoom})
        EXPECT_EQ(zoom.itemText(id, "HostName"), name) << id;
    // The host name goes to the zoom page's widgets only; this page's widget stays without one.
    EXPECT_EQ(lock.itemText(kLockState, "HostName"), "");
    // An empty name is passed on as well and clears the one the widgets had.
    panel.putText("Hostname", "");
    EXPECT_EQ(zoom.itemText(kZoom, "HostName"), "");
    panel.closeAsHost();
}

TEST_F(BrannockTest, TheZoomPageFramesItsHiddenGroupBox)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    const BenchPage zoom(panel, kTitle);
    ::UpdateWindow(zoom.page);
    // The capture reads what has been painted, so the pending paint has to be carried out by
    // UpdateWindow first.
    auto cap = win32::captureWindow(zoom.page);
    ASSERT_TRUE(cap);
    const std::uint32_t line = win32::gdi::toPixel(RGB(54, 108, 161));
    // The item is hidden and cannot draw the frame itself. It only supplies the rectangle, which a
    // hidden window still reports.
    EXPECT_FALSE(zoom.itemShown(247));
    RECT r;
    ::GetWindowRect(zoom.item(247), &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(zoom.page, &tl);
    ::ScreenToClient(zoom.page, &br);
    // The middle of each edge is sampled, away from the corners where two edges meet.
    const int mx = (tl.x + br.x) / 2, my = (tl.y + br.y) / 2;
    EXPECT_EQ(cap->at(mx, tl.y), line);
    // The right and bottom of a window rectangle lie just outside it, so the last row is br.y - 1
    // and the last column br.x - 1.
    EXPECT_EQ(cap->at(mx, br.y - 1), line);
    EXPECT_EQ(cap->at(tl.x, my), line);
    EXPECT_EQ(cap->at(br.x - 1, my), line);
    // One row further in is no longer the line's colour: the top edge is a single pixel thick.
    EXPECT_NE(cap->at(mx, tl.y + 1), line);
    panel.closeAsHost();
}
