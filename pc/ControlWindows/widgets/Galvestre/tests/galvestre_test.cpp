// The enumeration control on the fake instrument server: its strings, index and
// value text by position with the control errors, the caption and change
// events, the unbound control, its run-time invisibility and design-mode
// placeholder, and an older persisted bag.
#include "enum_widget_host.h"

#include "controls/dialog.h"
#include "entry_points.h"
#include "kernel/module.h"
#include "param_base.h"

BEGIN_EVENTSINK_MAP(enumhost::EventHost, CWnd)
    ON_EVENT(enumhost::EventHost, enumhost::kControlId, 1, OnChangeEnumIndex, VTS_I4)
    ON_EVENT(enumhost::EventHost, enumhost::kControlId, 2, OnChangeStringValueText, VTS_BSTR)
    ON_EVENT(enumhost::EventHost, enumhost::kControlId, 3, OnCaptionChange, VTS_BSTR)
END_EVENTSINK_MAP()

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("galvestre"));

const char* const kState = "dsyMgr_dateTimeState";
constexpr long kStateId = 0x118070;

class GalvestreTest : public enumhost::Host {
protected:
    GalvestreTest() : Host("GALVESTRE.GalvestreCtrl.1") {}
    std::string write(const char* e)
    {
        return "SetISDBParamValue " + enumhost::hex(kStateId) + " -1 vt3 " + std::to_string(enumhost::enumId(e));
    }
    std::string label(bool longForm)
    {
        CParamBase* p = CreateParam(CString(kState), CString(""), 3);
        if (!p) return "<none>";
        std::string s = static_cast<LPCSTR>(longForm ? p->GetLongLabel(-1) : p->GetShortLabel(-1));
        p->Disconnect();
        delete p;
        return s;
    }
};

TEST_F(GalvestreTest, StringsIndexAndValueByPosition)
{
    bind(kState, {"ON", "OFF"}, "ON");
    EXPECT_EQ(text("EnumStringCount"), "2");
    EXPECT_EQ(text("EnumStringList", {0L}), "On");
    EXPECT_EQ(text("EnumStringList", {1L}), "Off");
    EXPECT_EQ(text("StringValue"), "On");
    EXPECT_EQ(text("EnumIndex"), "0");

    struct Refused {
        const char* name;
        WORD flags;
        std::vector<enumhost::Value> args;
        const char* error;
    } refused[] = {
        {"EnumStringList", DISPATCH_PROPERTYGET, {2L}, "0x800a017d Index out of range."},
        {"EnumStringList", DISPATCH_PROPERTYGET, {-1L}, "0x800a017d Index out of range."},
        {"EnumIndex", DISPATCH_PROPERTYPUT, {-1L}, "0x800a017c Value out of range"},
        {"EnumIndex", DISPATCH_PROPERTYPUT, {2L}, "0x800a017c Value out of range"},
        {"EnumStringCount", DISPATCH_PROPERTYPUT, {3L}, "0x800a0183 This property may not be set"},
        {"EnumStringList", DISPATCH_PROPERTYPUT, {0L, "Maybe"}, "0x800a0183 This property may not be set"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::string(r.name) + " " + r.error);
        fake.clearJournal();
        EXPECT_EQ(refusal(r.name, r.flags, r.args), r.error);
        EXPECT_TRUE(lines("Set").empty());
    }

    // Writes go out by position and show after the change comes back.
    struct Write {
        enumhost::Put put;
        std::vector<std::string> journal;
        const char* index;   // EnumIndex afterwards
    } writes[] = {
        {{"StringValue", "OFF"}, {write("OFF")}, "1"},
        {{"EnumIndex", 0L}, {write("ON")}, "0"},
        {{"StringValue", "Maybe"}, {}, "0"},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.put.name);
        fake.clearJournal();
        put(w.put);
        EXPECT_EQ(lines("Set"), w.journal);
        pumpMessages();
        EXPECT_EQ(text("EnumIndex"), w.index);
    }

    // A current value outside the strings: no position.
    fake.setLong(kState, -1, enumhost::enumId("GRATgrid"));
    fake.notify(kState, -1);
    pumpMessages();
    EXPECT_EQ(text("EnumIndex"), "-1");
}

TEST_F(GalvestreTest, CaptionAndChangeEventsFollowStyleAndIndex)
{
    bind(kState, {"OFF", "ON"}, "OFF");
    EXPECT_TRUE(host.events.empty()) << "connecting fires nothing";
    EXPECT_EQ(text("Caption"), label(false));

    put({"CaptionStyle", 2L});
    EXPECT_EQ(text("Caption"), label(false));
    EXPECT_TRUE(host.events.empty());
    put({"CaptionStyle", 1L});
    EXPECT_EQ(host.events, std::vector<std::string>{"CaptionChange " + label(true)});
    EXPECT_EQ(text("Caption"), label(true));

    host.events.clear();
    fake.notify(kState, 0);
    pumpMessages();
    EXPECT_TRUE(host.events.empty()) << "another index";
    call("CourseIncrement", 1);
    pumpMessages();
    EXPECT_EQ(host.events, (std::vector<std::string>{"ChangeEnumIndex 1", "ChangeStringValue On"}));
}

TEST_F(GalvestreTest, UnboundItHasNoStringsAndRefusesEveryIndex)
{
    create();
    EXPECT_EQ(text("EnumStringCount"), "0");
    EXPECT_EQ(text("EnumIndex"), "-1");
    EXPECT_EQ(refusal("EnumIndex", DISPATCH_PROPERTYPUT, {0L}), "0x800a017c Value out of range");
    EXPECT_EQ(refusal("EnumStringList", DISPATCH_PROPERTYGET, {0L}), "0x800a017d Index out of range.");
    put({"StringValue", "On"});
    call("CourseIncrement", 1);
    put({"CaptionStyle", 1L});
    EXPECT_EQ(text("CaptionStyle"), "1");
    EXPECT_TRUE(fake.journal().empty());
    EXPECT_TRUE(host.events.empty());
}

TEST_F(GalvestreTest, InvisibleAtRunTimeAPlaceholderInDesignMode)
{
    EXPECT_EQ(classesText("GALVESTRE.GalvestreCtrl.1\\CLSID"), "{74369326-12C4-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("CLSID\\{74369326-12C4-11D3-8271-0090270706D7}\\MiscStatus"), "132241");
    EXPECT_EQ(classesText("CLSID\\{74369326-12C4-11D3-8271-0090270706D7}"), "Galvestre Control");

    create();
    EXPECT_TRUE(!window() || !::IsWindowVisible(window())) << "no window at run time";

    win32::activex::setAmbientUserMode(FALSE);
    create(CRect(10, 10, 70, 70));
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(window()));
    auto p = draw(60, 60);
    const COLORREF ground = RGB(179, 179, 179), white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    EXPECT_EQ(p->at(5, 5), ground);
    EXPECT_EQ(p->at(30, 0), white);
    EXPECT_EQ(p->at(0, 30), white);
    EXPECT_EQ(p->at(30, 59), black);
    EXPECT_EQ(p->at(59, 30), black);
    // "Cvx" above the centre line, "Enum" below it.
    EXPECT_GT(p->count(black, {5, 5, 55, 30}), 0);
    EXPECT_GT(p->count(black, {5, 30, 55, 55}), 0);
}

TEST_F(GalvestreTest, AFirstVersionBagSetsTheDefaultName)
{
    // In design mode, where the controls have windows to find them by.
    win32::activex::setAmbientUserMode(FALSE);
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    auto name = [&](int id) {
        COleControlSite* s = win32::activex::siteOfWindow(GetDlgItem(panel, id));
        CString v;
        if (s) s->GetProperty(s->GetDispID("Name"), VT_BSTR, &v);
        return std::string(static_cast<LPCSTR>(v));
    };
    EXPECT_EQ(name(401), "Galvestre");
    EXPECT_EQ(name(402), "Grat:Data");
    DestroyWindow(panel);
}

}  // namespace
