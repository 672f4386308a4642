// The panel frame on its fixture panel, on the panel bench: host properties
// before and after the window exists, the host's opening, the Close button tied
// to OnWebPage, scaling to the client area, colours, Tab, help, the About box,
// the events and the panel file's registration.
#include "widget_environment.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "activex/afxocc.h"
#include "kernel/module.h"
#include "kernel/wait.h"
#include "mfc/dialog.h"
#include "panel_bench.h"
#include "wendry.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("panelframe"));

constexpr int kLevel = 401, kGain = 402, kClose = 243;
const RECT kLowerRight{0, 0, 120, 328};

// The widgets' host names and OnWebPage, in the order 401, 402.
std::vector<std::string> widgetHosts(const BenchPanel& p)
{
    return {p.itemText(kLevel, "HostName"), p.itemText(kGain, "HostName")};
}
std::vector<bool> widgetWebPage(const BenchPanel& p)
{
    return {p.itemFlag(kLevel, "OnWebPage"), p.itemFlag(kGain, "OnWebPage")};
}

class PanelFrameTest : public ::testing::Test {
protected:
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(PanelFrameTest, APersistedBagAppliesAtWindowCreationAndTheTextNamesTheClass)
{
    BenchHost host;
    CDialog page(500, &host);
    ASSERT_TRUE(page.Create(500, &host));
    HWND panel = ::GetDlgItem(page.m_hWnd, 501);
    ASSERT_NE(panel, nullptr);
    COleControlSite* s = win32::activex::siteOfWindow(panel);
    ASSERT_NE(s, nullptr);
    CString text;
    s->GetProperty(s->GetDispID("Hostname"), VT_BSTR, &text);
    EXPECT_STREQ(text, "scope7");
    HWND dlg = ::GetWindow(panel, GW_CHILD);
    std::vector<std::string> hosts;
    std::vector<bool> webPage;
    for (int id : {kLevel, kGain}) {
        COleControlSite* w = win32::activex::siteOfWindow(::GetDlgItem(dlg, id));
        ASSERT_NE(w, nullptr);
        CString h;
        BOOL web = TRUE;
        w->GetProperty(w->GetDispID("HostName"), VT_BSTR, &h);
        w->GetProperty(w->GetDispID("OnWebPage"), VT_BOOL, &web);
        hosts.push_back(h.GetString());
        webPage.push_back(web != FALSE);
    }
    EXPECT_EQ(hosts, (std::vector<std::string>{"scope7", "scope7"}));
    EXPECT_EQ(webPage, (std::vector<bool>{false, false}));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, kClose)));
    s->GetProperty(s->GetDispID("Text"), VT_BSTR, &text);
    EXPECT_STREQ(text, "CWendryCtrl");
    page.DestroyWindow();
}

TEST_F(PanelFrameTest, TheProgIdInAnyCaseMakesThePanelAndTheHostsOpeningReachesItsWidgets)
{
    for (const char* progId : {"WENDRY.WendryCtrl", "wendry.wendryctrl", "Wendry.WENDRYCTRL"}) {
        SCOPED_TRACE(progId);
        BenchHost host;
        BenchPanel panel(progId, host, kLowerRight);
        ASSERT_TRUE(panel.created());
        panel.putText("Hostname", "scope3");
        panel.openAsHost();
        // The empty name of the opening leaves the widgets on the one before.
        EXPECT_EQ(widgetHosts(panel), (std::vector<std::string>{"scope3", "scope3"}));
        EXPECT_EQ(widgetWebPage(panel), (std::vector<bool>{false, false}));
        EXPECT_TRUE(panel.itemShown(kClose));
        EXPECT_EQ(panel.helpId(), 393399);
        EXPECT_TRUE(host.events.empty());
        panel.closeAsHost();
    }
}

TEST_F(PanelFrameTest, HostPropertiesReachTheWidgetsAsTheFrameSays)
{
    struct Step {
        const char* what;
        const char* member;
        const char* text;   // a string put, or nullptr for a flag put
        bool flag;
        std::vector<std::string> hosts;
        std::vector<bool> webPage;
        bool closeShown;
    };
    // Created on defaults: no host name, on a web page (the Close button hidden).
    const Step steps[] = {
        {"a name reaches every widget", "Hostname", "scope9", false, {"scope9", "scope9"}, {true, true}, false},
        {"an empty name leaves them", "Hostname", "", false, {"scope9", "scope9"}, {true, true}, false},
        {"off the web page", "OnWebPage", nullptr, false, {"scope9", "scope9"}, {false, false}, true},
        {"AutoConnection hands even the empty name on", "AutoConnection", nullptr, true, {"", ""}, {false, false},
         true},
        {"back on the web page", "OnWebPage", nullptr, true, {"", ""}, {true, true}, false},
    };
    BenchHost host;
    BenchPanel panel("WENDRY.WendryCtrl", host, kLowerRight);
    ASSERT_TRUE(panel.created());
    EXPECT_EQ(widgetHosts(panel), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(panel.itemShown(kClose));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.text)
            panel.putText(step.member, step.text);
        else
            panel.putFlag(step.member, step.flag);
        EXPECT_EQ(widgetHosts(panel), step.hosts);
        EXPECT_EQ(widgetWebPage(panel), step.webPage);
        EXPECT_EQ(panel.itemShown(kClose), step.closeShown);
    }
    EXPECT_EQ(panel.text("Hostname"), "");
    EXPECT_TRUE(panel.flag("AutoConnection"));
}

TEST_F(PanelFrameTest, TheDialogFillsTheClientAreaWithEveryWidgetScaledByTheWidthFactor)
{
    BenchHost host;
    BenchPanel narrow("WENDRY.WendryCtrl", host, kLowerRight);
    BenchPanel wide("WENDRY.WendryCtrl", host, {130, 0, 370, 656});
    ASSERT_TRUE(narrow.created());
    ASSERT_TRUE(wide.created());
    RECT d;
    ::GetClientRect(wide.dialog(), &d);
    EXPECT_EQ(d.right, 240);
    EXPECT_EQ(d.bottom, 656);
    for (int id : {kLevel, kGain, kClose}) {
        SCOPED_TRACE(id);
        const RECT a = narrow.itemRect(id), b = wide.itemRect(id);
        EXPECT_GT(a.right - a.left, 0);
        EXPECT_NEAR(b.left, 2 * a.left, 1);
        EXPECT_NEAR(b.top, 2 * a.top, 1);
        EXPECT_NEAR(b.right - b.left, 2 * (a.right - a.left), 2);
        EXPECT_NEAR(b.bottom - b.top, 2 * (a.bottom - a.top), 2);
    }
}

TEST_F(PanelFrameTest, ColoursHelpAndCloseAreTheFramesAnswers)
{
    BenchHost host;
    BenchPanel panel("WENDRY.WendryCtrl", host, kLowerRight);
    ASSERT_TRUE(panel.created());
    HWND dlg = panel.dialog();
    HDC dc = ::GetDC(dlg);
    const LRESULT brush = ::SendMessageA(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(panel.item(kLevel)));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(::GetTextColor(dc), RGB(228, 228, 228));
    EXPECT_EQ(::GetBkColor(dc), RGB(39, 78, 117));
    EXPECT_EQ(::SendMessageA(dlg, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dlg)),
              brush);
    ::ReleaseDC(dlg, dc);

    // F1's request is answered as handled by both.
    HELPINFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(::SendMessageA(panel.hwnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
    EXPECT_EQ(::SendMessageA(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);

    panel.putFlag("OnWebPage", false);
    // Close is the button's click (Enter on it); the host hears event 1.
    ::SendMessageA(panel.item(kClose), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseControl"}));
}

TEST_F(PanelFrameTest, TabGoesToTheDialogFirstAndMovesFromWidgetToWidget)
{
    BenchHost host;
    BenchPanel panel("WENDRY.WendryCtrl", host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.putFlag("OnWebPage", false);
    CWnd* control = CWnd::FromHandlePermanent(panel.hwnd());
    ASSERT_NE(control, nullptr);
    ::SetFocus(panel.item(kLevel));
    // From the first widget on, and round again.
    for (int next : {kGain, kClose, kLevel}) {
        SCOPED_TRACE(next);
        MSG tab{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_TRUE(control->PreTranslateMessage(&tab));
        EXPECT_EQ(::GetFocus(), panel.item(next));
    }
    // Other keys take the control's default way.
    MSG other{::GetFocus(), WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_FALSE(control->PreTranslateMessage(&other));
    EXPECT_EQ(::GetFocus(), panel.item(kLevel));
}

TEST_F(PanelFrameTest, AboutBoxShowsDialogOneModallyWithItsTitleAndFirstLine)
{
    BenchHost host;
    BenchPanel panel("WENDRY.WendryCtrl", host, kLowerRight);
    ASSERT_TRUE(panel.created());
    std::atomic<bool> found{false};
    std::string line;
    std::thread driver([&] {
        for (int i = 0; i < 2000; ++i) {
            HWND box = FindWindowA(nullptr, "About Wendry Control");
            if (box && IsWindowVisible(box)) {
                char buf[128] = {};
                GetWindowTextA(GetDlgItem(box, 100), buf, sizeof buf);
                line = buf;
                found = true;
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            Sleep(10);
        }
    });
    panel.call("AboutBox");
    driver.join();
    EXPECT_TRUE(found.load());
    EXPECT_EQ(line, "Wendry Control, Version 1.0");
    EXPECT_EQ(FindWindowA(nullptr, "About Wendry Control"), nullptr);
}

TEST_F(PanelFrameTest, RegistrationWritesTheClassLibraryAndBothCategories)
{
    HMODULE h = LoadLibraryA(FIXTURE_MODULE);
    ASSERT_NE(h, nullptr);
    using RegisterFn = HRESULT (*)();
    auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(h, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    const std::string clsid = classesText("WENDRY.WendryCtrl\\CLSID");
    ASSERT_NE(clsid, "<none>");
    const std::string key = "CLSID\\" + clsid;
    EXPECT_EQ(classesText(key), "Wendry Control");
    EXPECT_EQ(classesText(key + "\\ProgID"), "WENDRY.WendryCtrl");
    EXPECT_EQ(classesText(key + "\\MiscStatus"), "131473");
    EXPECT_EQ(classesText(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(classesText(key + "\\TypeLib"), win32::guidText(LIBID_WENDRYLib));
    EXPECT_EQ(classesText(key + "\\Version"), "1.0");
    EXPECT_TRUE(classesKeyExists(key + "\\Insertable"));
    const std::string scriptable = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
    const std::string initializable = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";
    EXPECT_TRUE(classesKeyExists(key + "\\Implemented Categories\\" + scriptable));
    EXPECT_TRUE(classesKeyExists(key + "\\Implemented Categories\\" + initializable));
    EXPECT_EQ(classesText("Component Categories\\" + scriptable, "409"), "Controls that are safely scriptable");
    EXPECT_EQ(classesText("Component Categories\\" + initializable, "409"),
              "Controls safely initializable from persistent data");
    // Its empty page, registered with it and named by the control.
    const std::string page = classesText("WENDRY.WendryPropPage\\CLSID");
    ASSERT_NE(page, "<none>");
    EXPECT_EQ(classesText("CLSID\\" + page), "Wendry Property Page");
    EXPECT_EQ(classesText("CLSID\\" + page + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_FALSE(classesKeyExists("CLSID\\" + page + "\\Control"));
    // The page's template is the file's dialog 200, "General", empty.
    BenchHost pageHost;
    HWND general = CreateDialogParamA(h, MAKEINTRESOURCEA(200), pageHost.m_hWnd, nullptr, 0);
    ASSERT_NE(general, nullptr);
    char caption[32] = {};
    GetWindowTextA(general, caption, sizeof caption);
    EXPECT_STREQ(caption, "General");
    EXPECT_EQ(GetWindow(general, GW_CHILD), nullptr);
    DestroyWindow(general);
    BenchHost host;
    BenchPanel panel("WENDRY.WendryCtrl", host, kLowerRight);
    ASSERT_TRUE(panel.created());
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(panel.site()->m_pDispatch->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)),
              S_OK);
    CAUUID listed{};
    EXPECT_EQ(pages->GetPages(&listed), S_OK);
    pages->Release();
    ASSERT_EQ(listed.cElems, 1u);
    EXPECT_EQ(win32::guidText(listed.pElems[0]), page);
    CoTaskMemFree(listed.pElems);
}
