// The run/stop panel on the panel bench, over the fake instrument server: its
// members and defaults, the four widgets' parameters against the dictionary, a
// press of each toggle written to its parameter, and the host name's way to the
// widgets.
#include "widget_environment.h"

#include <string>
#include <vector>

#include "binding_bench.h"
#include "ostrivel.h"
#include "panel_bench.h"

namespace {

// Runs before the tests start; GoogleTest owns and later deletes the environment.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("frostavel"));

// Gives a client area 120 wide and 328 high, which the first test checks on the dialog.
const RECT kLowerRight{0, 0, 120, 328};
const char* const kProgId = "FROSTAVEL.FrostavelCtrl.1";
// Repeats the ids of the dialog's items, which are private to the control's source; the two sets
// must be kept equal.
constexpr int kRunStop = 201, kSingleSequence = 202, kStatus = 212, kForceTrigger = 207, kClose = 208;
// The widgets that receive the host name and the web-page flag. Close is left out because it has
// neither.
const std::vector<int> kWidgets{kStatus, kForceTrigger, kRunStop, kSingleSequence};

// One table serves the whole process, so whatever a test changes stays until the next reset.
fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// Gives a parameter its permitted values and its present one, both at index -1. The entries carry
// no text, just the id.
void offer(const char* name, std::initializer_list<long> ids, long current)
{
    std::vector<fakeisdb::Offered> list;
    for (long id : ids) list.push_back({id, "", true});
    fake().setOffered(name, -1, list);
    fake().setLong(name, -1, current);
}

void instrument()
{
    // The reset comes first, as it would otherwise wipe the values offered below.
    fake().reset();
    // The toggles start in their idle state, so a press has a change to write.
    offer("acqMgr_FPrunStop", {ENUM_OFF, ENUM_ON}, ENUM_OFF);
    offer("acqMgr_doSingleSequence", {ENUM_OFF, ENUM_ON}, ENUM_OFF);
    offer("trigMgr_mainTriggerForced", {ENUM_DONE, ENUM_START}, ENUM_DONE);
    offer("acqMgr_acqStatus", {ENUM_ACQrunning, ENUM_ACQstopped}, ENUM_ACQrunning);
}

// The fake is filled before a test body creates its panel. When TearDown runs, the body's panel
// and host are already destroyed, and pumping clears messages still queued so that they do not
// reach the next test.
class FrostavelTest : public ::testing::Test {
protected:
    void SetUp() override { instrument(); }
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(FrostavelTest, MembersDefaultsAndCloseOnlyOffTheWebPage)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::pair<const char*, DISPID> members[] = {
        {"Hostname", 1}, {"AutoConnection", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4}};
    for (const auto& [name, id] : members) EXPECT_EQ(panel.member(name), id) << name;
    // Other panels have these members; this one must not grow them.
    for (const char* absent : {"WindowStatusNotify", "SuppressDisplayCtrlsActivation", "PersistentLong1"})
        EXPECT_FALSE(panel.has(absent)) << absent;
    EXPECT_EQ(panel.text("Text"), "CFrostavelCtrl");
    EXPECT_EQ(panel.helpId(), 393510);
    // Without stored properties: not connected, on a web page, so no Close.
    EXPECT_FALSE(panel.flag("AutoConnection"));
    EXPECT_TRUE(panel.flag("OnWebPage"));
    EXPECT_FALSE(panel.itemShown(kClose));
    for (int id : kWidgets) EXPECT_TRUE(panel.itemFlag(id, "OnWebPage")) << id;
    RECT d;
    ::GetClientRect(panel.dialog(), &d);
    EXPECT_EQ(d.right, 120);
    EXPECT_EQ(d.bottom, 328);

    // Opening as a host turns OnWebPage off, which brings Close into view and reaches the four
    // widgets as well.
    panel.openAsHost();
    pumpMessages();
    EXPECT_TRUE(panel.itemShown(kClose));
    for (int id : kWidgets) EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;
    pressItem(panel, kClose);
    // Comparing the whole list also rules out a second or an unrelated event.
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    // The toggles still work on a web page.
    fake().clearJournal();
    pressToggle(panel, kRunStop);
    // At least one write is required, not an exact count.
    EXPECT_GE(writesOf(PARAM_acqMgr_FPrunStop), 1);
    panel.closeAsHost();
}

TEST_F(FrostavelTest, EachToggleWritesItsOwnParameterAndTheStatusIsReadOnly)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Each entry checks a widget's SetParamID against both the parameter's name and its constant.
    expectBindings(panel, {{kRunStop, "SetParamID", "acqMgr_FPrunStop", PARAM_acqMgr_FPrunStop},
                           {kSingleSequence, "SetParamID", "acqMgr_doSingleSequence", PARAM_acqMgr_doSingleSequence},
                           {kStatus, "SetParamID", "acqMgr_acqStatus", PARAM_acqMgr_acqStatus},
                           {kForceTrigger, "SetParamID", "trigMgr_mainTriggerForced", PARAM_trigMgr_mainTriggerForced}});
    // Index -1 means none of the four is tied to a single element.
    for (int id : kWidgets) EXPECT_EQ(panel.itemLong(id, "SetParamIndex"), -1) << id;
    EXPECT_TRUE(panel.itemFlag(kStatus, "ReadOnly"));
    EXPECT_EQ(panel.itemLong(kStatus, "MPKConnection"), 0);

    struct Press {
        int item;
        long written;
    };
    // The parameters a toggle may write; the status is not among them.
    const long all[] = {PARAM_acqMgr_FPrunStop, PARAM_acqMgr_doSingleSequence, PARAM_trigMgr_mainTriggerForced};
    for (const Press& p : {Press{kRunStop, PARAM_acqMgr_FPrunStop}, Press{kSingleSequence, PARAM_acqMgr_doSingleSequence},
                           Press{kForceTrigger, PARAM_trigMgr_mainTriggerForced}}) {
        SCOPED_TRACE(p.item);
        // Without this, writes from the previous press would count against the present one.
        fake().clearJournal();
        pressToggle(panel, p.item);
        // Checks both directions: after Single Sequence, doSingleSequence must have been written,
        // while FPrunStop and mainTriggerForced must not.
        for (long id : all) EXPECT_EQ(writesOf(id) > 0, id == p.written) << std::hex << id;
    }
    // The status follows the instrument's.
    fake().setLong("acqMgr_acqStatus", -1, ENUM_ACQstopped);
    fake().notify("acqMgr_acqStatus", -1);
    pumpMessages();
    // Asks just for some text, since the values were offered without names.
    EXPECT_NE(panel.itemText(kStatus, "StringValue"), "");
    panel.closeAsHost();
}

TEST_F(FrostavelTest, AnEmptyHostnameKeepsTheWidgetsHostAndAutoConnectionPushesIt)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    for (int id : kWidgets) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    panel.putText("Hostname", "");
    // The panel's own host name is now empty, yet the widgets still hold the earlier one.
    for (int id : kWidgets) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    // AutoConnection, whatever its value, hands the empty name on.
    panel.putFlag("AutoConnection", false);
    for (int id : kWidgets) EXPECT_EQ(panel.itemText(id, "HostName"), "") << id;
    panel.closeAsHost();
}
