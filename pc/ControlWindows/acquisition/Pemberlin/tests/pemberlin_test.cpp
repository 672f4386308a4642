// The zoom set-up panel on the panel bench, over the fake instrument server:
// the tab's parameter names and the selected waveform's element on Position
// and Factor, the knobs, Reset's writes, Controls, the Lock list on either
// kind of model, members and the web-page form.
#include "zoom_bench.h"

#include <chrono>

#include "binding_bench.h"
#include "gdi/surface.h"
#include "user/paint.h"

namespace {

using namespace zbench;

// Registered during static initialisation, so it is in place before the tests run. The framework
// owns the object and deletes it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("pemberlin"));

const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "PEMBERLIN.PemberlinCtrl";
constexpr int kTab = 223, kPosition = 211, kFactor = 213, kSource = 224, kZoom = 226, kReset = 221, kGraticule = 231,
              kLock = 229, kAxis = 232, kControls = 220, kClose = 219;

class PemberlinTest : public PanelTest {};

// What Position and Factor point at: names[i] and indexes[i] describe the same binding, in the
// slot order that addressed() fills.
struct Addressed {
    std::vector<std::string> names;
    std::vector<long> indexes;
    bool operator==(const Addressed&) const = default;
};

// Slots 0 to 2 are Position's set, get and buddy-set bindings, and slots 3 to 5 are Factor's set,
// buddy-set and buddy-get. The expected lists in the tests must keep this order.
Addressed addressed(BenchPanel& p)
{
    return {{p.itemText(kPosition, "SetParamID"), p.itemText(kPosition, "GetParamID"),
             p.itemText(kPosition, "SetBuddyParamID"), p.itemText(kFactor, "SetParamID"),
             p.itemText(kFactor, "SetBuddyParamID"), p.itemText(kFactor, "GetBuddyParamID")},
            {p.itemLong(kPosition, "SetParamIndex"), p.itemLong(kPosition, "GetParamIndex"),
             p.itemLong(kPosition, "SetBuddyParamIndex"), p.itemLong(kFactor, "SetParamIndex"),
             p.itemLong(kFactor, "SetBuddyParamIndex"), p.itemLong(kFactor, "GetBuddyParamIndex")}};
}

// Lets a failed comparison print the names and elements instead of raw bytes. It has to share
// Addressed's namespace for the test framework to find it.
std::ostream& operator<<(std::ostream& os, const Addressed& a)
{
    for (const auto& n : a.names) os << n << " ";
    for (long i : a.indexes) os << i << " ";
    return os;
}

}  // namespace

TEST_F(PemberlinTest, EachTabBindsItsAxisOnTheSelectedWaveformAndPutsItOnTheKnobs)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // The default 1: the vertical tab, without the Lock list.
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 1);
    EXPECT_FALSE(panel.itemShown(kLock));
    EXPECT_EQ(fake().longValue("zoomMgr_selectedAxis", -1), ENUM_ZOOMvertical);

    struct Case {
        long tab;
        int waveform;
        Addressed wanted;
        // The horizontal parameters have one element a zoom: past the fourth
        // there is nothing for the knobs to take.
        bool knobs;
        BenchKnob upper, lower;
        const char* positionName;
    };
    // Horizontal position is set through zoomMgr_UIhorzPos but read through zoomMgr_horzPos, so
    // slots 0 and 1 differ here, while the vertical list has zoomMgr_vertPos in both.
    const std::vector<std::string> horizontal{"zoomMgr_UIhorzPos", "zoomMgr_horzPos",   "zoomMgr_horzScale",
                                              "zoomMgr_horzScale", "zoomMgr_UIhorzPos", "zoomMgr_horzPos"};
    const std::vector<std::string> vertical{"zoomMgr_vertPos",   "zoomMgr_vertPos", "zoomMgr_vertScale",
                                            "zoomMgr_vertScale", "zoomMgr_vertPos", "zoomMgr_vertPos"};
    // Parentheses, not braces: six entries of 5 and six entries of 2, one for each slot of
    // addressed().
    const std::vector<long> five(6, 5), two(6, 2);
    // The order matters: the checks after the loop start from the last case, with the horizontal
    // tab showing and element 2 addressed.
    const Case cases[] = {
        // Math 2 is element 5 on either tab.
        {0, 5, {horizontal, five}, false, {}, {}, "Horzl_Zm:HSCW:Setup:Lower_Position"},
        {1, 5, {vertical, five}, true, {PARAM_zoomMgr_vertPos, 5, PARAM_zoomMgr_vertPos, 5},
         {PARAM_zoomMgr_vertScale, 5, 0, 0}, "Vert_Zm:HSCW:Setup:Lower_Pos"},
        {0, 2, {horizontal, two}, true, {PARAM_zoomMgr_UIhorzPos, 2, PARAM_zoomMgr_horzPos, 2},
         {PARAM_zoomMgr_horzScale, 2, 0, 0}, "Horzl_Zm:HSCW:Setup:Lower_Position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " " + std::to_string(c.waveform));
        // Goes through SetPersistentLong1 to the tab strip, whose event then rebinds the pair; the
        // messages are pumped before anything is read.
        panel.putLong("PersistentLong1", c.tab);
        pumpMessages();
        EXPECT_EQ(panel.itemShown(kLock), c.tab == 0);
        EXPECT_EQ(fake().longValue("zoomMgr_selectedAxis", -1), c.tab == 0 ? ENUM_ZOOMhorizontal : ENUM_ZOOMvertical);
        // The selection changes outside the panel, and the panel takes it up once the host passes
        // 5 to WindowStatusNotify.
        selectWaveformElsewhere(c.waveform);
        panel.callLong("WindowStatusNotify", 5);
        pumpMessages();
        EXPECT_EQ(addressed(panel), c.wanted);
        // For element 5 on the horizontal tab only the widgets' bindings are compared, and the
        // knobs are left unchecked.
        if (c.knobs) {
            EXPECT_EQ(upperKnob(), c.upper);
            EXPECT_EQ(lowerKnob(), c.lower);
        }
        EXPECT_EQ(panel.itemText(kPosition, "Name"), c.positionName);
    }
    // A tab change keeps the element until the next source change.
    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    // Only the parameter names move to the vertical axis. The element is still 2 from the last
    // case, because ApplyTab gives no element itself.
    EXPECT_EQ(addressed(panel), (Addressed{vertical, two}));
    EXPECT_EQ(upperKnob(), (BenchKnob{PARAM_zoomMgr_vertPos, 2, PARAM_zoomMgr_vertPos, 2}));
    // Another host value than 5 passes nothing on.
    selectWaveformElsewhere(2);
    panel.callLong("WindowStatusNotify", 4);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kPosition, "SetParamIndex"), 2);
    panel.closeAsHost();
}

TEST_F(PemberlinTest, ResetWritesTheTabsFactorAndPositionOnTheirElementAndNothingElse)
{
    // Starting with waveform 6 selected puts the pair on element 6 without any notification from
    // the host.
    zoomInstrument(kLargeModel, 6);
    // Start values differ from what Reset writes, so the change shows: position goes from 80 to 50
    // and factor from 20 to 1.
    fake().setReal("zoomMgr_UIhorzPos", 2, 80.0);
    fake().setLong("zoomMgr_horzScale", 2, 20);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Math 3 on the vertical tab: element 6.
    fake().setReal("zoomMgr_vertPos", 6, 3.5);
    fake().setReal("zoomMgr_vertScale", 6, 5.0);
    // Cleared after the values are set up, so the journal holds just what the Reset press writes.
    fake().clearJournal();
    pressItem(panel, kReset);
    // A journal entry reads as element, then value: "6 1" is a write of 1 to element 6. Comparing
    // the whole list also rules out a second write.
    EXPECT_EQ(writes(PARAM_zoomMgr_vertScale), (std::vector<std::string>{"6 1"}));
    EXPECT_EQ(writes(PARAM_zoomMgr_vertPos), (std::vector<std::string>{"6 0"}));
    EXPECT_DOUBLE_EQ(real("zoomMgr_vertPos", 6), 0.0);
    EXPECT_DOUBLE_EQ(real("zoomMgr_vertScale", 6), 1.0);
    // The horizontal pair must stay untouched while the vertical tab is showing.
    EXPECT_TRUE(writes(PARAM_zoomMgr_UIhorzPos).empty());
    EXPECT_TRUE(writes(PARAM_zoomMgr_horzScale).empty());

    // The horizontal tab on channel 3: element 2 once the source changes.
    panel.putLong("PersistentLong1", 0);
    selectWaveformElsewhere(2);
    // The tab change alone would leave the pair on element 6; this brings it to element 2.
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    // Cleared again so that the tab and source changes above cannot be mistaken for writes by
    // Reset.
    fake().clearJournal();
    pressItem(panel, kReset);
    EXPECT_EQ(writes(PARAM_zoomMgr_horzScale), (std::vector<std::string>{"2 1"}));
    EXPECT_EQ(writes(PARAM_zoomMgr_UIhorzPos), (std::vector<std::string>{"2 50"}));
    EXPECT_EQ(fake().longValue("zoomMgr_horzScale", 2), 1);
    EXPECT_DOUBLE_EQ(real("zoomMgr_UIhorzPos", 2), 50.0);
    EXPECT_TRUE(writes(PARAM_zoomMgr_vertPos).empty());
    panel.closeAsHost();
}

TEST_F(PemberlinTest, ControlsStoresTheAxisBeforeLinkingAndCloseCloses)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // The host reads PersistentLong1 when the event arrives.
    panel.putLong("PersistentLong1", 0);
    pumpMessages();
    // Moves the axis on the instrument while the tab stays at 0, so the two disagree. Controls
    // must then store the axis, 1, and not the tab.
    fake().setLong("zoomMgr_selectedAxis", -1, ENUM_ZOOMvertical);
    // Tells the widgets about the value just set, so that the axis widget shows it before Controls
    // is pressed.
    fake().notify("zoomMgr_selectedAxis", -1);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kAxis, "EnumIndex"), 1);
    pressItem(panel, kControls);
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    // Storing the axis also moves the strip, so the open panel ends up on the tab it has just
    // stored.
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 1);
    pressItem(panel, kClose);
    // The whole list is compared, so an extra event or a different order fails as well.
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseAndLink Plissard.PlissardCtrl.1 2", "CloseControl"}));
    panel.closeAsHost();
}

TEST_F(PemberlinTest, MembersHelpWebPageFormAndHostNames)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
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
    EXPECT_EQ(panel.text("Text"), "CPemberlinCtrl");
    for (auto [id, text] : {std::pair{kReset, "Reset"}, {kControls, "Controls"}, {kClose, "Close"}})
        EXPECT_EQ(panel.itemText(id, "Text"), text) << id;
    // The panel starts in its web-page form, which is why Close and Controls are hidden until the
    // flag is cleared below.
    EXPECT_TRUE(panel.flag("OnWebPage"));
    EXPECT_FALSE(panel.flag("AutoConnection"));
    for (int id : {kClose, kControls}) EXPECT_FALSE(panel.itemShown(id)) << id;
    panel.putFlag("OnWebPage", false);
    for (int id : {kClose, kControls}) EXPECT_TRUE(panel.itemShown(id)) << id;
    for (int id : {kSource, kPosition, kFactor, kLock, kZoom, kGraticule})
        EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    for (int id : {kSource, kPosition, kFactor, kLock, kZoom, kGraticule})
        EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    // An empty name is handed on too.
    panel.putText("Hostname", "");
    for (int id : {kSource, kPosition, kFactor, kZoom, kGraticule}) EXPECT_EQ(panel.itemText(id, "HostName"), "") << id;
    panel.openAsHost();
    pumpMessages();
    expectSuppressedActivation(panel, {kPosition, kFactor});
    panel.closeAsHost();
}

// The Lock list's parameter is no instrument's: outside the small series it
// stays disabled and unbound, said once a process, and opening waits for nothing.
TEST_F(PemberlinTest, OutsideTheSmallSeriesTheLockListIsDisabledAndUnboundAndSaidOnce)
{
    // The message depends on a static flag in UnbindMissingLock, so this test needs a process in
    // which no earlier panel has already printed it.
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    {
        // The scope destroys the first panel before the second is created, which shows that the
        // flag outlives the panel that set it.
        BenchPanel first(kProgId, host, kStrip);
        ASSERT_TRUE(first.created());
        first.openAsHost();
        pumpMessages();
        EXPECT_EQ(first.itemText(kLock, "SetParamID"), "");
        EXPECT_FALSE(first.itemEnabled(kLock));
        first.putLong("PersistentLong1", 0);
        // Showing and enabling are separate: the horizontal tab shows the Lock list even though it
        // stays disabled.
        EXPECT_TRUE(first.itemShown(kLock));
        EXPECT_EQ(first.itemText(kGraticule, "SetParamID"), "zoomMgr_graticuleSplit");
        first.closeAsHost();
    }
    BenchPanel second(kProgId, host, kStrip);
    ASSERT_TRUE(second.created());
    pumpMessages();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Covers the creation of both panels, so a wait on the missing parameter in either one would
    // show up here.
    EXPECT_LT(seconds, 10.0);
    const std::string line = "Pemberlin: the instrument has no parameter zoomMgr_horzLock; Lock stays disabled";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // Searches on from just past the first hit. If there was none, npos + 1 wraps to 0 and the
    // whole log is searched again, so only the check above fails.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    // The second panel is silent but must still disable its list, as the flag holds back the
    // message and nothing else.
    EXPECT_FALSE(second.itemEnabled(kLock));
    second.closeAsHost();
}

// The model is read once a process: one model a test.
TEST_F(PemberlinTest, TheSmallSeriesShowsTheGraticuleSplitInBothListsAndTheShortNames)
{
    zoomInstrument(kSmallModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Both lists are bound to the same parameter, since InitPanel rebinds Lock for this series and
    // leaves the graticule list alone.
    expectBindings(panel, {{kLock, "SetParamID", "zoomMgr_graticuleSplit", PARAM_zoomMgr_graticuleSplit},
                           {kGraticule, "SetParamID", "zoomMgr_graticuleSplit", PARAM_zoomMgr_graticuleSplit}});
    // The small series never reaches UnbindMissingLock, so nothing disables the list.
    EXPECT_TRUE(panel.itemEnabled(kLock));
    // The vertical names come first because the panel opens on tab 1; the horizontal ones are
    // checked after the switch to 0.
    EXPECT_EQ(panel.itemText(kPosition, "Name"), "Vert Lower Pos");
    EXPECT_EQ(panel.itemText(kFactor, "Name"), "Vert Lower Scale");
    panel.putLong("PersistentLong1", 0);
    pumpMessages();
    EXPECT_EQ(panel.itemText(kPosition, "Name"), "Horz Lower Position");
    EXPECT_EQ(panel.itemText(kFactor, "Name"), "Horz Lower Scale");
    panel.closeAsHost();
}

TEST_F(PemberlinTest, TheSeparatorRunsDownTheLeftEdgeOfItsHiddenMarker)
{
    zoomInstrument(kLargeModel, 0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    ::UpdateWindow(panel.dialog());
    auto cap = win32::captureWindow(panel.dialog());
    ASSERT_TRUE(cap);
    // Converts the colour to the pixel layout of the capture, so that the two can be compared
    // directly.
    const std::uint32_t line = win32::gdi::toPixel(RGB(54, 108, 161));
    // The marker only lends its rectangle: it is never seen itself, and the panel paints the line
    // at its left edge.
    EXPECT_FALSE(panel.itemShown(236));
    const RECT m = panel.itemRect(236);
    // Samples the first row and the middle one. The bottom row is exclusive and not part of the
    // line: a marker from y 10 to 110 is read at 10 and 60.
    for (int y : {m.top, (m.top + m.bottom) / 2}) EXPECT_EQ(cap->at(m.left, y), line) << y;
    // The next column must have another colour, which holds the line to a width of one pixel.
    EXPECT_NE(cap->at(m.left + 1, (m.top + m.bottom) / 2), line);
    panel.closeAsHost();
}
