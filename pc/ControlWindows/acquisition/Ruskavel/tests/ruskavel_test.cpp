// The segmented-acquisition set-up panel on the panel bench, over the fake
// instrument server: the multiple-frames rule with its connector's pixels, the
// selected source's element on the frame widgets (four- and two-channel), the
// three links and the Setup's PersistentLong1, the web-page rule of the buttons,
// the host name's way to the widgets, members and defaults.
#include "widget_environment.h"

#include <string>
#include <vector>

#include "binding_bench.h"
#include "gdi/surface.h"
#include "ostrivel.h"
#include "panel_bench.h"
#include "user/paint.h"

namespace {

// The initializer runs during static initialization, so the environment is registered before main
// starts any test, and googletest then owns the object.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("ruskavel"));

const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "RUSKAVEL.RuskavelCtrl.1";
constexpr int kMode = 201, kMultipleFrames = 202, kRecLength = 203, kFrameCount = 204, kSelSource = 205,
              kSelFrame = 206, kRefFrame = 207, kReadouts = 208, kRefSource = 209, kStartFrame = 210,
              kNumFrames = 211, kTracking = 212, kTable = 213, kSelectionControls = 214, kSetup = 215, kClose = 216,
              kSetupLabel = 223, kSelectionLabel = 224;
// Converted once to the surface's own pixel form, because captured pixels are compared as raw
// 32-bit values and not as COLORREFs.
const std::uint32_t kGreen = win32::gdi::toPixel(RGB(85, 255, 24));

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// Fills the fake table for one test and has to run before the panel is created. Both source lists
// start on their first entry, so the panels begin at position 0 and element 0; the caller picks
// the starting multiple-frames value.
void instrument(const char* model, const std::vector<long>& sources, long multiple)
{
    // Reset comes first: it clears what an earlier test left, and it would also wipe anything set
    // before it, so a test adds its own exceptions after this function.
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, model);
    benchOffer("trevanish_selWfm", sources, sources.front());
    benchOffer("trevanish_refWfm", sources, sources.front());
    benchOffer("trevanish_multipleFrames", {ENUM_OFF, ENUM_TrevanishOverlay}, multiple);
    benchOffer("acqMgr_trevanishMode", {ENUM_OFF, ENUM_ON}, ENUM_ON);
    benchOffer("trevanish_track", {ENUM_TREVANISHlive, ENUM_TREVANISHall}, ENUM_TREVANISHlive);
    benchOffer("trevanish_readouts", {ENUM_OFF, ENUM_ON}, ENUM_OFF);
}

// The element of each frame widget: selected frame, the reference's buddy,
// Start Frame and # of Frames with their buddies.
std::vector<long> frameElements(BenchPanel& p)
{
    // The six values keep a fixed order, so a test can compare them with one repeated number:
    // after a move to element 4 the result is 4 six times.
    return {p.itemLong(kSelFrame, "SetParamIndex"),   p.itemLong(kRefFrame, "SetBuddyParamIndex"),
            p.itemLong(kStartFrame, "SetParamIndex"), p.itemLong(kStartFrame, "SetBuddyParamIndex"),
            p.itemLong(kNumFrames, "SetParamIndex"),  p.itemLong(kNumFrames, "SetBuddyParamIndex")};
}

// The connector's probes from the toggle's rectangle: the run out of its
// middle, the bend's top and bottom, the ends at the toggle's top and bottom.
struct Connector {
    // True only when all five probes are green and the pixel beside the vertical run is not.
    bool drawn;
    // Runs from 0 to 5, or is -1 when the capture failed, so a failed capture cannot pass for a
    // connector that is absent (0).
    int probes;
};
// Forces the pending paint first, since the capture would otherwise show the dialog as it was
// before the last change.
Connector connector(BenchPanel& p)
{
    ::UpdateWindow(p.dialog());
    auto cap = win32::captureWindow(p.dialog());
    if (!cap) return {false, -1};
    const RECT t = p.itemRect(kMultipleFrames);
    // With a toggle from y 100 to 140 the middle is 120, and the probes lie at y 120, 110, 130,
    // 100 and 140: one on the run out, two on the bend, two on the ends.
    const int m = (t.top + t.bottom) / 2;
    const POINT probes[] = {{t.right + 7, m},       {t.right + 15, (t.top + m) / 2}, {t.right + 15, (m + t.bottom) / 2},
                            {t.right + 25, t.top}, {t.right + 25, t.bottom}};
    int green = 0;
    // A probe outside the capture is skipped and so counts as not green, which makes a clipped
    // connector fail the count of five.
    for (const POINT& q : probes)
        if (q.x < cap->width && q.y < cap->height && cap->at(q.x, q.y) == kGreen) ++green;
    // One pixel wide: nothing green beside the vertical run.
    const bool beside = cap->at(t.right + 17, (t.top + m) / 2) == kGreen;
    // The count is returned along with the verdict so that a failing test can print how many
    // probes matched.
    return {green == 5 && !beside, green};
}

// The fixture holds no state; each test fills the table and builds its own host and panel.
class RuskavelTest : public ::testing::Test {
protected:
    // The test body's panel is already destroyed here, so messages still queued are handled now
    // and do not run into the next test.
    void TearDown() override { pumpMessages(); }
};

}  // namespace

// Goes from off to overlay and back to off on one open panel, so both the starting state and the
// two live changes are covered.
TEST_F(RuskavelTest, MultipleFramesOffHidesTheRangeAndItsConnectorOverlayShowsBoth)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_OFF);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_FALSE(panel.itemShown(kStartFrame));
    EXPECT_FALSE(panel.itemShown(kNumFrames));
    // Expecting exactly 0 is stricter than expecting no complete connector: a partly erased one
    // would still give a few green probes.
    EXPECT_EQ(connector(panel).probes, 0);
    benchChange("trevanish_multipleFrames", ENUM_TrevanishOverlay);
    EXPECT_TRUE(panel.itemShown(kStartFrame));
    EXPECT_TRUE(panel.itemShown(kNumFrames));
    const Connector drawn = connector(panel);
    EXPECT_TRUE(drawn.drawn) << drawn.probes << " of 5 probes green";
    benchChange("trevanish_multipleFrames", ENUM_OFF);
    EXPECT_FALSE(panel.itemShown(kStartFrame));
    EXPECT_FALSE(panel.itemShown(kNumFrames));
    // The second 0 shows that the pixels drawn for overlay are erased again, not just left out of
    // later paints.
    EXPECT_EQ(connector(panel).probes, 0);
    panel.closeAsHost();
}

// Separates a missing value from a value of off, which look different on the panel.
TEST_F(RuskavelTest, WithoutTheMultipleFramesValueTheRangeStaysShownWithoutAConnector)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_OFF);
    // Comes after the set-up, which resets the table, and before the panel is created. The value
    // offered there is off, which hides the range in the test above, so the shown widgets can only
    // be due to its absence.
    fake().setAbsent("trevanish_multipleFrames");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_TRUE(panel.itemShown(kStartFrame));
    EXPECT_TRUE(panel.itemShown(kNumFrames));
    EXPECT_EQ(connector(panel).probes, 0);
    panel.closeAsHost();
}

// Checks the parameters behind the widgets first, then the elements before and after one change of
// the selected source.
TEST_F(RuskavelTest, FourChannelMathOneMovesEveryFrameWidgetToElementFourAndTakesTheKnobs)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_TrevanishOverlay);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Record length and frame count are each other's buddy, so each must name the other's
    // parameter.
    expectBindings(panel,
                   {{kMode, "SetParamID", "acqMgr_trevanishMode", PARAM_acqMgr_trevanishMode},
                    {kRecLength, "SetParamID", "horzCmdr_mainRecLength", PARAM_horzCmdr_mainRecLength},
                    {kRecLength, "SetBuddyParamID", "trevanish_count", PARAM_trevanish_count},
                    {kFrameCount, "SetParamID", "trevanish_count", PARAM_trevanish_count},
                    {kFrameCount, "SetBuddyParamID", "horzCmdr_mainRecLength", PARAM_horzCmdr_mainRecLength},
                    {kSelSource, "SetParamID", "trevanish_selWfm", PARAM_trevanish_selWfm},
                    {kSelFrame, "SetParamID", "trevanish_selFrame", PARAM_trevanish_selFrame},
                    {kMultipleFrames, "SetParamID", "trevanish_multipleFrames", PARAM_trevanish_multipleFrames},
                    {kTracking, "SetParamID", "trevanish_track", PARAM_trevanish_track},
                    {kStartFrame, "SetParamID", "trevanish_startFrame", PARAM_trevanish_startFrame},
                    {kNumFrames, "SetParamID", "trevanish_numFrames", PARAM_trevanish_numFrames},
                    {kRefSource, "SetParamID", "trevanish_refWfm", PARAM_trevanish_refWfm},
                    {kRefFrame, "SetParamID", "trevanish_refFrame", PARAM_trevanish_refFrame},
                    {kReadouts, "SetParamID", "trevanish_readouts", PARAM_trevanish_readouts}});
    // Until the first change the range's buddies keep 0.
    EXPECT_EQ(frameElements(panel), (std::vector<long>{0, 0, 0, 0, 0, 0}));
    // Math 1 is at position 4 of the four-channel list, and on this model the element is 4 as
    // well.
    benchChange("trevanish_selWfm", ENUM_WFMmath1);
    EXPECT_EQ(frameElements(panel), (std::vector<long>{4, 4, 4, 4, 4, 4}));
    // The same change puts the selected frame on the upper knob with its new element, and the
    // reference frame on the lower.
    EXPECT_EQ(upperKnob().setId, PARAM_trevanish_selFrame);
    EXPECT_EQ(upperKnob().setIndex, 4);
    EXPECT_EQ(lowerKnob().setId, PARAM_trevanish_refFrame);
    // The reference source's change moves no binding.
    benchChange("trevanish_refWfm", ENUM_WFMref2);
    EXPECT_EQ(frameElements(panel), (std::vector<long>{4, 4, 4, 4, 4, 4}));
    // Only the reference frame's buddy index follows the selected source; its own index stays at
    // -1 throughout.
    EXPECT_EQ(panel.itemLong(kRefFrame, "SetParamIndex"), -1);
    panel.closeAsHost();
}

// The model is read once a process: one model a test.
TEST_F(RuskavelTest, TwoChannelPositionsAddressTheElementsZeroOneFourFiveEightNine)
{
    instrument("Qrs5810", twoChannelSources(), ENUM_TrevanishOverlay);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Indexed by list position: position 2 gives element 4 and position 5 gives element 9, so the
    // numbering jumps after each pair.
    const long elements[] = {0, 1, 4, 5, 8, 9};
    // Starts with 2 because the list already stands at position 0. Each step is thus a real
    // change, and the expected elements run 4, 0, 5, 1, 8, 9.
    for (size_t p : {2u, 0u, 3u, 1u, 4u, 5u}) {
        SCOPED_TRACE(p);
        benchChange("trevanish_selWfm", twoChannelSources()[p]);
        // Parentheses make a vector of six equal values; braces would make one of two values, 6
        // and the element.
        EXPECT_EQ(frameElements(panel), std::vector<long>(6, elements[p]));
    }
    panel.closeAsHost();
}

TEST_F(RuskavelTest, SetupSetsPersistentLongOneThenLinksWithTwoTheOtherLinksWithNinetyNine)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_OFF);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Read before the press, so the 1 below can only come from Setup.
    EXPECT_EQ(panel.number("PersistentLong1"), 0);
    pressItem(panel, kSetup);
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    pressItem(panel, kSelectionControls);
    // The Table button is hidden; its press still links.
    EXPECT_FALSE(panel.itemShown(kTable));
    pressItem(panel, kTable);
    pressItem(panel, kClose);
    // The whole list is compared, in the order of the presses: the three links, then Close. A link
    // that also fired CloseControl would add an entry and fail here.
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseAndLink Ulmecker.Horizontal 2",
                                                     "CloseAndLink TREVANISH.TrevanishCtrl.1 99",
                                                     "CloseAndLink PRADWICK.PradwickCtrl.1 99", "CloseControl"}));
    panel.closeAsHost();
}

// The panel is never opened as host here, so the defaults are read as creation leaves them.
TEST_F(RuskavelTest, OnTheWebPageSelectionControlsItsLabelAndCloseHideSetupStays)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_OFF);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::pair<const char*, DISPID> members[] = {{"AutoConnection", 1},   {"Hostname", 2},
                                                      {"OnWebPage", 3},        {"PersistentLong1", 4},
                                                      {"GetGeneralHelpID", 5}, {"SuppressDisplayCtrlsActivation", 6}};
    // The numbers matter as well as the names, since a client bound early calls a member by its
    // number alone.
    for (const auto& [name, id] : members) EXPECT_EQ(panel.member(name), id) << name;
    EXPECT_FALSE(panel.has("WindowStatusNotify"));
    EXPECT_EQ(panel.text("Text"), "CRuskavelCtrl");
    EXPECT_EQ(panel.helpId(), 393405);
    // Not connected and on a web page is this control's default pair, the reverse of the Trevanish
    // panel's.
    EXPECT_FALSE(panel.flag("AutoConnection"));
    EXPECT_TRUE(panel.flag("OnWebPage"));
    RECT d;
    ::GetClientRect(panel.dialog(), &d);
    // The dialog has to fill the whole strip it was given.
    EXPECT_EQ(d.right, 640);
    EXPECT_EQ(d.bottom, 241);
    // Begins with the default and then crosses both ways, so the last round shows that items
    // brought back can be hidden again.
    for (bool web : {true, false, true}) {
        SCOPED_TRACE(web);
        panel.putFlag("OnWebPage", web);
        for (int id : {kSelectionControls, kSelectionLabel, kClose}) EXPECT_EQ(panel.itemShown(id), !web) << id;
        for (int id : {kSetup, kSetupLabel}) EXPECT_TRUE(panel.itemShown(id)) << id;
        // (The drop-downs answer true whatever they are told: their own rule.)
        for (int id : {kMode, kSelFrame, kRefFrame, kFrameCount, kRecLength, kTracking, kReadouts})
            EXPECT_EQ(panel.itemFlag(id, "OnWebPage"), web) << id;
        // The range and the multiple-frames toggle keep their own setting.
        for (int id : {kStartFrame, kNumFrames, kMultipleFrames}) EXPECT_TRUE(panel.itemFlag(id, "OnWebPage")) << id;
    }
    panel.closeAsHost();
}

// Three steps on one panel: a real name, then an empty one, then automatic connection.
TEST_F(RuskavelTest, TheHostNameReachesEveryWidgetButTheMultipleFramesToggleAndNeverEmpty)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_OFF);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::string name = benchLocalName();
    // Every widget that takes the name; the multiple-frames toggle is left out and is checked
    // apart.
    const int widgets[] = {kMode,     kSelFrame,  kRefFrame,  kFrameCount, kRecLength, kTracking,
                           kReadouts, kSelSource, kRefSource, kStartFrame, kNumFrames};
    panel.putText("Hostname", name.c_str());
    for (int id : widgets) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    EXPECT_EQ(panel.itemText(kMultipleFrames, "HostName"), "");
    // The empty name must leave the earlier one in place on each widget.
    panel.putText("Hostname", "");
    for (int id : widgets) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    // Turning automatic connection on does clear the widgets' names, unlike the empty name above.
    panel.putFlag("AutoConnection", true);
    for (int id : widgets) EXPECT_EQ(panel.itemText(id, "HostName"), "") << id;
    panel.closeAsHost();
}

TEST_F(RuskavelTest, SuppressedActivationKeepsEveryDisplayOffTheKnobs)
{
    // Overlay keeps Start Frame and # of Frames shown, as the first test proves, so all six
    // displays are on the panel for the check.
    instrument("Bvq5110", fourChannelSources(), ENUM_TrevanishOverlay);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    expectSuppressedActivation(panel, {kSelFrame, kRefFrame, kFrameCount, kRecLength, kStartFrame, kNumFrames});
    panel.closeAsHost();
}
