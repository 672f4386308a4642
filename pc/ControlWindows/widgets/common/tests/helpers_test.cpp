// The panel helpers and painting: CParamBinding on the fake instrument server (the message
// box for no name, the retries while the server is away, what flows while it
// waits, the listener it carries) and the dialog-scaling pair.
#include "widget_environment.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "controls/controls.h"
#include "dialog_scaling.h"
#include "kernel/wait.h"
#include "param_binding.h"
#include "print/print.h"
#include "widget_paint.h"
#include "scope_server.h"
#include "server_list.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("widgethelpers"));

const char* const kAddressName = "gpibMgr_address";

// The test's clock: milliseconds of its own, moved on by every reading.
std::atomic<DWORD> now{0};
DWORD step = 100;
DWORD testClock() { return now += step; }
// Whether the wait cursor showed at a reading of the clock.
std::atomic<bool> cursorSeen{false};
bool waitCursorShown() { return GetCursor() == LoadCursorA(nullptr, IDC_WAIT); }

struct Counter : CParamUpdateTarget {
    int calls = 0;
    void ParamChanged(long, long, long, CComPtr<IChgNotifyData>, CParamBase*) override { ++calls; }
};

// A window class that counts what reaches it.
struct Seen {
    int clicks = 0, paints = 0;
} seen;
LRESULT CALLBACK countingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_LBUTTONDOWN) ++seen.clicks;
    if (msg == WM_PAINT) {
        ++seen.paints;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.reset();
        now = 0;
        step = 100;
        CParamBinding::s_clock = &testClock;
        CParamBinding::s_pauseMs = 3000;
        ScopeServerInit();
    }
    void TearDown() override
    {
        ScopeServerClose();
        CParamBinding::s_clock = &::GetTickCount;
        fake.reset();
        pumpMessages();
    }
    fakeisdb::Table& fake = fakeisdb::Table::instance();
};

}  // namespace

TEST_F(HelpersTest, AnEmptyNameShowsAnOwnerlessBoxAndBindsNothing)
{
    std::atomic<bool> ownerless{false}, found{false};
    std::string text;
    std::thread driver([&] {
        // The box once it shows its text.
        for (int i = 0; i < 2000 && text.empty(); ++i) {
            HWND box = FindWindowA(nullptr, "MvlScope - Error");
            if (box && IsWindowVisible(box)) {
                for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                    char buf[256];
                    GetWindowTextA(c, buf, sizeof buf);
                    if (std::string(buf).find("unnamed") != std::string::npos) text = buf;
                }
                if (!text.empty()) {
                    found = true;
                    ownerless = GetWindow(box, GW_OWNER) == nullptr;
                    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    return;
                }
            }
            Sleep(10);
        }
    });
    CParamBinding binding{CString(""), CString("")};
    driver.join();
    EXPECT_TRUE(found.load());
    EXPECT_TRUE(ownerless.load());
    EXPECT_EQ(text, "Attempt to connect to unnamed parameter failed.");
    EXPECT_EQ(binding.m_param, nullptr);
    CParamBase* out = reinterpret_cast<CParamBase*>(1);
    std::thread again([&] {
        for (int i = 0; i < 2000; ++i) {
            HWND box = FindWindowA(nullptr, "MvlScope - Error");
            if (box && IsWindowVisible(box)) {
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            Sleep(10);
        }
    });
    EXPECT_EQ(binding.Connect(CString(""), out), 0);
    again.join();
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(fake.count("CreateInstance"), 0u);
}

TEST_F(HelpersTest, ABindingMadeWhileTheServerIsAwaySucceedsOnALaterTry)
{
    // The server comes when the test's clock passes 7 s; the library's own
    // waits for the link are real (5 s at most per try).
    fake.setState(fakeisdb::State::Absent);
    cursorSeen = false;
    CParamBinding::s_clock = [] {
        const DWORD t = now += 3500;
        if (waitCursorShown()) cursorSeen = true;
        if (t >= 7000) fakeisdb::Table::instance().setState(fakeisdb::State::Up);
        return t;
    };
    CParamBinding::s_pauseMs = 3000;
    fake.setLong(kAddressName, -1, 4);
    const auto start = std::chrono::steady_clock::now();
    CParamBinding binding{CString(kAddressName), CString("")};
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(binding.m_param, nullptr);
    EXPECT_TRUE(binding.m_param->IsConnected());
    EXPECT_GE(now.load(), 7000u);
    EXPECT_LT(now.load(), 30000u);
    EXPECT_TRUE(cursorSeen.load());
    EXPECT_FALSE(waitCursorShown());
    EXPECT_EQ(binding.SyncGetLongValue(-1), 4);
    EXPECT_LT(took, 25.0);
}

TEST_F(HelpersTest, AnUnknownNameGivesUpAfterThirtySecondsWhileOnlyKeysFlow)
{
    WNDCLASSA c{};
    c.lpfnWndProc = countingProc;
    c.lpszClassName = "HelpersCounting";
    RegisterClassA(&c);
    HWND top = CreateWindowExA(0, "HelpersCounting", "top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, top, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    pumpMessages();
    seen = {};
    SetFocus(edit);
    PostMessageA(edit, WM_CHAR, 'k', 1);
    PostMessageA(top, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 50));
    InvalidateRect(top, nullptr, TRUE);

    fake.clearJournal();
    cursorSeen = false;
    CParamBinding::s_clock = [] {
        if (waitCursorShown()) cursorSeen = true;
        return now += 100;
    };
    CParamBinding binding{CString("noSuchMgr_parameter"), CString("")};
    EXPECT_EQ(binding.m_param, nullptr);
    EXPECT_GE(now.load(), 30000u);
    EXPECT_LT(now.load(), 40000u);
    EXPECT_TRUE(cursorSeen.load());
    EXPECT_FALSE(waitCursorShown());

    // The key reached the edit meanwhile; the click and the paint are still waiting.
    char buf[16] = {};
    GetWindowTextA(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "k");
    EXPECT_EQ(seen.clicks, 0);
    EXPECT_EQ(seen.paints, 0);
    pumpMessages();
    EXPECT_EQ(seen.clicks, 1);
    EXPECT_GE(seen.paints, 1);
    DestroyWindow(top);
}

TEST_F(HelpersTest, TheCallersListenerReplacesTheOwnOneUntilTheBindingGoes)
{
    fake.setLong(kAddressName, -1, 2);
    Counter mine;
    {
        CParamBinding binding{CString(kAddressName), CString("")};
        ASSERT_NE(binding.m_param, nullptr);
        EXPECT_EQ(binding.GetLongValue(-1), 2);
        EXPECT_EQ(binding.SetLongValue(5, -1), 0);
        pumpMessages();
        EXPECT_EQ(fake.longValue(kAddressName, -1), 5);
        EXPECT_EQ(mine.calls, 0);

        binding.SetUpdateTarget(&mine);
        EXPECT_EQ(binding.m_param->RemoveUpdateTarget(&mine), 1);   // it was there
        binding.m_param->AddUpdateTarget(&mine);
        fake.notify(kAddressName, -1);
        pumpMessages();
        EXPECT_EQ(mine.calls, 1);
        EXPECT_EQ(binding.SetStringValue(CString("7"), -1), 0);
        pumpMessages();
        EXPECT_EQ(mine.calls, 2);
        EXPECT_EQ(binding.GetLongValue(-1), 7);
        fake.clearJournal();
    }
    // Gone: disconnected, and the caller's listener hears nothing more.
    EXPECT_EQ(fake.count("RemoveISDBParamNotification"), 1u);
    fake.notify(kAddressName, -1);
    pumpMessages();
    EXPECT_EQ(mine.calls, 2);
}

TEST_F(HelpersTest, AReadTheServerRefusesGivesBackTheAskedIndex)
{
    fake.setLong(kAddressName, -1, 9);
    CParamBinding binding{CString(kAddressName), CString("")};
    ASSERT_NE(binding.m_param, nullptr);
    EXPECT_EQ(binding.SyncGetLongValue(-1), 9);
    fake.failOn("SyncGetISDBParamValue", static_cast<HRESULT>(0x80004005));
    for (long index : {-1L, 2L}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(binding.SyncGetLongValue(index), index);
    }
    fake.failOn("SyncGetISDBParamValue", S_OK, 0);
}

TEST_F(HelpersTest, AGivenUpBindingReadsBackTheAskedIndexAndSaysSo)
{
    CParamBinding::s_clock = [] { return now += 1000; };
    CParamBinding binding{CString("noSuchMgr_parameter"), CString("")};
    ASSERT_EQ(binding.m_param, nullptr);
    EXPECT_GE(now.load(), 30000u);
    for (long index : {-1L, 0L, 3L, 7L}) {
        SCOPED_TRACE(index);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(binding.GetLongValue(index), index);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "CParamBinding: GetLongValue(" + std::to_string(index) + ") without a parameter\n");
    }
}

// ---- dialog scaling ------------------------------------------------------------------------

namespace {

HWND makeDialog(int width, int height, HWND parent)
{
    return CreateWindowExA(0, "STATIC", "dialog", WS_CHILD, 0, 0, width, height, parent, nullptr, nullptr, nullptr);
}
HWND makeChild(HWND dialog, int l, int t, int r, int b)
{
    return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, l, t, r - l, b - t, dialog, nullptr, nullptr, nullptr);
}
RECT inParent(HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(GetParent(child), &tl);
    ScreenToClient(GetParent(child), &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

}  // namespace

TEST_F(HelpersTest, ADialogDesignedNarrowerIsPlacedAndItsChildrenScaledByTheWidthRatio)
{
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
    HWND dialog = makeDialog(400, 200, host);
    HWND child = makeChild(dialog, 10, 20, 110, 45);
    HWND second = makeChild(dialog, 0, 0, 3, 3);
    EXPECT_EQ(PlaceAndScaleDialog(dialog, 0, 0, 600, 300), 1);
    RECT r = inParent(child);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({15, 30, 165, 67}));
    r = inParent(second);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({0, 0, 4, 4}));
    r = inParent(dialog);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({0, 0, 600, 300}));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetWindow(host, GW_CHILD), dialog);   // on top
    DestroyWindow(host);
}

TEST_F(HelpersTest, ScalingStopsAfterFiveHundredAndOneChildren)
{
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    HWND dialog = makeDialog(400, 200, host);
    std::vector<HWND> children;
    for (int i = 0; i < 502; ++i) children.push_back(makeChild(dialog, 10, 20, 110, 45));
    ScaleChildWindows(dialog, 1.5);
    // z-order from the first child: the 502nd is the last one made
    int scaled = 0;
    HWND last = nullptr;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r = inParent(c);
        if (r.right == 165) ++scaled;
        last = c;
    }
    EXPECT_EQ(scaled, 501);
    RECT r = inParent(last);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({10, 20, 110, 45}));

    // No children: the dialog is placed and nothing else happens.
    HWND empty = makeDialog(400, 200, host);
    EXPECT_EQ(PlaceAndScaleDialog(empty, 0, 0, 600, 300), 1);
    EXPECT_EQ(GetWindow(empty, GW_CHILD), nullptr);
    DestroyWindow(host);
}

TEST(ScaleFactors, TheScreenAgainstTheDesignedSixForty)
{
    EXPECT_DOUBLE_EQ(g_horizontalScale, GetSystemMetrics(SM_CXSCREEN) / 640.0);
    EXPECT_DOUBLE_EQ(g_verticalScale, GetSystemMetrics(SM_CYSCREEN) / 480.0);
}

// ---- painting ----------------------------------------------------------------------------

TEST(WidgetPaintTest, OnScreenItDrawsOffScreenAndCopiesOneBlockIntoPlace)
{
    HDC screen = GetDC(nullptr);
    CDC target;
    target.Attach(CreateCompatibleDC(screen));
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 60);
    HGDIOBJ old = SelectObject(target.m_hDC, bitmap);
    target.FillSolidRect(CRect(0, 0, 80, 60), RGB(0, 0, 0));
    HDC drawnInto = nullptr;
    CRect given;
    WidgetPaint(&target, CRect(10, 20, 50, 40), [&](CDC& dc, const CRect& r) {
        drawnInto = dc.m_hDC;
        given = r;
        dc.FillSolidRect(&r, RGB(39, 78, 117));
        dc.FillSolidRect(CRect(0, 0, 1, 1), RGB(255, 255, 255));   // the block's own corner
    });
    EXPECT_NE(drawnInto, target.m_hDC);
    EXPECT_EQ(given, CRect(0, 0, 40, 20));
    EXPECT_EQ(GetPixel(target.m_hDC, 10, 20), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(target.m_hDC, 49, 39), RGB(39, 78, 117));
    EXPECT_EQ(GetPixel(target.m_hDC, 9, 20), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target.m_hDC, 50, 39), RGB(0, 0, 0));
    SelectObject(target.m_hDC, old);
    DeleteObject(bitmap);
    DeleteDC(target.Detach());
    ReleaseDC(nullptr, screen);
}

TEST(WidgetPaintTest, APrinterIsDrawnStraightIntoItsContext)
{
    HDC printer = CreateDCA("WINSPOOL", "MvlScope PDF", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    CDC dc;
    dc.Attach(printer);
    EXPECT_TRUE(WidgetIsPrinting(&dc));
    HDC drawnInto = nullptr;
    CRect given;
    WidgetPaint(&dc, CRect(100, 200, 300, 260), [&](CDC& into, const CRect& r) {
        drawnInto = into.m_hDC;
        given = r;
    });
    EXPECT_EQ(drawnInto, printer);
    EXPECT_EQ(given, CRect(100, 200, 300, 260));
    DeleteDC(dc.Detach());
}
