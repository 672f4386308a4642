// A windowed ATL control in the container: its registration, its window made by
// the container and moved into a parent given in a VARIANT, its log, and its
// event fired from its status thread or from its window.
#include <gtest/gtest.h>

#include <string>

#include "activex/afxocc.h"
#include "atl/atlwin.h"
#include "controls/commctrl.h"
#include "controls/controls.h"
#include "kernel/module.h"
#include "server_fixture.h"
#include "winctl.h"

namespace {

// Checks a plain ATL window and then a windowed control, hosted in an MFC window or created bare.
// Probe covers the message map and the end of a window; the control tests reach the control
// through CreateControl or CoCreateInstance and read back its keys, window positions, log text and
// event counts. SetUp has to enable the container before a control is created. SrqHost counts the
// events that arrive through its sink map, and pump() has to run before that count is read,
// because posted events wait in the thread's queue.
constexpr UINT kCtlId = 70;

class SrqHost : public CWnd {
public:
    // The window exists as soon as the object does, so tests can use host.m_hWnd as a parent at
    // once. It is a borderless popup at 0,0, which makes its client coordinates equal to screen
    // coordinates.
    SrqHost() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~SrqHost() override { DestroyWindow(); }
    void OnSRQ() { ++srqs; }
    int srqs = 0;
    DECLARE_EVENTSINK_MAP()
};

// The entry matches on the control's id and event 1. A control created with an id other than
// kCtlId would fire without being counted.
BEGIN_EVENTSINK_MAP(SrqHost, CWnd)
    ON_EVENT(SrqHost, kCtlId, 1, OnSRQ, VTS_NONE)
END_EVENTSINK_MAP()

// A plain ATL window: what its map takes, what it passes on, its end.
class Probe : public CWindowImpl<Probe, CWindow, CFrameWinTraits> {
public:
    // Entries are tried from top to bottom. WM_APP + 20 first meets OnPassed, which declines it,
    // and so reaches the chained map at the end.
    BEGIN_MSG_MAP(Probe)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_APP, OnApp)
    MESSAGE_RANGE_HANDLER(WM_APP + 10, WM_APP + 12, OnRange)
    MESSAGE_HANDLER(WM_APP + 20, OnPassed)
    CHAIN_MSG_MAP(ProbeBase)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return refuse ? -1 : 0; }
    LRESULT OnApp(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam) * 2; }
    LRESULT OnRange(UINT uMsg, WPARAM, LPARAM, BOOL&) { return uMsg - WM_APP; }
    // Seen, then left to the rest of the map.
    LRESULT OnPassed(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        ++passedOn;
        // With bHandled FALSE the 99 is dropped and the search goes on; the sender gets the 7 from
        // ProbeBase.
        bHandled = FALSE;
        return 99;
    }
    void OnFinalMessage(HWND h) override
    {
        finalFor = h;
        hwndAtEnd = m_hWnd;
        ++finals;
    }

    // CHAIN_MSG_MAP needs no more than a ProcessWindowMessage it can call by class name, so a
    // static function will do. FALSE means the message was not taken.
    struct ProbeBase {
        static BOOL ProcessWindowMessage(HWND, UINT uMsg, WPARAM, LPARAM, LRESULT& lResult, DWORD = 0)
        {
            if (uMsg != WM_APP + 20) return FALSE;
            lResult = 7;
            return TRUE;
        }
    };

    bool refuse = false;
    int passedOn = 0;
    int finals = 0;
    HWND finalFor = nullptr;
    // Starts as a value that is not null, so the null found later can only have been written by
    // OnFinalMessage.
    HWND hwndAtEnd = reinterpret_cast<HWND>(1);
};

TEST(AtlWindow, ItsMapTakesItsMessagesUntilTheWindowIsGone)
{
    Probe p;
    ASSERT_NE(p.Create(nullptr, RECT{0, 0, 50, 40}, "probe"), nullptr);
    HWND h = p.m_hWnd;
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_CLIPCHILDREN, WS_CLIPCHILDREN) << "the traits' style";
    EXPECT_EQ(p.Create(nullptr, RECT{0, 0, 50, 40}), nullptr) << "no second window";
    EXPECT_EQ(p.m_hWnd, h);
    struct Row {
        UINT msg;
        WPARAM wp;
        LRESULT want;
    } rows[] = {{WM_APP, 21, 42}, {WM_APP + 10, 0, 10}, {WM_APP + 12, 0, 12}, {WM_APP + 13, 0, 0}, {WM_APP + 20, 0, 7}};
    for (const Row& r : rows)
        EXPECT_EQ(p.SendMessage(r.msg, r.wp), r.want) << r.msg - WM_APP;
    EXPECT_EQ(p.passedOn, 1);
    EXPECT_TRUE(p.DestroyWindow());
    EXPECT_EQ(p.finals, 1);
    EXPECT_EQ(p.finalFor, h);
    EXPECT_EQ(p.hwndAtEnd, nullptr) << "unbound before the final message";

    // Refused at WM_CREATE: no window, the object free for another try.
    Probe refused;
    // OnCreate now returns -1, which makes Windows give up the creation. The second Create shows
    // that the failed one left no handle bound to the object.
    refused.refuse = true;
    EXPECT_EQ(refused.Create(nullptr, RECT{0, 0, 10, 10}), nullptr);
    EXPECT_EQ(refused.m_hWnd, nullptr);
    refused.refuse = false;
    EXPECT_NE(refused.Create(nullptr, RECT{0, 0, 10, 10}), nullptr);
    refused.DestroyWindow();
}

class WindowedControlTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        AfxEnableControlContainer();
        // The ambient UserMode property tells a control that it is running and not being designed.
        win32::activex::setAmbientUserMode(TRUE);
    }
    // Empties the queue and returns; it does not wait for messages still to come.
    static void pump()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // Gives an empty pointer when the window has no control or the control lacks the interface, so
    // callers assert the result before using it.
    static CComPtr<IWinCtl> control(CWnd& w)
    {
        CComPtr<IWinCtl> c;
        if (w.GetControlDispatch()) w.GetControlDispatch()->QueryInterface(IID_IWinCtl, reinterpret_cast<void**>(&c));
        return c;
    }
    static RECT screenRect(HWND h)
    {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
    // A client rectangle starts at 0,0, so its right and bottom are a size. Adding the origin's
    // screen position to them gives the edges: the 300 by 200 panel placed at 100,60 becomes {100,
    // 60, 400, 260}.
    static RECT clientOnScreen(HWND h)
    {
        RECT r{};
        GetClientRect(h, &r);
        POINT tl{0, 0};
        ClientToScreen(h, &tl);
        return RECT{tl.x, tl.y, tl.x + r.right, tl.y + r.bottom};
    }
    static bool same(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

class WindowedControlRegistrationTest : public WindowedControlTest {
protected:
    bool copyBuildHive() const override { return false; }
    static std::string value(const std::string& key, const char* name = "")
    {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "<no key>";
        char buf[512];
        DWORD size = sizeof buf, type = 0;
        LONG rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        if (rc != 0) return "<no value>";
        return std::string(buf, size ? size - 1 : 0);
    }
};

TEST_F(WindowedControlRegistrationTest, TheModuleWritesAndRemovesTheControlsKeys)
{
    // The two function pointers below lead into this module, so it stays loaded until
    // unregistering is done and is freed last.
    HMODULE m = LoadLibraryA(WINCTL_MODULE);
    ASSERT_NE(m, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
    auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    ASSERT_EQ(reg(), S_OK);
    const std::string cls = "CLSID\\{5E7A0000-0000-4000-8000-00000000D004}";
    const std::string lib = "TypeLib\\{5E7A0000-0000-4000-8000-00000000D001}";
    struct Row {
        std::string key;
        const char* name;
        std::string want;
    } rows[] = {
        {cls, "", "WinCtl Class"},
        {cls + "\\ProgID", "", "MvlTest.WinCtl.1"},
        {cls + "\\VersionIndependentProgID", "", "MvlTest.WinCtl"},
        {cls + "\\InprocServer32", "", WINCTL_MODULE},
        {cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {cls + "\\ToolboxBitmap32", "", std::string(WINCTL_MODULE) + ", 101"},
        {cls + "\\MiscStatus", "", "0"},
        {cls + "\\MiscStatus\\1", "", "131473"},
        {cls + "\\TypeLib", "", "{5E7A0000-0000-4000-8000-00000000D001}"},
        {"MvlTest.WinCtl\\CurVer", "", "MvlTest.WinCtl.1"},
        {"CLSID\\{5E7A0000-0000-4000-8000-00000000D006}\\InprocServer32", "ThreadingModel", "Both"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(value(r.key, r.name), r.want) << r.key << " " << r.name;
    for (const char* flag : {"\\Programmable", "\\Control", "\\Insertable"})
        EXPECT_TRUE(keyExists(cls + flag)) << flag;
    EXPECT_TRUE(keyExists(lib));
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"MVLTEST.WINCTL", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_WinCtl);
    DWORD status = 0;
    EXPECT_EQ(OleRegGetMiscStatus(CLSID_WinCtl, 1, &status), S_OK);
    EXPECT_EQ(status, 131473u);
    // status still holds 131473 from the call before, so the 0 checked next was really written by
    // this call.
    EXPECT_EQ(OleRegGetMiscStatus(CLSID_WinCtl, 2, &status), S_OK);
    EXPECT_EQ(status, 0u) << "an aspect without its key: MiscStatus itself";

    ASSERT_EQ(unreg(), S_OK);
    for (const std::string& gone : {cls, std::string("MvlTest.WinCtl"), std::string("MvlTest.WinCtl.1"), lib,
                                    std::string("CLSID\\{5E7A0000-0000-4000-8000-00000000D006}")})
        EXPECT_FALSE(keyExists(gone)) << gone;
    EXPECT_TRUE(keyExists("CLSID"));
    EXPECT_EQ(OleRegGetMiscStatus(CLSID_WinCtl, 1, &status), REGDB_E_CLASSNOTREG);
    FreeLibrary(m);
}

TEST_F(WindowedControlTest, ItsWindowMovesIntoTheParentItIsGivenAndFillsIt)
{
    // Locals are destroyed in reverse order, so the host window outlives the panel and the control
    // placed in it.
    SrqHost host;
    CWnd panel;
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_CHILD | WS_VISIBLE, 100, 60, 300, 200, host.m_hWnd, nullptr));
    CWnd ctl;
    // CreateControl takes edges, unlike CreateEx above: this is 80 by 40 at 10,10. The lower-case
    // ProgID has to find the class as well.
    ASSERT_TRUE(ctl.CreateControl("mvltest.winctl", "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 50}, &host, kCtlId));
    EXPECT_EQ(ctl.m_pCtrlSite->GetMiscStatus(), 131473u) << "from the registration";
    HWND w = ctl.m_hWnd;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetParent(w), host.m_hWnd);
    EXPECT_TRUE(same(screenRect(w), RECT{10, 10, 90, 50}));
    HWND log = GetWindow(w, GW_CHILD);
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(same(screenRect(log), screenRect(w))) << "the log fills the control";

    // As a script calls it: by name, the handle in a VARIANT.
    DISPID id = ctl.m_pCtrlSite->GetDispID("createWindow");
    ASSERT_EQ(id, 1);
    VARIANT parent;
    VariantInit(&parent);
    parent.vt = VT_I4;
    parent.lVal = static_cast<LONG>(reinterpret_cast<UINT_PTR>(panel.m_hWnd));
    ctl.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_VARIANT), &parent);
    // The handle must not change: w and log were taken before the move and are used to the end of
    // the test.
    EXPECT_EQ(ctl.m_hWnd, w) << "the same window";
    EXPECT_EQ(GetParent(w), panel.m_hWnd);
    EXPECT_TRUE(same(screenRect(w), clientOnScreen(panel.m_hWnd)));
    EXPECT_TRUE(same(screenRect(log), clientOnScreen(panel.m_hWnd)));

    CComPtr<IWinCtl> c = control(ctl);
    ASSERT_TRUE(c);
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VT_I4;
    // Two kinds of refusal: a number that names no window, and below it a variant of the wrong
    // type.
    bad.lVal = 0;
    EXPECT_EQ(c->createWindow(bad), E_INVALIDARG);
    bad.vt = VT_BSTR;
    bad.bstrVal = win32::bstrFromAnsi("panel");
    EXPECT_EQ(c->createWindow(bad), E_INVALIDARG);
    VariantClear(&bad);
    EXPECT_EQ(GetParent(w), panel.m_hWnd) << "refused handles leave the window where it is";

    // The window goes with its new parent, and the container's record of it.
    ASSERT_TRUE(ctl.m_pCtrlSite);
    // Destroying a parent destroys its children, so the control's window goes although nobody
    // asked the control. The site has to notice and drop its handle, or it would go on pointing at
    // a dead window.
    panel.DestroyWindow();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(log));
    EXPECT_EQ(ctl.m_pCtrlSite->m_hWnd, nullptr);
    EXPECT_EQ(ctl.m_hWnd, nullptr);
    EXPECT_EQ(win32::activex::siteOfWindow(w), nullptr);
    // The control itself is still there to call.
    EXPECT_EQ(c->addLine(CComBSTR("after")), S_FALSE) << "no log without the window";
    // The test's own reference goes first, so that DestroyControl is not left with an outside
    // holder of the control.
    c.Release();
    ctl.m_pCtrlSite->DestroyControl();
}

TEST_F(WindowedControlTest, WithoutAContainerTheWindowIsMadeInTheParentAndGoesWithTheObject)
{
    SrqHost host;
    CComPtr<IWinCtl> c;
    ASSERT_EQ(c.CoCreateInstance(u"MvlTest.WinCtl.1", nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CComVariant parent(static_cast<LONG>(reinterpret_cast<UINT_PTR>(host.m_hWnd)));
    ASSERT_EQ(c->createWindow(parent), S_OK);
    // The host has no other child, so its first child is the window the control just made.
    HWND w = GetWindow(host.m_hWnd, GW_CHILD);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(same(screenRect(w), clientOnScreen(host.m_hWnd)));
    CComQIPtr<IOleInPlaceActiveObject> active(c.p);
    ASSERT_TRUE(active);
    HWND reported = nullptr;
    EXPECT_EQ(active->GetWindow(&reported), S_OK);
    EXPECT_EQ(reported, w);
    MSG key{w, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_EQ(active->TranslateAccelerator(&key), S_FALSE) << "not the control's key";
    // This pointer holds a reference of its own. Were it kept, the release of c would not be the
    // last one and the window would still be there.
    active.Release();
    c.Release();
    EXPECT_FALSE(IsWindow(w)) << "the last release takes the window along";
}

TEST_F(WindowedControlTest, AppendedLinesKeepTheLastLineInView)
{
    SrqHost host;
    CWnd ctl;
    ASSERT_TRUE(ctl.CreateControl("MvlTest.WinCtl", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 80}, &host, kCtlId));
    HWND log = GetWindow(ctl.m_hWnd, GW_CHILD);
    ASSERT_NE(log, nullptr);
    HDC dc = GetDC(log);
    // The line height depends on the font in the DC, so the font is selected before measuring and
    // the old one is put back before the DC is released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(log, dc);
    ASSERT_GT(tm.tmHeight, 0);
    RECT client;
    GetClientRect(log, &client);
    const LRESULT shown = std::max<LRESULT>(1, client.bottom / tm.tmHeight);
    CComPtr<IWinCtl> c = control(ctl);
    ASSERT_TRUE(c);
    const int lines = static_cast<int>(3 * shown + 2);
    for (int k = 1; k <= lines; ++k) {
        CComBSTR text(("line " + std::to_string(k)).c_str());
        ASSERT_EQ(c->addLine(text), S_OK);
        LRESULT count = SendMessageA(log, EM_GETLINECOUNT, 0, 0);
        LRESULT first = SendMessageA(log, EM_GETFIRSTVISIBLELINE, 0, 0);
        // The count equals k only if no line break follows the last line; a trailing one would add
        // an empty line.
        ASSERT_EQ(count, k);
        EXPECT_LE(first, count - 1) << "line " << k;
        EXPECT_GT(first + shown, count - 1) << "line " << k << " out of view";
    }
    EXPECT_GT(SendMessageA(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the log scrolled";
    char last[32] = {};
    int len = GetWindowTextLengthA(log);
    // One character more than the text, for the null GetWindowTextA writes; the resize below cuts
    // it off again.
    std::string all(static_cast<size_t>(len) + 1, '\0');
    GetWindowTextA(log, all.data(), len + 1);
    all.resize(static_cast<size_t>(len));
    std::snprintf(last, sizeof last, "line %d", lines);
    EXPECT_EQ(all.substr(all.rfind('\n') + 1), last);
}

// The status thread's frames: a mask, three status values that meet it and one
// that does not.
void sendFrames(IWinCtl* c)
{
    // Sets the mask 0x40. Of the four values after it, 0x40, 0x40 and 0x41 share that bit and 0x01
    // does not, which gives three requests out of five frames.
    c->statusFrame(7, 0x40);
    c->statusFrame(8, 0x40);
    c->statusFrame(8, 0x01);
    c->statusFrame(8, 0x40);
    c->statusFrame(8, 0x41);
}
constexpr LONG kFrames = 5;
constexpr int kRequests = 3;

TEST_F(WindowedControlTest, TheStatusThreadsEventReachesTheHostOnlyThroughTheWindow)
{
    struct Case {
        LONG post;
        HRESULT fired;  // what the sink answered the last firing
        int handled;    // the host's handler calls
    } cases[] = {
        {0, RPC_E_WRONG_THREAD, 0},  // fired on the status thread: refused, no handler
        {1, S_OK, kRequests},        // posted to the window, fired there: once per frame
    };
    for (const Case& k : cases) {
        // A new host and control for each case, so srqs starts at 0 and no event of one case is
        // counted in the next.
        SrqHost host;
        CWnd ctl;
        ASSERT_TRUE(ctl.CreateControl("MvlTest.WinCtl", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 40}, &host, kCtlId));
        CComPtr<IWinCtl> c = control(ctl);
        ASSERT_TRUE(c);
        // Chosen before the first frame is sent, since the status thread may fire as soon as
        // frames arrive.
        ASSERT_EQ(c->put_postToWindow(k.post), S_OK);
        sendFrames(c);
        LONG handled = 0;
        ASSERT_EQ(c->waitFrames(kFrames, 20000, &handled), S_OK);
        // Counts frames the control has worked through, not events delivered, so it is 5 in both
        // cases, even where the sink refuses the firing.
        ASSERT_EQ(handled, kFrames) << "post " << k.post;
        // Every post the thread made is in this thread's queue by now.
        pump();
        LONG fired = 0;
        c->get_lastFire(&fired);
        EXPECT_EQ(fired, k.fired) << "post " << k.post;
        EXPECT_EQ(host.srqs, k.handled) << "post " << k.post;
    }
}

}  // namespace
