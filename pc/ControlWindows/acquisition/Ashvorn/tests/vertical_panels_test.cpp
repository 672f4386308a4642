// What the five vertical lower-right panels of the channel values, the
// vertical scale and the probe calibration show the host, in one table: the
// ProgID in the main program's spelling, the registration (type name, status
// bits, insertable, both safe categories, the General page), the members at
// their dispatch numbers, the stock Text, the help number, the lower-right size
// of the dialog, the OnWebPage default and whether F1 is answered.
#include "vertical_bench.h"

using namespace vbench;

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("vertical_panels"));
auto* const connection = ::testing::AddGlobalTestEnvironment(new ServerConnection);

struct Row {
    const char* progId;       // as the main program's table spells it
    const char* registered;   // as the file registers it
    const char* typeName;
    const char* page;
    const char* className;
    long help;
    bool onWebPage;
    bool answersHelp;
    std::vector<Member> members;
};

const Row kRows[] = {
    {"Ashvorn.OffsetCntrl", "ASHVORN.OffsetCntrl", "Ashvorn Control", "ASHVORN.AshvornPropPage", "CAshvornCtrl", 393302,
     true, false,
     {{"OnWebPage", 1}, {"AutoConnection", 2}, {"Hostname", 3}, {"GetGeneralHelpID", 4}, {"WindowStatusNotify", 5},
      {"SuppressDisplayCtrlsActivation", 6}}},
    {"Lambrisk.AttenCntrl", "LAMBRISK.AttenCntrl", "Lambrisk Control", "LAMBRISK.LambriskPropPage", "CLambriskCtrl",
     393310, false, true,
     {{"AutoConnection", 1}, {"Hostname", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4}, {"WindowStatusNotify", 5},
      {"SuppressDisplayCtrlsActivation", 6}}},
    {"Gallimere.DeskewCtrl", "GALLIMERE.DeskewCtrl", "Gallimere Control", "GALLIMERE.GallimerePropPage",
     "CGallimereCtrl", 393309, false, true,
     {{"AutoConnection", 1}, {"Hostname", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4}, {"WindowStatusNotify", 5},
      {"SuppressDisplayCtrlsActivation", 6}}},
    {"VerticalOcx.VerticalCntrl", "VERTICALOCX.VerticalCntrl", "Yendral Control", "VERTICALOCX.VerticalPropPage",
     "CYendralCtrl", 393304, true, true,
     {{"AutoConnection", 1}, {"OnWebPage", 2}, {"Hostname", 3}, {"GetGeneralHelpID", 4}, {"WindowStatusNotify", 5},
      {"SuppressDisplayCtrlsActivation", 6}}},
    {"Cormaven.ProbeCntrl", "CORMAVEN.ProbeCntrl", "Cormaven Control", "CORMAVEN.CormavenPropPage", "CCormavenCtrl",
     393308, true, true,
     {{"OnWebPage", 1}, {"Hostname", 2}, {"AutoConnection", 3}, {"GetGeneralHelpID", 4}, {"WindowStatusNotify", 5},
      {"SuppressDisplayCtrlsActivation", DISPID_UNKNOWN}}},
};

}  // namespace

TEST(VerticalPanelsTest, RegistrationMembersHelpAndSizeAsTheHostExpectsThem)
{
    selectChannel(0);
    fake().setLong("wfmMgr_lastSelectedWFM", -1, ENUM_WFMch1);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.progId);
        expectRegistration(row.registered, row.typeName, true, true);
        EXPECT_NE(classesText(std::string(row.page) + "\\CLSID"), "<none>");

        BenchHost host;
        BenchPanel panel(row.progId, host, kLowerRight);
        ASSERT_TRUE(panel.created());
        pumpMessages();
        for (const Member& m : row.members) EXPECT_EQ(panel.member(m.name), m.id) << m.name;
        EXPECT_EQ(panel.text("Text"), row.className);
        EXPECT_EQ(panel.helpId(), row.help);
        EXPECT_EQ(panel.flag("OnWebPage"), row.onWebPage);
        RECT d;
        ::GetClientRect(panel.dialog(), &d);
        EXPECT_EQ(d.right, 120);
        EXPECT_EQ(d.bottom, 328);
        // F1: answered by the control, or left to go up to the host.
        EXPECT_EQ(::SendMessageA(panel.hwnd(), WM_HELP, 0, 0) != 0, row.answersHelp);
        panel.closeAsHost();
        pumpMessages();
    }
}
