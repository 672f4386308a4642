// Menus from compiled resources: queries and edits, the window's bar, accelerators,
// F1's help request, and the menu loop of the bar and of TrackPopupMenu worked by
// injected mouse and keys. Positions come from the documented layout, measured
// here in the same font.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../user/tests/watchdog.h"
#include "base/errors.h"
#include "base/last_error.h"
#include "controls/controls.h"
#include "controls/menu.h"
#include "gdi/surface.h"
#include "kernel/module.h"
#include "kernel/process.h"
#include "user/display_sink.h"
#include "user/menu_host.h"
#include "user/paint.h"

namespace {

void settle()
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int quiet = 0;
    while (quiet < 3 && std::chrono::steady_clock::now() < until) {
        quiet = win32::allQueuesIdle() ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool waitFor(const std::function<bool()>& ready)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string text(HMENU m, UINT which, UINT flags)
{
    char buf[64] = "";
    GetMenuStringA(m, which, buf, sizeof buf, flags);
    return buf;
}

// The layout rules, measured in the menu font.
struct Font {
    int height = 0;
    int width(const std::string& s) const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE z{};
        GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &z);
        DeleteDC(dc);
        return z.cx;
    }
    Font()
    {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        height = tm.tmHeight;
        DeleteDC(dc);
    }
    int barRow() const { return height + 6; }
    int popupRow() const { return height + 5; }
};

TEST(MenuTest, CompiledMenuReadsBackByPositionAndByCommand)
{
    HMENU m = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetMenuItemCount(m), 3);
    HMENU file = GetSubMenu(m, 0);
    HMENU view = GetSubMenu(m, 1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(view), 7);
    EXPECT_EQ(text(m, 1, MF_BYPOSITION), "&View");
    EXPECT_EQ(text(m, 101, MF_BYCOMMAND), "&Print...\tCtrl+P");   // inside a pop-up
    EXPECT_EQ(text(m, 33336, MF_BYCOMMAND), "(None)");            // two levels down
    EXPECT_EQ(GetMenuStringA(m, 101, nullptr, 0, MF_BYCOMMAND), 16);
    char small[4];
    EXPECT_EQ(GetMenuStringA(m, 101, small, sizeof small, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "&Pr");
    EXPECT_EQ(GetMenuItemID(view, 1), 201u);
    EXPECT_EQ(GetMenuItemID(view, 6), static_cast<UINT>(-1));      // a pop-up
    struct State {
        UINT which, flags, state;
    } states[] = {
        {200, MF_BYCOMMAND, 0},
        {204, MF_BYCOMMAND, MF_GRAYED},
        {4, MF_BYPOSITION, MF_SEPARATOR},
        {1, MF_BYPOSITION, (7u << 8) | MF_POPUP},  // of the bar: the View pop-up and its count
        {999, MF_BYCOMMAND, static_cast<UINT>(-1)},
        {9, MF_BYPOSITION, static_cast<UINT>(-1)},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.which);
        EXPECT_EQ(GetMenuState(s.flags == MF_BYPOSITION && s.which == 4 ? view : m, s.which, s.flags), s.state);
    }
    HMENU simple = LoadMenuA(nullptr, MAKEINTRESOURCEA(161));
    EXPECT_EQ(GetMenuState(simple, 401, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_TRUE(DestroyMenu(simple));
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(view));  // the pop-ups go with their menu
}

TEST(MenuTest, BadInputGivesANullMenuAndAnErrorAndChangesNothing)
{
    HMODULE bad = LoadLibraryA("mvlbadmenu.dll");
    ASSERT_NE(bad, nullptr);
    struct Case {
        const char* name;
        HINSTANCE module;
        int id;
        bool accel;
        DWORD error;
    } cases[] = {
        {"menu id none has", nullptr, 4242, false, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"truncated menu", bad, 900, false, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"accelerator id none has", nullptr, 4242, true, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"truncated accelerators", bad, 900, true, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        void* h = c.accel ? static_cast<void*>(LoadAcceleratorsA(c.module, MAKEINTRESOURCEA(c.id)))
                          : static_cast<void*>(LoadMenuA(c.module, MAKEINTRESOURCEA(c.id)));
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    FreeLibrary(bad);

    // A command no menu holds: -1 and every item as it was.
    HMENU m = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    auto states = [&] {
        std::vector<UINT> all;
        for (UINT id : {100u, 101u, 102u, 200u, 201u, 202u, 203u, 204u, 210u, 211u, 300u, 33336u})
            all.push_back(GetMenuState(m, id, MF_BYCOMMAND));
        return all;
    };
    auto before = states();
    EXPECT_EQ(CheckMenuItem(m, 7777, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(m, 7777, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(m, 3, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_FALSE(DeleteMenu(m, 7777, MF_BYCOMMAND));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
    EXPECT_FALSE(ModifyMenuA(m, 0, MF_BYPOSITION | MF_POPUP, 0x12345, "&Bad"));  // no such pop-up
    EXPECT_EQ(states(), before);
    EXPECT_EQ(text(m, 0, MF_BYPOSITION), "&File");
    DestroyMenu(m);
    // A destroyed handle is refused, not followed.
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(CheckMenuItem(m, 100, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_FALSE(AppendMenuA(m, MF_STRING, 5, "x"));
    EXPECT_EQ(TranslateAcceleratorA(nullptr, reinterpret_cast<HACCEL>(0x77), nullptr), 0);
}

TEST(MenuTest, EditsChangeTheItemsTheyName)
{
    HMENU m = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    HMENU view = GetSubMenu(m, 1);
    HMENU zoom = GetSubMenu(view, 6);
    // Inserted by position and before a command (in the pop-up that holds it).
    EXPECT_TRUE(InsertMenuA(view, 0, MF_BYPOSITION | MF_STRING, 250, "&First"));
    EXPECT_TRUE(InsertMenuA(m, 211, MF_BYCOMMAND | MF_STRING, 251, "Zoom &Half"));
    EXPECT_TRUE(AppendMenuA(zoom, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenuA(zoom, MF_STRING | MF_GRAYED, 252, "&Last"));
    EXPECT_EQ(text(m, 250, MF_BYCOMMAND), "&First");
    EXPECT_EQ(text(zoom, 1, MF_BYPOSITION), "Zoom &Half");
    EXPECT_EQ(GetMenuItemCount(zoom), 5);
    EXPECT_EQ(GetMenuState(m, 252, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    // Deleted by command from a pop-up two levels down.
    EXPECT_TRUE(DeleteMenu(m, 210, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(zoom), 4);
    EXPECT_EQ(GetMenuState(m, 210, MF_BYCOMMAND), static_cast<UINT>(-1));
    // A pop-up replaced by another resource's first pop-up: the old one goes,
    // the new one shows with its title.
    HMENU other = LoadMenuA(nullptr, MAKEINTRESOURCEA(161));
    HMENU math = GetSubMenu(m, 2);
    HMENU simple = GetSubMenu(other, 0);
    EXPECT_TRUE(RemoveMenu(other, 0, MF_BYPOSITION));  // kept: the caller owns it now
    EXPECT_TRUE(IsMenu(simple));
    EXPECT_TRUE(ModifyMenuA(m, 2, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(simple), "&Math  "));
    EXPECT_FALSE(IsMenu(math));
    EXPECT_EQ(text(m, 2, MF_BYPOSITION), "&Math  ");
    EXPECT_EQ(GetSubMenu(m, 2), simple);
    EXPECT_EQ(text(m, 400, MF_BYCOMMAND), "&Simple Math");
    // Text and bitmap items replaced in place.
    EXPECT_TRUE(ModifyMenuA(m, 100, MF_BYCOMMAND | MF_STRING, 105, "&Recall"));
    EXPECT_EQ(text(GetSubMenu(m, 0), 0, MF_BYPOSITION), "&Recall");
    HBITMAP pic = CreateBitmap(20, 10, 1, 32, nullptr);
    EXPECT_TRUE(AppendMenuA(m, MF_BITMAP, 104, reinterpret_cast<LPCSTR>(pic)));
    EXPECT_EQ(GetMenuState(m, 104, MF_BYCOMMAND), static_cast<UINT>(MF_BITMAP));
    // Check marks: the previous state back; radio marks over a range.
    EXPECT_EQ(CheckMenuItem(m, 200, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(m, 200, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_TRUE(CheckMenuRadioItem(m, 201, 203, 202, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(m, 202, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED | MFT_RADIOCHECK));
    EXPECT_TRUE(CheckMenuRadioItem(m, 201, 203, 203, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(m, 202, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(m, 203, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(m, 200, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));  // outside the range
    EXPECT_FALSE(CheckMenuRadioItem(m, 201, 203, 299, MF_BYCOMMAND));  // marks nothing in the range
    for (UINT id : {201u, 202u, 203u}) EXPECT_EQ(GetMenuState(m, id, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(EnableMenuItem(m, 201, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m, 201, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    DestroyMenu(m);
    DestroyMenu(other);
    DeleteObject(pic);
}

LRESULT CALLBACK plainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// A frame of the menu-loop tests: records commands, sizes and help requests.
struct Frame {
    HWND hwnd = nullptr;
    HWND child = nullptr;
    std::vector<UINT> commands;
    std::vector<std::string> notes;
    std::atomic<int> timerTicks{0};
    bool childAnswersHelp = false;
    std::function<void()> onPost;
};
Frame* gFrame = nullptr;

LRESULT CALLBACK plainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Frame* f = gFrame;
    if (f) {
        switch (msg) {
        case WM_COMMAND: f->commands.push_back(LOWORD(wp)); return 0;
        case WM_SIZE: f->notes.push_back("size " + std::to_string(HIWORD(lp))); break;
        case WM_TIMER: ++f->timerTicks; return 0;
        case WM_HELP: {
            auto* hi = reinterpret_cast<HELPINFO*>(lp);
            f->notes.push_back(std::string(h == f->child ? "child" : "frame") + " help " + std::to_string(hi->iCtrlId));
            if (h == f->child && f->childAnswersHelp) return TRUE;
            break;
        }
        case WM_INITMENUPOPUP: f->notes.push_back("initpopup"); break;
        case WM_APP:
            if (f->onPost) f->onPost();
            return 0;
        default: break;
        }
    }
    return DefWindowProcA(h, msg, wp, lp);
}

class MenuLoopTest : public ::testing::Test {
protected:
    Frame f;
    HACCEL accel = nullptr;
    void SetUp() override
    {
        static bool registered = [] {
            WNDCLASSA c{};
            c.lpfnWndProc = plainProc;
            c.lpszClassName = "MenuTestFrame";
            c.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            return RegisterClassA(&c) != 0;
        }();
        ASSERT_TRUE(registered);
        gFrame = &f;
        f.hwnd = CreateWindowExA(0, "MenuTestFrame", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
        f.child = CreateWindowExA(0, "MenuTestFrame", "view", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, f.hwnd,
                                  reinterpret_cast<HMENU>(59648), nullptr, nullptr);
        SetFocus(f.child);
        accel = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(128));
    }
    void TearDown() override
    {
        HMENU m = GetMenu(f.hwnd);
        DestroyWindow(f.hwnd);
        if (m) DestroyMenu(m);
        DestroyAcceleratorTable(accel);
        gFrame = nullptr;
    }
    // The frame's loop on this thread (with the accelerators) while drive() works
    // the input on another; ends when drive() returns.
    void run(const std::function<void()>& drive)
    {
        std::atomic<bool> finished{false};
        std::thread driver([&] {
            settle();
            drive();
            settle();
            finished = true;
            PostMessageA(f.hwnd, WM_NULL, 0, 0);
        });
        MSG m;
        while (!finished && GetMessageA(&m, nullptr, 0, 0) > 0) {
            if (TranslateAcceleratorA(f.hwnd, accel, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        driver.join();
    }
    static void key(UINT vk)
    {
        win32::injectKey(vk, true);
        win32::injectKey(vk, false);
        settle();
    }
    static void click(POINT p)
    {
        win32::injectMouseMove(p);
        win32::injectMouseButton(0, true, p);
        win32::injectMouseButton(0, false, p);
        settle();
    }
    // The visible pop-ups of this program from left to right: the first level,
    // then the submenu opened beside it.
    static HWND popup(int n = 0)
    {
        struct Collect {
            static BOOL CALLBACK each(HWND h, LPARAM l)
            {
                char cls[32] = "";
                GetClassNameA(h, cls, sizeof cls);
                DWORD pid = 0;
                GetWindowThreadProcessId(h, &pid);
                if (std::string(cls) == WC_MENU && IsWindowVisible(h) && pid == GetCurrentProcessId())
                    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
                return TRUE;
            }
        };
        std::vector<HWND> shown;
        EnumWindows(Collect::each, reinterpret_cast<LPARAM>(&shown));
        std::sort(shown.begin(), shown.end(), [](HWND a, HWND b) {
            RECT ra, rb;
            GetWindowRect(a, &ra);
            GetWindowRect(b, &rb);
            return ra.left < rb.left;
        });
        return static_cast<size_t>(n) < shown.size() ? shown[static_cast<size_t>(n)] : nullptr;
    }
};

TEST_F(MenuLoopTest, SetMenuGivesTheBarItsRowAndTakesItBack)
{
    Font font;
    RECT c;
    GetClientRect(f.hwnd, &c);
    EXPECT_EQ(c.bottom, 480);
    HMENU m = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    EXPECT_FALSE(SetMenu(f.child, m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CHILD_WINDOW_MENU));
    ASSERT_TRUE(SetMenu(f.hwnd, m));
    EXPECT_EQ(GetMenu(f.hwnd), m);
    GetClientRect(f.hwnd, &c);
    EXPECT_EQ(c.bottom, 480 - font.barRow());
    POINT o{0, 0};
    ClientToScreen(f.hwnd, &o);
    EXPECT_EQ(o.y, font.barRow());
    auto shot = win32::captureWindow(f.hwnd);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->row(font.barRow() - 1)[600], win32::gdi::toPixel(RGB(192, 192, 192)));
    ASSERT_TRUE(SetMenu(f.hwnd, nullptr));
    GetClientRect(f.hwnd, &c);
    EXPECT_EQ(c.bottom, 480);
    std::vector<std::string> sizes;
    for (auto& n : f.notes)
        if (n.rfind("size", 0) == 0) sizes.push_back(n);
    EXPECT_EQ(sizes, (std::vector<std::string>{"size " + std::to_string(480 - font.barRow()), "size 480"}));
    DestroyMenu(m);
}

TEST_F(MenuLoopTest, AcceleratorsAndF1)
{
    struct Case {
        const char* name;
        std::vector<UINT> keys;  // pressed in order, released in reverse
        bool childAnswers;
        std::vector<UINT> commands;
        std::vector<std::string> help;
    } cases[] = {
        {"Ctrl+P", {VK_CONTROL, 'P'}, false, {101}, {}},
        {"P alone", {'P'}, false, {}, {}},
        {"Ctrl+Q", {VK_CONTROL, 'Q'}, false, {}, {}},
        {"F5", {VK_F5}, false, {103}, {}},
        {"F1 unanswered", {VK_F1}, false, {}, {"child help 59648", "frame help 59648"}},
        {"F1 answered", {VK_F1}, true, {}, {"child help 59648"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.commands.clear();
        f.notes.clear();
        f.childAnswersHelp = c.childAnswers;
        run([&] {
            for (UINT k : c.keys) win32::injectKey(k, true);
            for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) win32::injectKey(*it, false);
        });
        EXPECT_EQ(f.commands, c.commands);
        std::vector<std::string> help;
        for (auto& n : f.notes)
            if (n.find("help") != std::string::npos) help.push_back(n);
        EXPECT_EQ(help, c.help);
    }
}

TEST_F(MenuLoopTest, BarClicksAndKeysRunTheItemsCommandOnce)
{
    Font font;
    HMENU m = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    ASSERT_TRUE(SetMenu(f.hwnd, m));
    // The View title: after File's width; its items one row each, 2 pixels in.
    int viewX = font.width("File") + 16 + 8;
    POINT title{viewX, font.barRow() / 2};
    auto itemAt = [&](int row, int separators = 0) {
        RECT r;
        GetWindowRect(popup(), &r);
        return POINT{r.left + 30, r.top + 2 + row * font.popupRow() + separators * 7 + font.popupRow() / 2};
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<UINT> commands;
    } cases[] = {
        {"a click on an item", [&] { click(title); ASSERT_NE(popup(), nullptr); click(itemAt(1)); }, {201}},
        {"greyed, separator, outside",
         [&] {
             click(title);
             click(itemAt(4, 1));   // "Locked": greyed
             RECT r;
             GetWindowRect(popup(), &r);
             click(POINT{r.left + 30, r.top + 2 + 4 * font.popupRow() + 3});  // the separator
             EXPECT_NE(popup(), nullptr);
             click(POINT{500, 400});
         },
         {}},
        {"Alt, V, Down, Enter", [&] { key(VK_MENU); key('V'); key(VK_DOWN); key(VK_RETURN); }, {201}},
        {"a submenu by the mouse",
         [&] {
             click(title);
             win32::injectMouseMove(itemAt(5, 1));  // "Zoom": its pop-up opens
             settle();
             ASSERT_NE(popup(1), nullptr);
             RECT r;
             GetWindowRect(popup(1), &r);
             click(POINT{r.left + 30, r.top + 2 + font.popupRow() + font.popupRow() / 2});
         },
         {211}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.commands.clear();
        run(c.act);
        EXPECT_EQ(f.commands, c.commands);
        EXPECT_EQ(popup(), nullptr);  // the loop has ended
    }
}

// Escape after a click on a title closes its pop-up and leaves the bar as it was;
// after the keyboard opened it, the title stays lit for the next key until a
// second Escape.
TEST_F(MenuLoopTest, EscapeGivesTheBarBackAsTheMenuWasOpened)
{
    Font font;
    HMENU m = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    ASSERT_TRUE(SetMenu(f.hwnd, m));
    POINT title{font.width("File") + 16 + 8, font.barRow() / 2};
    // The lit title's pixels in the bar row.
    auto lit = [&] {
        auto shot = win32::captureWindow(f.hwnd);
        RECT bar;
        GetWindowRect(f.hwnd, &bar);
        int n = 0;
        for (int y = 0; y < font.barRow() + 4 && y < shot->height; ++y)
            for (int x = 0; x < shot->width; ++x) n += shot->row(y)[x] == 0x000080;
        return n;
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        bool litAfterOneEscape;
    } cases[] = {
        {"a click", [&] { click(title); }, false},
        {"Alt, V, Down", [&] { key(VK_MENU); key('V'); key(VK_DOWN); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int openLit = -1, afterOne = -1, afterTwo = -1;
        run([&] {
            c.open();
            ASSERT_NE(popup(), nullptr);
            openLit = lit();
            key(VK_ESCAPE);
            EXPECT_EQ(popup(), nullptr);
            afterOne = lit();
            if (c.litAfterOneEscape) key(VK_ESCAPE);
            afterTwo = lit();
        });
        EXPECT_GT(openLit, 20);
        EXPECT_EQ(afterOne > 0, c.litAfterOneEscape) << afterOne;
        EXPECT_EQ(afterTwo, 0);
    }
}

// A pop-up that fits the screen but not below its title is moved up over the
// title: the release of the click that opened it, still on the title, lies on an
// item the user never pointed at, and must leave the pop-up open.
TEST_F(MenuLoopTest, APopUpOverItsTitleTakesNoCommandFromTheClickThatOpenedIt)
{
    Font font;
    HMENU bar = CreateMenu();
    HMENU tall = CreatePopupMenu();
    // As many rows as the screen holds, then separators, to leave less than one
    // separator of the screen above it.
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    const int rows = (sh - 4) / font.popupRow();
    const int separators = (sh - 4) % font.popupRow() / 7;
    const int top = sh - 4 - rows * font.popupRow() - separators * 7;
    for (int k = 0; k < rows; ++k)
        AppendMenuA(tall, MF_STRING, static_cast<UINT_PTR>(500 + k), ("Item " + std::to_string(k)).c_str());
    for (int k = 0; k < separators; ++k)
        AppendMenuA(tall, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tall), "&Tall");
    ASSERT_TRUE(SetMenu(f.hwnd, bar));
    const POINT title{10, font.barRow() / 2};
    ASSERT_LT(top + 2, title.y);
    // The row of its item under the title.
    const int under = (title.y - top - 2) / font.popupRow();
    auto itemCentre = [&](int row) { return POINT{30, top + 2 + row * font.popupRow() + font.popupRow() / 2}; };
    // The title pressed; once the loop holds the mouse, a move to where the pointer
    // already is (the display gives one when a window appears under it) and the release.
    auto pressTitle = [&] {
        win32::injectMouseMove(title);
        win32::injectMouseButton(0, true, title);
        settle();
        ASSERT_NE(popup(), nullptr);
        RECT r;
        GetWindowRect(popup(), &r);
        ASSERT_EQ(r.top, top);
        ASSERT_EQ(r.bottom, sh);
        ASSERT_TRUE(PtInRect(&r, title)) << "the pop-up does not cover its title";
        win32::injectMouseMove(title);
        win32::injectMouseButton(0, false, title);
        settle();
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<UINT> commands;
    } cases[] = {
        {"the title clicked, then outside",
         [&] {
             pressTitle();
             EXPECT_NE(popup(), nullptr) << "the release on the title closed the pop-up";
             click(POINT{600, 470});
         },
         {}},
        {"the title clicked, then an item pressed and released where the pointer is not",
         [&] {
             pressTitle();
             POINT p = itemCentre(under + 3);
             win32::injectMouseButton(0, true, p);
             win32::injectMouseButton(0, false, p);
             settle();
         },
         {static_cast<UINT>(500 + under + 3)}},
        {"the title clicked, then the item under it pressed again",
         [&] {
             pressTitle();
             win32::injectMouseButton(0, true, title);
             win32::injectMouseButton(0, false, title);
             settle();
         },
         {static_cast<UINT>(500 + under)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.commands.clear();
        run(c.act);
        EXPECT_EQ(f.commands, c.commands);
        EXPECT_EQ(popup(), nullptr);
    }
    SetMenu(f.hwnd, nullptr);
    DestroyMenu(bar);
}

// The open pop-ups as the test socket lists them: the innermost one's strips and
// its items' screen rectangles.
struct Listed {
    int popups = 0;
    bool scrolls = false;
    RECT up{}, down{};
    bool canUp = false, canDown = false;
    std::vector<UINT> ids;
    std::vector<RECT> rects;
    RECT of(UINT id) const
    {
        for (size_t k = 0; k < ids.size(); ++k)
            if (ids[k] == id) return rects[k];
        return RECT{};
    }
};

Listed listed()
{
    Listed out;
    std::string all = win32::installedMenuHost()->describe({});
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        std::string line = all.substr(at, end - at);
        at = end == std::string::npos ? all.size() : end + 1;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int e = 0;
        char dir[8] = "";
        unsigned id = 0;
        int en = 0, pop = 0, chk = 0;
        if (line.rfind("popup ", 0) == 0) {
            out = Listed{out.popups + 1};
        } else if (std::sscanf(line.c_str(), "scroll %7s %d %d %d %d %d", dir, &x0, &y0, &x1, &y1, &e) == 6) {
            RECT r{x0, y0, x1, y1};
            out.scrolls = true;
            (std::string(dir) == "up" ? out.up : out.down) = r;
            (std::string(dir) == "up" ? out.canUp : out.canDown) = e != 0;
        } else if (std::sscanf(line.c_str(), "item %u \"%*[^\"]\" %d %d %d %d %d %d %d", &id, &en, &pop, &chk, &x0, &y0,
                               &x1, &y1) == 8) {
            out.ids.push_back(id);
            out.rects.push_back(RECT{x0, y0, x1, y1});
        }
    }
    return out;
}

POINT centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A pop-up of 60 items is taller than the 640 x 480 screen: it is cut at the
// screen's bottom and scrolls by its strips and the keys. Every item can be lit
// and chosen by the keyboard and by the mouse; a lit item lies wholly on the
// screen, between the strips, and shows lit; the strips scroll by a click and
// while the pointer rests on them.
TEST_F(MenuLoopTest, APopUpTallerThanTheScreenScrollsToEveryItem)
{
    Font font;
    const int n = 60;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(sh, 480);
    HMENU bar = CreateMenu();
    HMENU tall = CreatePopupMenu();
    for (int k = 0; k < n; ++k)
        AppendMenuA(tall, MF_STRING, static_cast<UINT_PTR>(500 + k), ("Item " + std::to_string(k)).c_str());
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tall), "&Tall");
    ASSERT_TRUE(SetMenu(f.hwnd, bar));
    const POINT title{10, font.barRow() / 2};
    const UINT hot = win32::gdi::toPixel(RGB(0, 0, 128));
    // The item shown, lit (the lit colour inside its rectangle, in no other row)
    // and wholly on the screen between the strips.
    auto checkLit = [&](UINT id) {
        Listed l = listed();
        RECT r = l.of(id), w;
        GetWindowRect(popup(), &w);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= sw && r.bottom <= sh) << id;
        EXPECT_TRUE(r.top >= l.up.bottom && r.bottom <= l.down.top) << id << " " << r.top << " " << r.bottom;
        auto shot = win32::captureWindow(popup());
        ASSERT_TRUE(shot);
        int inside = 0, outside = 0;
        for (int y = 0; y < shot->height; ++y) {
            bool in = y + w.top >= r.top && y + w.top < r.bottom;
            for (int x = 0; x < shot->width; ++x)
                if (shot->row(y)[x] == hot) ++(in ? inside : outside);
        }
        EXPECT_GT(inside, 100) << id;
        EXPECT_EQ(outside, 0) << id;
    };

    // Where it opens: below the bar, cut at the screen's bottom; the top strip
    // grey, the bottom one black; the items past the bottom strip not shown.
    run([&] {
        click(title);
        ASSERT_NE(popup(), nullptr);
        RECT w;
        GetWindowRect(popup(), &w);
        EXPECT_EQ(w.top, font.barRow());
        EXPECT_EQ(w.bottom, sh);
        Listed l = listed();
        ASSERT_TRUE(l.scrolls);
        ASSERT_EQ(l.ids.size(), static_cast<size_t>(n));
        EXPECT_EQ(l.up.top, w.top + 2);
        EXPECT_EQ(l.down.bottom, sh - 2);
        EXPECT_FALSE(l.canUp);
        EXPECT_TRUE(l.canDown);
        EXPECT_EQ(l.rects[0].top, l.up.bottom);
        int visible = (l.down.top - l.up.bottom) / font.popupRow();
        EXPECT_LE(l.rects[static_cast<size_t>(visible - 1)].bottom, l.down.top);
        EXPECT_GT(l.rects[static_cast<size_t>(visible)].bottom, l.down.top);
        // A click below the last shown item, on the strip, scrolls and chooses nothing.
        win32::injectMouseButton(0, true, centre(l.down));
        win32::injectMouseButton(0, false, centre(l.down));
        settle();
        Listed after = listed();
        EXPECT_TRUE(after.canUp);
        EXPECT_EQ(after.rects[1].top, l.rects[0].top);
        key(VK_ESCAPE);
    });
    EXPECT_TRUE(f.commands.empty());

    // The keyboard: Down lights each item in turn (scrolling it into view), on
    // past the last to the first, and Up from the first to the last.
    run([&] {
        key(VK_MENU);
        key('T');
        ASSERT_NE(popup(), nullptr);
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE(k);
            checkLit(static_cast<UINT>(500 + k));
            key(VK_DOWN);
        }
        checkLit(500);
        EXPECT_FALSE(listed().canUp);
        key(VK_UP);
        checkLit(500 + n - 1);
        EXPECT_FALSE(listed().canDown);
        key(VK_ESCAPE);
        key(VK_ESCAPE);
    });
    // Every item chosen by the keyboard.
    for (int k = 0; k < n; ++k) {
        f.commands.clear();
        run([&] {
            key(VK_MENU);
            key('T');
            for (int d = 0; d < k; ++d) {
                win32::injectKey(VK_DOWN, true);
                win32::injectKey(VK_DOWN, false);
            }
            key(VK_RETURN);
        });
        EXPECT_EQ(f.commands, std::vector<UINT>{static_cast<UINT>(500 + k)}) << k;
    }

    // The mouse: clicks on the bottom strip until the item shows, then on the item.
    // Each item lit by pointing at it; a lit item scrolled away by the strip goes out.
    std::vector<int> clicksFor(n, 0);
    f.commands.clear();
    run([&] {
        click(title);
        int clicks = 0;
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE(k);
            Listed l = listed();
            while (l.of(static_cast<UINT>(500 + k)).bottom > l.down.top && l.canDown) {
                win32::injectMouseButton(0, true, centre(l.down));
                win32::injectMouseButton(0, false, centre(l.down));
                settle();
                ++clicks;
                l = listed();
            }
            clicksFor[static_cast<size_t>(k)] = clicks;
            win32::injectMouseMove(centre(l.of(static_cast<UINT>(500 + k))));
            settle();
            checkLit(static_cast<UINT>(500 + k));
        }
        // The strip clicked with the last item lit: nothing is lit, the item scrolled away.
        Listed l = listed();
        for (int c = 0; c <= clicks; ++c) {
            win32::injectMouseButton(0, true, centre(l.up));
            win32::injectMouseButton(0, false, centre(l.up));
        }
        settle();
        l = listed();
        EXPECT_FALSE(l.canUp);
        EXPECT_GT(l.of(500 + n - 1).top, l.down.top);
        auto shot = win32::captureWindow(popup());
        int lit = 0;
        for (int y = 0; y < shot->height; ++y)
            for (int x = 0; x < shot->width; ++x) lit += shot->row(y)[x] == hot;
        EXPECT_EQ(lit, 0);
        key(VK_ESCAPE);
    });
    EXPECT_TRUE(f.commands.empty());
    // Every item chosen by the mouse.
    for (int k = 0; k < n; ++k) {
        f.commands.clear();
        run([&] {
            click(title);
            Listed l = listed();
            for (int c = 0; c < clicksFor[static_cast<size_t>(k)]; ++c) {
                win32::injectMouseButton(0, true, centre(l.down));
                win32::injectMouseButton(0, false, centre(l.down));
            }
            settle();
            click(centre(listed().of(static_cast<UINT>(500 + k))));
        });
        EXPECT_EQ(f.commands, std::vector<UINT>{static_cast<UINT>(500 + k)}) << k;
    }

    // Resting on a strip scrolls to its end, and the other way back.
    f.commands.clear();
    run([&] {
        click(title);
        Listed l = listed();
        win32::injectMouseMove(centre(l.down));
        EXPECT_TRUE(waitFor([] { return !listed().canDown; }));
        l = listed();
        EXPECT_EQ(l.of(500 + n - 1).bottom, l.down.top - (l.down.top - l.up.bottom) % font.popupRow());
        win32::injectMouseMove(centre(l.up));
        EXPECT_TRUE(waitFor([] { return !listed().canUp; }));
        EXPECT_EQ(listed().of(500).top, l.up.bottom);
        key(VK_ESCAPE);
    });
    EXPECT_TRUE(f.commands.empty());

    // Tracked at a point: below it while half the screen is left, else from the top.
    struct Place {
        int y;
        int top;
    } places[] = {{200, 200}, {sh / 2, sh / 2}, {sh / 2 + 1, 0}, {-20, 0}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.y);
        RECT w{};
        f.onPost = [&] { TrackPopupMenu(tall, 0, 100, p.y, 0, f.hwnd, nullptr); };
        run([&] {
            PostMessageA(f.hwnd, WM_APP, 0, 0);
            ASSERT_TRUE(waitFor([] { return popup() != nullptr; }));
            settle();
            GetWindowRect(popup(), &w);
            click(POINT{620, 10});
        });
        EXPECT_EQ(w.top, p.top);
        EXPECT_EQ(w.bottom, sh);
    }
    f.onPost = nullptr;
    SetMenu(f.hwnd, nullptr);
    DestroyMenu(bar);
}

TEST_F(MenuLoopTest, TrackPopupMenuCentresOnThePointAndKeepsTimersGoing)
{
    Font font;
    HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    HMENU view = GetSubMenu(menu, 1);
    DeleteMenu(view, 200, MF_BYCOMMAND);   // removed before: absent
    EnableMenuItem(view, 202, MF_BYCOMMAND | MF_GRAYED);
    SetTimer(f.hwnd, 1, 100, nullptr);
    RECT shown{};
    BOOL answer = FALSE;
    f.onPost = [&] { answer = TrackPopupMenu(view, TPM_CENTERALIGN, 300, 150, 0, f.hwnd, nullptr); };
    struct Case {
        const char* name;
        int row;  // clicked; -1 outside
        std::vector<UINT> commands;
    } cases[] = {{"an item", 0, {201}}, {"a greyed item then outside", 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.commands.clear();
        run([&] {
            PostMessageA(f.hwnd, WM_APP, 0, 0);
            ASSERT_TRUE(waitFor([] { return popup() != nullptr; }));
            settle();
            GetWindowRect(popup(), &shown);
            int ticks = f.timerTicks;
            ASSERT_TRUE(waitFor([&] { return f.timerTicks >= ticks + 3; }));  // the loop keeps timers going
            click(POINT{shown.left + 30, shown.top + 2 + c.row * font.popupRow() + font.popupRow() / 2});
            if (c.row == 1) {
                EXPECT_NE(popup(), nullptr);
                click(POINT{20, 400});
            }
        });
        EXPECT_TRUE(answer);
        EXPECT_EQ(f.commands, c.commands);
        EXPECT_EQ((shown.left + shown.right) / 2, 300);
        EXPECT_EQ(shown.top, 150);
        EXPECT_EQ(popup(), nullptr);
    }
    // The pop-up's size: six rows (Grid gone) and a separator.
    EXPECT_EQ(shown.bottom - shown.top, 2 + 5 * font.popupRow() + 7 + 2);
    KillTimer(f.hwnd, 1);
    DestroyMenu(menu);
}

// A lock disables the owner's last active pop-up: while a menu is open or the bar
// is still in menu mode after Escape that is the frame itself, never a menu's
// window, and disabling the frame ends its menu; a shown owned dialog is the last
// active pop-up until it is hidden.
TEST_F(MenuLoopTest, AMenuIsNeverItsOwnersLastActivePopUp)
{
    Font font;
    HMENU m = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    ASSERT_TRUE(SetMenu(f.hwnd, m));
    POINT title{font.width("File") + 16 + 8, font.barRow() / 2};
    HWND whileOpen = nullptr, afterEscape = nullptr;
    run([&] {
        click(title);
        ASSERT_NE(popup(), nullptr);
        whileOpen = GetLastActivePopup(f.hwnd);
        key(VK_ESCAPE);
        EXPECT_EQ(popup(), nullptr);
        afterEscape = GetLastActivePopup(f.hwnd);
        key(VK_ESCAPE);
    });
    EXPECT_EQ(whileOpen, f.hwnd);
    EXPECT_EQ(afterEscape, f.hwnd);
    EXPECT_EQ(GetLastActivePopup(f.hwnd), f.hwnd);
    // Disabling the frame with its menu open ends the menu: nothing is left to click.
    f.onPost = [&] { EnableWindow(f.hwnd, FALSE); };
    bool closed = false;
    run([&] {
        click(title);
        ASSERT_NE(popup(), nullptr);
        PostMessageA(f.hwnd, WM_APP, 0, 0);
        closed = waitFor([] { return popup() == nullptr; });
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(GetCapture(), nullptr);
    EnableWindow(f.hwnd, TRUE);
    f.onPost = nullptr;
    HWND dialog = CreateWindowExA(0, "MenuTestFrame", "dialog", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, f.hwnd,
                                  nullptr, nullptr, nullptr);
    EXPECT_EQ(GetLastActivePopup(f.hwnd), dialog);
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(f.hwnd), f.hwnd);
    DestroyWindow(dialog);
    SetMenu(f.hwnd, nullptr);
    DestroyMenu(m);
}

}  // namespace
