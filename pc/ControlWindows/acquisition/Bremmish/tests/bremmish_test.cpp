// The trigger holdoff panel on the panel bench, over the fake instrument server:
// the holdoff-mode rule (read-only holdoff and the lower knob released unless
// the holdoff is set by time), the level of the trigger in use, the small
// series' list, members, defaults and the host name's way to the widgets.
#include "widget_environment.h"

#include <string>
#include <vector>

#include "binding_bench.h"
#include "ostrivel.h"
#include "gdi/surface.h"
#include "panel_bench.h"
#include "user/paint.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("bremmish"));

const RECT kLowerRight{0, 0, 120, 328};
const char* const kProgId = "BREMMISH.BremmishCtrl.1";
constexpr int kHoldoffList = 201, kHoldoffTime = 202, kClose = 203, kLevel = 205;

// One table serves the whole process, so what a test sets stays until instrument() resets it.
fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// Gives a parameter both the list of enumerators it offers and its current value, at index -1 like
// the other parameters set in this file.
void offer(const char* name, std::initializer_list<long> ids, long current)
{
    std::vector<fakeisdb::Offered> list;
    for (long id : ids) list.push_back({id, "", true});
    fake().setOffered(name, -1, list);
    fake().setLong(name, -1, current);
}

// An initializer_list does not own its elements. At namespace scope the array behind it lives as
// long as the list; returned from a function it would dangle.
const std::initializer_list<long> kHoldoffs = {ENUM_TRIGholdoffByDefault, ENUM_TRIGholdoffByTime,
                                               ENUM_TRIGholdoffByAuto};

// Call it before the panel is created: the panel reads the model, the holdoff mode and the second
// trigger's state while it sets itself up.
void instrument(const char* model, long holdoffBy, long bTrigger)
{
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, model);
    offer("trigMgr_holdoffBy", kHoldoffs, holdoffBy);
    // The list sets one parameter and shows the other, so both need the same start value for the
    // panel to begin in the wanted mode.
    offer("trigMgr_holdoffByActual", kHoldoffs, holdoffBy);
    offer("trigMgr_UIBTrigger", {ENUM_TRIGaOnly, ENUM_TRIGbByEvents, ENUM_TRIGbByTime}, bTrigger);
    fake().setReal("trigMgr_holdoffRequestedTime", -1, 1e-6);
    fake().setReal("trigMgr_holdoffActualTime", -1, 1e-6);
}

// The value goes in before the notice, because the panel does not use the notice's data but reads
// the parameter again. Pumping lets the panel act before the caller checks it.
void change(const char* name, long v)
{
    fake().setLong(name, -1, v);
    fake().notify(name, -1);
    pumpMessages();
}
// The holdoff set and applied, as the instrument reports both.
void holdoffBy(long v)
{
    // Stored without a notice at first, so that both parameters already agree when the first
    // notice goes out. Either notice then finds the same mode.
    fake().setLong("trigMgr_holdoffBy", -1, v);
    change("trigMgr_holdoffByActual", v);
    fake().notify("trigMgr_holdoffBy", -1);
    pumpMessages();
}

class BremmishTest : public ::testing::Test {
protected:
    // Runs after the test body's panel and host are destroyed, and drains what they left in the
    // queue before the next test starts.
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(BremmishTest, TheHoldoffTimeIsEditableAndOnTheLowerKnobOnlyWhenSetByTime)
{
    instrument("Bvq5110", ENUM_TRIGholdoffByDefault, ENUM_TRIGaOnly);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // The list and the holdoff time each set one parameter and show another: what is requested on
    // the one side, what the instrument applies on the other.
    expectBindings(panel,
                   {{kHoldoffList, "SetParamID", "trigMgr_holdoffBy", PARAM_trigMgr_holdoffBy},
                    {kHoldoffList, "GetParamID", "trigMgr_holdoffByActual", PARAM_trigMgr_holdoffByActual},
                    {kHoldoffTime, "SetParamID", "trigMgr_holdoffRequestedTime", PARAM_trigMgr_holdoffRequestedTime},
                    {kHoldoffTime, "GetParamID", "trigMgr_holdoffActualTime", PARAM_trigMgr_holdoffActualTime}});
    // By default at the start: read-only, the lower knob given back.
    EXPECT_TRUE(panel.itemFlag(kHoldoffTime, "ReadOnly"));
    // Exactly one event: the mode rule runs once at the start, from the list's value, and by
    // default it releases the lower knob.
    EXPECT_EQ(host.events, std::vector<std::string>{"UnassignMPK 2"});
    // A single blank and not an empty text: that is what the rule writes to take the holdoff out
    // of the level's knob pair.
    EXPECT_EQ(panel.itemText(kLevel, "SetBuddyParamID"), " ");
    EXPECT_EQ(panel.itemLong(kLevel, "SetBuddyParamIndex"), -1);

    host.events.clear();
    holdoffBy(ENUM_TRIGholdoffByTime);
    EXPECT_FALSE(panel.itemFlag(kHoldoffTime, "ReadOnly"));
    // Setting by time takes the knob and never releases it, so the host hears nothing.
    EXPECT_EQ(host.events, std::vector<std::string>{});
    EXPECT_EQ(panel.itemText(kLevel, "SetBuddyParamID"), "trigMgr_holdoffRequestedTime");
    // The holdoff time's own assignment puts it on the lower knob and its buddy, the level, on the
    // upper one.
    EXPECT_EQ(lowerKnob().setId, PARAM_trigMgr_holdoffRequestedTime);
    EXPECT_EQ(upperKnob().setId, PARAM_trigMgr_UImainTriggerLevel);

    // By the instrument's own rule: read-only and the lower knob released, the
    // level's pair left as it was.
    holdoffBy(ENUM_TRIGholdoffByAuto);
    EXPECT_TRUE(panel.itemFlag(kHoldoffTime, "ReadOnly"));
    // One event for one change of mode, although the helper sends two notices.
    EXPECT_EQ(host.events, std::vector<std::string>{"UnassignMPK 2"});
    // The branch for other modes leaves the buddy alone. Only the default mode writes the blank,
    // which is why the last step below goes back to it.
    EXPECT_EQ(panel.itemText(kLevel, "SetBuddyParamID"), "trigMgr_holdoffRequestedTime");

    host.events.clear();
    holdoffBy(ENUM_TRIGholdoffByDefault);
    EXPECT_TRUE(panel.itemFlag(kHoldoffTime, "ReadOnly"));
    EXPECT_EQ(host.events, std::vector<std::string>{"UnassignMPK 2"});
    EXPECT_EQ(panel.itemText(kLevel, "SetBuddyParamID"), " ");
    EXPECT_NE(lowerKnob().setId, PARAM_trigMgr_holdoffRequestedTime);
    panel.closeAsHost();
}

TEST_F(BremmishTest, TheLevelIsTheDelayedTriggersWhileTheSecondTriggerIsActive)
{
    instrument("Bvq5110", ENUM_TRIGholdoffByTime, ENUM_TRIGbByEvents);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // The level is named in two places, as the level widget's own parameter and as the holdoff's
    // buddy. Both have to change together, or the knobs would carry a level other than the one on
    // show.
    auto expectLevel = [&](const char* name, long id) {
        expectBindings(panel, {{kLevel, "SetParamID", name, id}, {kHoldoffTime, "SetBuddyParamID", name, id}});
    };
    expectLevel("trigMgr_UIdelayedTriggerLevel", PARAM_trigMgr_UIdelayedTriggerLevel);
    change("trigMgr_UIBTrigger", ENUM_TRIGaOnly);
    expectLevel("trigMgr_UImainTriggerLevel", PARAM_trigMgr_UImainTriggerLevel);
    // A different enumerator from the one at the start: the rule tests only for A alone, and every
    // other state means the delayed trigger.
    change("trigMgr_UIBTrigger", ENUM_TRIGbByTime);
    expectLevel("trigMgr_UIdelayedTriggerLevel", PARAM_trigMgr_UIdelayedTriggerLevel);
    // A value typed into the level lands on the delayed trigger's level.
    fake().clearJournal();
    panel.putItemLong(kLevel, "Value", 1);
    pumpMessages();
    // At least one, since the number of writes one entry makes is not at issue; that none goes to
    // the main trigger's level is checked exactly.
    EXPECT_GE(writesOf(PARAM_trigMgr_UIdelayedTriggerLevel), 1);
    EXPECT_EQ(writesOf(PARAM_trigMgr_UImainTriggerLevel), 0);
    panel.closeAsHost();
}

// The model is read once a process: one model a test.
TEST_F(BremmishTest, TheSmallSeriesListShowsOnlyItsOwnParameterHigherUp)
{
    // Written in lower case on purpose: the panel compares the first four characters without
    // regard to case, so "qrs5" matches "Qrs5" and the rest of the name does not count.
    instrument("qrs5105", ENUM_TRIGholdoffByTime, ENUM_TRIGaOnly);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // With the shown parameter cleared, the list is left with the one it sets.
    EXPECT_EQ(panel.itemText(kHoldoffList, "GetParamID"), "");
    EXPECT_EQ(panel.itemLong(kHoldoffList, "CaptionStyle"), 0);
    const RECT r = panel.itemRect(kHoldoffList);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    // The list is hidden while it is rearranged, so this checks that it is shown again afterwards.
    EXPECT_TRUE(panel.itemShown(kHoldoffList));
    // The mode is read from the list after its shown parameter is cleared, and by time still has
    // to come out as editable.
    EXPECT_FALSE(panel.itemFlag(kHoldoffTime, "ReadOnly"));
    panel.closeAsHost();
}

TEST_F(BremmishTest, AnotherModelsListKeepsItsTemplate)
{
    instrument("Bvq5110", ENUM_TRIGholdoffByTime, ENUM_TRIGaOnly);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.itemText(kHoldoffList, "GetParamID"), "trigMgr_holdoffByActual");
    // The template's own caption style, against the 0 that the small series gets.
    EXPECT_EQ(panel.itemLong(kHoldoffList, "CaptionStyle"), 2);
    EXPECT_NE(panel.itemRect(kHoldoffList).top, 10);
    EXPECT_TRUE(panel.itemShown(kHoldoffList));
    panel.closeAsHost();
}

TEST_F(BremmishTest, MembersDefaultsAndTheHostNamesWayToTheWidgets)
{
    // By time is chosen because it releases no knob at the start: the event list checked further
    // down can then hold the close event alone.
    instrument("Bvq5110", ENUM_TRIGholdoffByTime, ENUM_TRIGaOnly);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::pair<const char*, DISPID> members[] = {
        {"HostName", 1}, {"OnWebPage", 2}, {"AutoConnection", 3}, {"GetGeneralHelpID", 4}};
    for (const auto& [name, id] : members) EXPECT_EQ(panel.member(name), id) << name;
    for (const char* absent : {"WindowStatusNotify", "SuppressDisplayCtrlsActivation", "PersistentLong1"})
        EXPECT_FALSE(panel.has(absent)) << absent;
    EXPECT_EQ(panel.text("Text"), "CBremmishCtrl");
    EXPECT_EQ(panel.helpId(), 393519);
    // The host has set nothing yet, so these are the control's own defaults: connected, and off a
    // web page.
    EXPECT_TRUE(panel.flag("AutoConnection"));
    EXPECT_FALSE(panel.flag("OnWebPage"));
    EXPECT_TRUE(panel.itemShown(kClose));
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    // The flag reaches the three parameter widgets, while the close button answers to it by
    // hiding.
    for (int id : {kHoldoffList, kLevel, kHoldoffTime}) EXPECT_TRUE(panel.itemFlag(id, "OnWebPage")) << id;
    panel.putFlag("OnWebPage", false);
    // Pressed only after the flag is taken back, when the button is on show again.
    pressItem(panel, kClose);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});

    const std::string name = benchLocalName();
    panel.putText("HostName", name.c_str());
    for (int id : {kHoldoffList, kLevel, kHoldoffTime}) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    panel.putText("HostName", "");
    // Unlike a real name, an empty one is not handed down: the widget keeps the name it had.
    EXPECT_EQ(panel.itemText(kLevel, "HostName"), name);
    panel.closeAsHost();
}

TEST_F(BremmishTest, TheLineBetweenTheDisplaysIsPaintedSunken)
{
    instrument("Bvq5110", ENUM_TRIGholdoffByTime, ENUM_TRIGaOnly);
    BenchHost host;
    // The line is one dialog unit high: whether that is one pixel or two depends on
    // the font's height and the panel's scale. A panel twice as large shows it in
    // two rows at least, enough for a dark and a light one.
    BenchPanel panel(kProgId, host, RECT{0, 0, 240, 656});
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    ::UpdateWindow(panel.dialog());
    auto cap = win32::captureWindow(panel.dialog());
    ASSERT_TRUE(cap);
    const RECT r = panel.itemRect(204);
    // With a single row the top and bottom edges would fall on the same pixels, and the dark and
    // light checks below could not both hold.
    ASSERT_GE(r.bottom - r.top, 2);
    const std::uint32_t dark = win32::gdi::toPixel(RGB(0, 0, 0)), light = win32::gdi::toPixel(RGB(125, 162, 197));
    const int x = (r.left + r.right) / 2;
    EXPECT_EQ(cap->at(x, r.top), dark);
    // The corners show which edge wins: top left belongs to the dark pair, bottom right to the
    // light one.
    EXPECT_EQ(cap->at(r.left, r.top), dark);
    EXPECT_EQ(cap->at(x, r.bottom - 1), light);
    EXPECT_EQ(cap->at(r.right - 1, r.bottom - 1), light);
    panel.closeAsHost();
}
