// The holdoff page on a model of the small series (the model is read once per
// process, hence a program of its own): the list shows the written holdoff
// mode, without its caption style, moved to 10,10 and made smaller.
#include "widget_environment.h"

#include <string>

#include "ostrivel.h"
#include "panel_bench.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("quilmet_small"));

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

HWND pageWith(BenchPanel& p, int id)
{
    for (HWND c = ::GetWindow(p.dialog(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetDlgItem(c, id)) return c;
    return nullptr;
}

}  // namespace

TEST(QuilmetSmallSeries, TheHoldoffListShowsTheWrittenModeSmallerAndWithoutCaptionStyle)
{
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, "qRS5104");  // the prefix in any case
    fake().setLong("trigMgr_uiMainType", -1, ENUM_TRIGedge);
    fake().setLong("trigMgr_holdoffBy", -1, ENUM_TRIGholdoffByTime);
    fake().setLong("trigMgr_holdoffByActual", -1, ENUM_TRIGholdoffByDefault);
    BenchHost host;
    RECT where{0, 0, 640, 241};
    BenchPanel panel("QUILMET.TriggerCntrl", host, where);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    panel.putItemLong(330, "CurrentTab", 3);
    pumpMessages();
    HWND holdoff = pageWith(panel, 511);
    ASSERT_NE(holdoff, nullptr);
    HWND list = ::GetDlgItem(holdoff, 367);
    ASSERT_NE(list, nullptr);
    COleControlSite* s = win32::activex::siteOfItem(holdoff, 367);
    ASSERT_NE(s, nullptr);
    CString get;
    s->GetProperty(s->GetDispID("GetParamID"), VT_BSTR, &get);
    EXPECT_EQ(std::string(get.GetString()), "");
    LONG style = -1;
    s->GetProperty(s->GetDispID("CaptionStyle"), VT_I4, &style);
    EXPECT_EQ(style, 0);
    RECT r;
    ::GetWindowRect(list, &r);
    POINT tl{r.left, r.top};
    ::ScreenToClient(holdoff, &tl);
    EXPECT_EQ(tl.x, 10);
    EXPECT_EQ(tl.y, 10);
    // The written mode is by time: the holdoff display is editable, picture 312's rule.
    COleControlSite* time = win32::activex::siteOfItem(holdoff, 366);
    ASSERT_NE(time, nullptr);
    BOOL readOnly = TRUE;
    time->GetProperty(time->GetDispID("ReadOnly"), VT_BOOL, &readOnly);
    EXPECT_FALSE(readOnly);
    panel.closeAsHost();
}
