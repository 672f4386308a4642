// The panel frame on its fixture panel: host properties before and after the
// window exists, the Close button tied to OnWebPage, scaling to the client
// area, colours, Tab, help and the events, and the panel file's registration.
#include "widget_environment.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "activex/afxocc.h"
#include "kernel/module.h"
#include "kernel/wait.h"
#include "mfc/dialog.h"
#include "wendry.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("panelframe"));

constexpr int kLevel = 401, kGain = 402, kClose = 243, kPanelId = 9001;

// A host window that counts the panel's CloseControl.
class PanelHost : public CWnd {
public:
    PanelHost() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 700, nullptr, nullptr); }
    ~PanelHost() override { if (m_hWnd) DestroyWindow(); }
    void OnCloseControl() { ++closes; }
    int closes = 0;
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(PanelHost, CWnd)
ON_EVENT(PanelHost, kPanelId, 1, OnCloseControl, VTS_NONE)
END_EVENTSINK_MAP()

HWND panelDialog(HWND panel) { return ::GetWindow(panel, GW_CHILD); }
HWND item(HWND panel, int id) { return ::GetDlgItem(panelDialog(panel), id); }
COleControlSite* siteOf(HWND h) { return win32::activex::siteOfWindow(h); }

std::string textOf(COleControlSite* s, const char* name)
{
    CString v;
    s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
    return v.GetString();
}
bool flagOf(COleControlSite* s, const char* name)
{
    BOOL v = FALSE;
    s->GetProperty(s->GetDispID(name), VT_BOOL, &v);
    return v != FALSE;
}
// The widgets' host names and OnWebPage, in the order 401, 402.
std::vector<std::string> widgetHosts(HWND panel)
{
    return {textOf(siteOf(item(panel, kLevel)), "HostName"), textOf(siteOf(item(panel, kGain)), "HostName")};
}
std::vector<bool> widgetWebPage(HWND panel)
{
    return {flagOf(siteOf(item(panel, kLevel)), "OnWebPage"), flagOf(siteOf(item(panel, kGain)), "OnWebPage")};
}

RECT childRect(HWND panel, int id)
{
    RECT r;
    ::GetWindowRect(item(panel, id), &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(panelDialog(panel), &tl);
    ::ScreenToClient(panelDialog(panel), &br);
    return {tl.x, tl.y, br.x, br.y};
}

class PanelFrameTest : public ::testing::Test {
protected:
    void TearDown() override { pumpMessages(); }

    bool make(CWnd& panel, PanelHost& host, const RECT& where)
    {
        return panel.CreateControl("wendry.WENDRYCTRL", "panel", WS_CHILD | WS_VISIBLE, where, &host, kPanelId);
    }
};

}  // namespace

TEST_F(PanelFrameTest, APersistedBagAppliesAtWindowCreationAndTheTextNamesTheClass)
{
    PanelHost host;
    CDialog page(500, &host);
    ASSERT_TRUE(page.Create(500, &host));
    HWND panel = ::GetDlgItem(page.m_hWnd, 501);
    ASSERT_NE(panel, nullptr);
    COleControlSite* s = siteOf(panel);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(textOf(s, "Hostname"), "scope7");
    EXPECT_EQ(widgetHosts(panel), (std::vector<std::string>{"scope7", "scope7"}));
    EXPECT_EQ(widgetWebPage(panel), (std::vector<bool>{false, false}));
    EXPECT_TRUE(::IsWindowVisible(item(panel, kClose)));
    EXPECT_EQ(textOf(s, "Text"), "CWendryCtrl");
    page.DestroyWindow();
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
    PanelHost host;
    CWnd panel;
    ASSERT_TRUE(make(panel, host, {0, 0, 120, 328}));
    COleControlSite* s = panel.m_pCtrlSite;
    EXPECT_EQ(widgetHosts(panel.m_hWnd), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(::IsWindowVisible(item(panel.m_hWnd, kClose)));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.text)
            panel.SetProperty(s->GetDispID(step.member), VT_BSTR, step.text);
        else
            panel.SetProperty(s->GetDispID(step.member), VT_BOOL, step.flag ? TRUE : FALSE);
        EXPECT_EQ(widgetHosts(panel.m_hWnd), step.hosts);
        EXPECT_EQ(widgetWebPage(panel.m_hWnd), step.webPage);
        EXPECT_EQ(::IsWindowVisible(item(panel.m_hWnd, kClose)) != FALSE, step.closeShown);
    }
    EXPECT_EQ(textOf(s, "Hostname"), "");
    panel.DestroyWindow();
}

TEST_F(PanelFrameTest, TheDialogFillsTheClientAreaWithEveryWidgetScaledByTheWidthFactor)
{
    PanelHost host;
    CWnd narrow, wide;
    ASSERT_TRUE(make(narrow, host, {0, 0, 120, 328}));
    ASSERT_TRUE(make(wide, host, {130, 0, 370, 656}));
    RECT d;
    ::GetClientRect(panelDialog(wide.m_hWnd), &d);
    EXPECT_EQ(d.right, 240);
    EXPECT_EQ(d.bottom, 656);
    for (int id : {kLevel, kGain, kClose}) {
        SCOPED_TRACE(id);
        const RECT a = childRect(narrow.m_hWnd, id), b = childRect(wide.m_hWnd, id);
        EXPECT_GT(a.right - a.left, 0);
        EXPECT_NEAR(b.left, 2 * a.left, 1);
        EXPECT_NEAR(b.top, 2 * a.top, 1);
        EXPECT_NEAR(b.right - b.left, 2 * (a.right - a.left), 2);
        EXPECT_NEAR(b.bottom - b.top, 2 * (a.bottom - a.top), 2);
    }
    narrow.DestroyWindow();
    wide.DestroyWindow();
}

TEST_F(PanelFrameTest, ColoursHelpAndCloseAreTheFramesAnswers)
{
    PanelHost host;
    CWnd panel;
    ASSERT_TRUE(make(panel, host, {0, 0, 120, 328}));
    HWND dlg = panelDialog(panel.m_hWnd);
    HDC dc = ::GetDC(dlg);
    HWND label = item(panel.m_hWnd, kLevel);
    const LRESULT brush = ::SendMessageA(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(label));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(::GetTextColor(dc), RGB(228, 228, 228));
    EXPECT_EQ(::GetBkColor(dc), RGB(39, 78, 117));
    EXPECT_EQ(::SendMessageA(dlg, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dlg)),
              brush);
    ::ReleaseDC(dlg, dc);

    // F1's request is answered as handled by both.
    HELPINFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(::SendMessageA(panel.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
    EXPECT_EQ(::SendMessageA(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);

    COleControlSite* s = panel.m_pCtrlSite;
    panel.SetProperty(s->GetDispID("OnWebPage"), VT_BOOL, FALSE);
    // Close is the button's click (Enter on it); the host hears event 1.
    ::SendMessageA(item(panel.m_hWnd, kClose), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
    EXPECT_EQ(host.closes, 1);
    panel.DestroyWindow();
}

TEST_F(PanelFrameTest, TabGoesToTheDialogFirstAndMovesFromWidgetToWidget)
{
    PanelHost host;
    CWnd panel;
    ASSERT_TRUE(make(panel, host, {0, 0, 120, 328}));
    panel.SetProperty(panel.m_pCtrlSite->GetDispID("OnWebPage"), VT_BOOL, FALSE);
    CWnd* control = CWnd::FromHandlePermanent(panel.m_hWnd);
    ASSERT_NE(control, nullptr);
    ::SetFocus(item(panel.m_hWnd, kLevel));
    // From the first widget on, and round again.
    for (int next : {kGain, kClose, kLevel}) {
        SCOPED_TRACE(next);
        MSG tab{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_TRUE(control->PreTranslateMessage(&tab));
        EXPECT_EQ(::GetFocus(), item(panel.m_hWnd, next));
    }
    // Other keys take the control's default way.
    MSG other{::GetFocus(), WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_FALSE(control->PreTranslateMessage(&other));
    EXPECT_EQ(::GetFocus(), item(panel.m_hWnd, kLevel));
    panel.DestroyWindow();
}

TEST_F(PanelFrameTest, AboutBoxShowsDialogOneModallyWithItsTitleAndFirstLine)
{
    PanelHost host;
    CWnd panel;
    ASSERT_TRUE(make(panel, host, {0, 0, 120, 328}));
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
    panel.InvokeHelper(DISPID_ABOUTBOX, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    driver.join();
    EXPECT_TRUE(found.load());
    EXPECT_EQ(line, "Wendry Control, Version 1.0");
    EXPECT_EQ(FindWindowA(nullptr, "About Wendry Control"), nullptr);
    panel.DestroyWindow();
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
}
