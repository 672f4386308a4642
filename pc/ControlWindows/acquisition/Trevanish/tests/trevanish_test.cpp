// The segmented-acquisition controls panel on the panel bench, over the fake
// instrument server: the selected source's element on the selected frame (and
// as the reference frame's buddy), at the start and after each change, for a
// four-channel and a two-channel model; the knobs; SetUp, Close, members and
// defaults.
#include "widget_environment.h"

#include <string>
#include <vector>

#include "binding_bench.h"
#include "ostrivel.h"
#include "gdi/surface.h"
#include "panel_bench.h"
#include "user/paint.h"

namespace {

// Registered during static initialization, before main starts the tests; googletest owns the
// object afterwards.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("trevanish"));

const RECT kLowerRight{0, 0, 120, 328};
const char* const kProgId = "TREVANISH.TrevanishCtrl.1";
constexpr int kSelSource = 201, kSelFrame = 202, kRefFrame = 205, kSetUp = 206, kClose = 207, kRefSource = 208;

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// Unlike the reference source, which starts on the first entry, the selected source is the
// caller's choice, so a test can check the element the panel sets when it opens. Call it before
// creating the panel.
void instrument(const char* model, const std::vector<long>& sources, long selected)
{
    // Clears the previous test's values, so it has to stay ahead of the offers.
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, model);
    benchOffer("trevanish_selWfm", sources, selected);
    benchOffer("trevanish_refWfm", sources, sources.front());
}

// Keeps no state of its own; the host and panel are locals of each test.
class TrevanishTest : public ::testing::Test {
protected:
    // Runs after the test's panel is gone and empties the message queue before the next test.
    void TearDown() override { pumpMessages(); }
};

}  // namespace

// Covers the element at opening, the element after a change, and which frame lands on which knob.
TEST_F(TrevanishTest, FourChannelMathOneIsElementFourWithTheSelectedFrameUpperAndTheReferenceLower)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_WFMch2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // The two frame widgets are each other's buddy, so the parameters appear crossed over.
    expectBindings(panel, {{kSelFrame, "SetParamID", "trevanish_selFrame", PARAM_trevanish_selFrame},
                           {kSelFrame, "SetBuddyParamID", "trevanish_refFrame", PARAM_trevanish_refFrame},
                           {kRefFrame, "SetParamID", "trevanish_refFrame", PARAM_trevanish_refFrame},
                           {kRefFrame, "SetBuddyParamID", "trevanish_selFrame", PARAM_trevanish_selFrame},
                           {kSelSource, "SetParamID", "trevanish_selWfm", PARAM_trevanish_selWfm},
                           {kRefSource, "SetParamID", "trevanish_refWfm", PARAM_trevanish_refWfm}});
    // Channel 2 is at position 1, and no change has been sent yet, so this 1 comes from the
    // panel's own start-up.
    EXPECT_EQ(panel.itemLong(kSelFrame, "SetParamIndex"), 1);
    EXPECT_EQ(panel.itemLong(kRefFrame, "SetBuddyParamIndex"), 1);
    benchChange("trevanish_selWfm", ENUM_WFMmath1);
    EXPECT_EQ(panel.itemLong(kSelFrame, "SetParamIndex"), 4);
    EXPECT_EQ(panel.itemLong(kRefFrame, "SetBuddyParamIndex"), 4);
    // The reference frame's own index stays at -1; only its buddy index follows the selected
    // source.
    EXPECT_EQ(panel.itemLong(kRefFrame, "SetParamIndex"), -1);
    // Read after the change, because it is the change that assigns the knobs.
    const BenchKnob upper = upperKnob(), lower = lowerKnob();
    EXPECT_EQ(upper.setId, PARAM_trevanish_selFrame);
    EXPECT_EQ(upper.setIndex, 4);
    EXPECT_EQ(lower.setId, PARAM_trevanish_refFrame);
    // The reference source's change moves nothing.
    benchChange("trevanish_refWfm", ENUM_WFMref3);
    EXPECT_EQ(panel.itemLong(kSelFrame, "SetParamIndex"), 4);
    panel.closeAsHost();
}

// The model is read once a process: one model a test.
TEST_F(TrevanishTest, TwoChannelPositionsAddressTheElementsZeroOneFourFiveEightNine)
{
    // Starts on math 2, at position 3, where position and element differ.
    instrument("Qrs5810", twoChannelSources(), ENUM_WFMmath2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Position 3 gives element 5 on a two-channel model. A panel that set the element before it
    // knew the channel count would miss it.
    EXPECT_EQ(panel.itemLong(kSelFrame, "SetParamIndex"), 5);
    EXPECT_EQ(panel.itemLong(kRefFrame, "SetBuddyParamIndex"), 5);
    // Indexed by list position: channels at 0 and 1, then 4 and 5, then 8 and 9.
    const long elements[] = {0, 1, 4, 5, 8, 9};
    // The list stands at position 3 when the loop begins, so the first step to position 0 is
    // already a change.
    for (size_t p = 0; p < twoChannelSources().size(); ++p) {
        SCOPED_TRACE(p);
        benchChange("trevanish_selWfm", twoChannelSources()[p]);
        EXPECT_EQ(panel.itemLong(kSelFrame, "SetParamIndex"), elements[p]);
        EXPECT_EQ(panel.itemLong(kRefFrame, "SetBuddyParamIndex"), elements[p]);
        // Each change assigns the knobs again, so the upper knob must carry the new element every
        // time and not only after the first.
        EXPECT_EQ(upperKnob().setIndex, elements[p]);
    }
    panel.closeAsHost();
}

// The defaults are read before the panel is opened; the button presses come after.
TEST_F(TrevanishTest, SetUpLinksToTheSetUpPanelCloseOnlyClosesAndTheDefaults)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_WFMch1);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::pair<const char*, DISPID> members[] = {{"AutoConnection", 1},
                                                      {"Hostname", 2},
                                                      {"OnWebPage", 3},
                                                      {"GetGeneralHelpID", 4},
                                                      {"SuppressDisplayCtrlsActivation", 5}};
    for (const auto& [name, id] : members) EXPECT_EQ(panel.member(name), id) << name;
    EXPECT_FALSE(panel.has("WindowStatusNotify"));
    // PersistentLong1 is a member of the set-up panel only.
    EXPECT_FALSE(panel.has("PersistentLong1"));
    EXPECT_EQ(panel.text("Text"), "CTrevanishCtrl");
    EXPECT_EQ(panel.helpId(), 393406);
    EXPECT_TRUE(panel.flag("AutoConnection"));
    EXPECT_FALSE(panel.flag("OnWebPage"));
    EXPECT_TRUE(panel.itemShown(kClose));
    // Switched on and then off again, so both directions reach the frame widgets.
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    for (int id : {kSelFrame, kRefFrame}) EXPECT_TRUE(panel.itemFlag(id, "OnWebPage")) << id;
    panel.putFlag("OnWebPage", false);
    for (int id : {kSelFrame, kRefFrame}) EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;
    panel.openAsHost();
    pumpMessages();
    pressItem(panel, kSetUp);
    pressItem(panel, kClose);
    // Comparing the whole list shows that SetUp only links, without a CloseControl of its own, and
    // that Close only closes.
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseAndLink RUSKAVEL.RuskavelCtrl.1 99", "CloseControl"}));
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    // All four parameter widgets take the name, the two source lists included.
    for (int id : {kSelFrame, kRefFrame, kSelSource, kRefSource}) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    panel.closeAsHost();
}

TEST_F(TrevanishTest, SuppressedActivationKeepsBothFrameDisplaysOffTheKnobs)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_WFMch1);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Only the two frame displays can take the knobs on this panel, so the source lists are not in
    // the list.
    expectSuppressedActivation(panel, {kSelFrame, kRefFrame});
    panel.closeAsHost();
}

// Looks for the lines by pixel, taking the expected places from the markers' rectangles.
TEST_F(TrevanishTest, TwoSeparatorLinesAlongTheTopsOfTheirHiddenMarkers)
{
    instrument("Bvq5110", fourChannelSources(), ENUM_WFMch1);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    ::UpdateWindow(panel.dialog());
    // Taken after the forced paint above, so that the lines are already drawn.
    auto cap = win32::captureWindow(panel.dialog());
    ASSERT_TRUE(cap);
    // The colour in the surface's pixel form, the same form the capture returns.
    const std::uint32_t line = win32::gdi::toPixel(RGB(125, 162, 197));
    for (int marker : {220, 219}) {
        SCOPED_TRACE(marker);
        // The markers only give the position; if shown, they could cover the line.
        EXPECT_FALSE(panel.itemShown(marker));
        const RECT m = panel.itemRect(marker);
        EXPECT_EQ(cap->at((m.left + m.right) / 2, m.top), line);
        // The left end is probed as well as the middle, so a line that starts too far right fails.
        EXPECT_EQ(cap->at(m.left, m.top), line);
        // One pixel high: not below it.
        EXPECT_NE(cap->at((m.left + m.right) / 2, m.top + 1), line);
    }
    panel.closeAsHost();
}
