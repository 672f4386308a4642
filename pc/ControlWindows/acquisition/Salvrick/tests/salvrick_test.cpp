// The trigger mode panel on the panel bench, over the fake instrument server:
// its members and defaults, the three widgets' parameters against the
// dictionary, a press of Force Trigger and of Set 50% written to their
// parameters, and Force Trigger kept on the local instrument while the mode
// list and Set 50% follow the host name.
#include "widget_environment.h"

#include <string>
#include <vector>

#include "binding_bench.h"
#include "ostrivel.h"
#include "panel_bench.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("salvrick"));

const RECT kLowerRight{0, 0, 120, 328};
const char* const kProgId = "SALVRICK.SalvrickCtrl.1";
constexpr int kMode = 202, kForceTrigger = 203, kSet50 = 204, kClose = 205;

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

void offer(const char* name, std::initializer_list<long> ids, long current)
{
    std::vector<fakeisdb::Offered> list;
    for (long id : ids) list.push_back({id, "", true});
    fake().setOffered(name, -1, list);
    fake().setLong(name, -1, current);
}

class SalvrickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake().reset();
        offer("trigMgr_UImode", {ENUM_TRIGauto, ENUM_TRIGnormal}, ENUM_TRIGauto);
        offer("trigMgr_mainTriggerForced", {ENUM_DONE, ENUM_START}, ENUM_DONE);
        offer("trigMgr_mainTriggerInit50", {ENUM_DONE, ENUM_START}, ENUM_DONE);
    }
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(SalvrickTest, MembersDefaultsAndCloseOnlyOffTheWebPage)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::pair<const char*, DISPID> members[] = {
        {"AutoConnection", 1}, {"HostName", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4}};
    for (const auto& [name, id] : members) EXPECT_EQ(panel.member(name), id) << name;
    for (const char* absent : {"WindowStatusNotify", "SuppressDisplayCtrlsActivation", "PersistentLong1"})
        EXPECT_FALSE(panel.has(absent)) << absent;
    EXPECT_EQ(panel.text("Text"), "CSalvrickCtrl");
    EXPECT_EQ(panel.helpId(), 393509);
    // Without stored properties: connected, off a web page, Close shown.
    EXPECT_TRUE(panel.flag("AutoConnection"));
    EXPECT_FALSE(panel.flag("OnWebPage"));
    EXPECT_TRUE(panel.itemShown(kClose));
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    EXPECT_TRUE(panel.itemFlag(kMode, "OnWebPage"));
    EXPECT_TRUE(panel.itemFlag(kSet50, "OnWebPage"));
    EXPECT_FALSE(panel.itemFlag(kForceTrigger, "OnWebPage"));
    panel.openAsHost();
    pumpMessages();
    EXPECT_TRUE(panel.itemShown(kClose));
    pressItem(panel, kClose);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.closeAsHost();
}

TEST_F(SalvrickTest, TheModeListAndTheTwoTogglesWriteTheirOwnParameters)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    expectBindings(panel, {{kMode, "SetParamID", "trigMgr_UImode", PARAM_trigMgr_UImode},
                           {kMode, "GetParamID", "trigMgr_UImode", PARAM_trigMgr_UImode},
                           {kForceTrigger, "SetParamID", "trigMgr_mainTriggerForced", PARAM_trigMgr_mainTriggerForced},
                           {kSet50, "SetParamID", "trigMgr_mainTriggerInit50", PARAM_trigMgr_mainTriggerInit50}});
    for (int id : {kMode, kForceTrigger, kSet50}) EXPECT_EQ(panel.itemLong(id, "SetParamIndex"), -1) << id;
    const long all[] = {PARAM_trigMgr_UImode, PARAM_trigMgr_mainTriggerForced, PARAM_trigMgr_mainTriggerInit50};
    for (auto [item, written] : {std::pair{kForceTrigger, PARAM_trigMgr_mainTriggerForced},
                                 std::pair{kSet50, PARAM_trigMgr_mainTriggerInit50}}) {
        SCOPED_TRACE(item);
        fake().clearJournal();
        pressToggle(panel, item);
        for (long id : all) EXPECT_EQ(writesOf(id) > 0, id == written) << std::hex << id;
    }
    // A pick in the list writes the mode.
    fake().clearJournal();
    panel.putItemLong(kMode, "Value", ENUM_TRIGnormal);
    pumpMessages();
    EXPECT_GE(writesOf(PARAM_trigMgr_UImode), 1);
    panel.closeAsHost();
}

// Kept as it is: Force Trigger is not handed the host name, so it stays on the
// local instrument while the list and Set 50% talk to the named host.
TEST_F(SalvrickTest, ForceTriggerStaysOnTheLocalInstrumentWhileTheOthersFollowTheHostName)
{
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::string name = benchLocalName();
    panel.putText("HostName", name.c_str());
    EXPECT_EQ(panel.itemText(kMode, "HostName"), name);
    EXPECT_EQ(panel.itemText(kSet50, "HostName"), name);
    EXPECT_EQ(panel.itemText(kForceTrigger, "HostName"), "");
    panel.putFlag("AutoConnection", true);
    EXPECT_EQ(panel.itemText(kForceTrigger, "HostName"), "");
    // An empty name after creation does not reach the widgets.
    panel.putText("HostName", "");
    EXPECT_EQ(panel.itemText(kMode, "HostName"), name);
    panel.closeAsHost();
}
