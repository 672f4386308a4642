// The graticule area on the fake server: the layout from zoom, split and height,
// and what the readout manager of the Pandrel library is told (its record file).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "GraticuleAreaManager.h"
#include "ScreenScale.h"
#include "gdi/surface.h"
#include "MarbleckView.h"
#include "mfc/frame.h"
#include "SharedDisplayData.h"
#include "fake_server.h"
#include "ostrivel.h"
#include "registry/registry.h"
#include "server_list.h"
#include "widget_environment.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("mainview_graticule"));


struct LayoutChoice {
    bool zoom, full;
    long split;
    int layout;
};

TEST(LayoutChoice, ZoomHeightAndSplitPickTheLayout)
{
    const LayoutChoice cases[] = {
        {false, true, ENUM_GRAT2080, 0}, {false, true, ENUM_GRAT100, 0}, {false, true, 0, 0},
        {false, false, ENUM_GRAT2080, 1}, {false, false, ENUM_GRAT100, 1}, {false, false, ENUM_GRAT5050, 1},
        {true, true, ENUM_GRAT2080, 4},   {true, true, ENUM_GRAT100, 6},   {true, true, ENUM_GRAT5050, 2},
        {true, true, 0, 2},               {true, false, ENUM_GRAT2080, 5}, {true, false, ENUM_GRAT100, 7},
        {true, false, ENUM_GRAT5050, 3},
    };
    for (const LayoutChoice& c : cases)
        EXPECT_EQ(CGraticuleAreaManager::ChooseLayout(c.zoom, c.full, c.split), c.layout)
            << c.zoom << " " << c.full << " " << c.split;
}

class GraticuleArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        log = std::string(base ? base : "/tmp") + "/pandrel_area_" + std::to_string(getpid()) + ".log";
        std::remove(log.c_str());
        setenv("MVL_PANDREL_LOG", log.c_str(), 1);
        fakeisdb::Table::instance().reset();
        ScopeServerInit();
        setPreference(-1);
    }
    void TearDown() override
    {
        ScopeServerClose();
        std::remove(log.c_str());
        unsetenv("MVL_PANDREL_LOG");
    }
    // The readout background preference; -1 removes it.
    static void setPreference(long v)
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Internal", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (v < 0) {
            RegDeleteValueA(key, "UserPrefReadoutBackground");
        } else {
            const DWORD d = static_cast<DWORD>(v);
            RegSetValueExA(key, "UserPrefReadoutBackground", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d),
                           sizeof d);
        }
        RegCloseKey(key);
    }
    static void change(const char* name, long v)
    {
        fakeisdb::Table::instance().setLong(name, -1, v);
        fakeisdb::Table::instance().notify(name, -1);
        pumpMessages();
    }
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::string log;
};

TEST_F(GraticuleArea, AttachConnectsTheReadoutsToTheRecordWithThePreference)
{
    CGraticuleAreaManager m;
    ASSERT_EQ(m.Attach(nullptr, 0xC0DE), 1);
    ASSERT_NE(m.Readouts(), nullptr);
    EXPECT_NE(m.AreaSelector(), nullptr);
    char connect[64];
    std::snprintf(connect, sizeof connect, "Connect %p %p %u", static_cast<void*>(&g_sharedData), nullptr, 0xC0DEu);
    EXPECT_EQ(lines(), (std::vector<std::string>{"GetReadoutManagerInterface", connect, "SetMode 0", "UpdateLayout 0"}));

    // The preference goes over unchanged, also outside 1 and 2.
    for (long pref : {2L, 7L}) {
        setPreference(pref);
        m.ApplyReadoutBackground();
        EXPECT_EQ(lines().back(), "SetMode " + std::to_string(pref));
    }
    m.Detach();
    EXPECT_EQ(lines().back(), "Disconnect");
    EXPECT_EQ(m.Readouts(), nullptr);
    EXPECT_EQ(m.AreaSelector(), nullptr);
}

TEST_F(GraticuleArea, ZoomWithTheFullSplitAndALowerWindowGivesLayoutSeven)
{
    change("zoomMgr_graticuleSplit", ENUM_GRAT100);
    CGraticuleAreaManager m;
    m.Attach(nullptr, 1);
    EXPECT_EQ(m.Layout(), 0);
    change("zoomMgr_state", ENUM_ON);
    EXPECT_EQ(m.Layout(), 6);
    EXPECT_TRUE(m.SetFullHeight(0));
    EXPECT_EQ(m.Layout(), 7);
    EXPECT_FALSE(m.SetFullHeight(0));
    EXPECT_EQ(lines().back(), "UpdateLayout 7");

    // The split it already has still recomputes.
    const size_t before = lines().size();
    change("zoomMgr_graticuleSplit", ENUM_GRAT100);
    ASSERT_EQ(lines().size(), before + 1);
    EXPECT_EQ(lines().back(), "UpdateLayout 7");

    change("zoomMgr_graticuleSplit", ENUM_GRAT2080);
    EXPECT_EQ(m.Layout(), 5);
    change("zoomMgr_state", ENUM_OFF);
    EXPECT_EQ(m.Layout(), 1);
    EXPECT_TRUE(m.SetFullHeight(1));
    EXPECT_EQ(m.Layout(), 0);
    EXPECT_EQ(g_sharedData.DisplayLayout, 0);
}

TEST_F(GraticuleArea, ObjectMessagesOfTheReadoutKindsReachTheReadouts)
{
    CGraticuleAreaManager m;
    m.Attach(nullptr, 1);
    for (int kind : {3, 4, 5, 6, 9, 11, 12, 15}) {
        auto* block = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
        block[0] = kind * 10;
        block[1] = -kind;
        m.DispatchObjectMessage(kind, block);
    }
    std::vector<std::string> got;
    for (const std::string& l : lines())
        if (l.rfind("HandleObjectMessage", 0) == 0) got.push_back(l);
    EXPECT_EQ(got, (std::vector<std::string>{"HandleObjectMessage 4 40 -4", "HandleObjectMessage 6 60 -6",
                                             "HandleObjectMessage 9 90 -9", "HandleObjectMessage 11 110 -11"}));

    m.SetLowerWindowShown(1);
    EXPECT_TRUE(m.IsLowerWindowShown());
    m.SetKnobActivity(4);
    const auto all = lines();
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()),
              (std::vector<std::string>{"SetLowerWindowShown 1", "SetKnobActivity 4"}));
}

}  // namespace

namespace {

// The view owns the program's manager: the graticule-object messages of this
// process reach its readouts, each block is freed (a leak shows under the
// sanitizers), and the readouts let go of the window when it is destroyed.
TEST_F(GraticuleArea, TheViewOwnsTheManagerAndPassesItsOwnObjectMessagesOn)
{
    CGraticuleAreaManager::ResetForTests();
    // A stand-in made before the view gives way to the view's manager.
    CGraticuleAreaManager::Program();
    // Both windows delete themselves when destroyed.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}));
    auto* view = new CMarbleckView;
    ASSERT_EQ(&CGraticuleAreaManager::Program(), &view->GraticuleArea());
    ASSERT_TRUE(view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, frame,
                             AFX_IDW_PANE_FIRST));
    const UINT message = RegisterWindowMessageA("MvlScopePaintGraticuleObjects");
    ASSERT_EQ(view->GraticuleArea().Attach(view, message), 1);
    char connect[64];
    std::snprintf(connect, sizeof connect, "Connect %p %p %u", static_cast<void*>(&g_sharedData),
                  static_cast<void*>(view->GetSafeHwnd()), message);
    EXPECT_EQ(lines().at(1), connect);
    for (int kind : {5, 7}) {
        auto* block = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
        block[0] = 1;
        block[1] = kind;
        ASSERT_TRUE(PostMessageA(view->GetSafeHwnd(), message, kind, reinterpret_cast<LPARAM>(block)));
    }
    pumpMessages();
    std::vector<std::string> got;
    for (const std::string& l : lines())
        if (l.rfind("HandleObjectMessage", 0) == 0) got.push_back(l);
    EXPECT_EQ(got, (std::vector<std::string>{"HandleObjectMessage 7 1 7"}));
    frame->DestroyWindow();
    pumpMessages();
    EXPECT_EQ(lines().back(), "Disconnect");
}

// The view as a window of its own, which other programs can post to; it counts
// the graticule-object messages that reach it.
class CountingView : public CMarbleckView {
public:
    int objectMessages = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        static const UINT paintObjects = RegisterWindowMessageA("MvlScopePaintGraticuleObjects");
        if (message == paintObjects) ++objectMessages;
        return CMarbleckView::WindowProc(message, wParam, lParam);
    }
};

// Another program's post carries a bare number where a block of ours would be:
// the view neither reads it (a crash) nor frees it (a crash under the
// sanitizers), and the readouts are not told; its own posts still go on.
TEST_F(GraticuleArea, AnotherProgramsObjectMessageIsNeitherReadNorFreed)
{
    CGraticuleAreaManager::ResetForTests();
    auto* view = new CountingView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    const UINT message = RegisterWindowMessageA("MvlScopePaintGraticuleObjects");
    ASSERT_EQ(view->GraticuleArea().Attach(view, message), 1);
    char command[512];
    std::snprintf(command, sizeof command, "%s posthandle %#llx MvlScopePaintGraticuleObjects 7 0x1234 >/dev/null",
                  WINTOOL, static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(view->GetSafeHwnd())));
    ASSERT_EQ(std::system(command), 0);
    // The other program has sent it before it ended: it is waiting for this thread.
    for (int i = 0; i < 500 && view->objectMessages == 0; ++i) {
        pumpMessages();
        if (view->objectMessages == 0) usleep(10000);
    }
    ASSERT_EQ(view->objectMessages, 1);
    const auto handled = [&] {
        std::vector<std::string> got;
        for (const std::string& l : lines())
            if (l.rfind("HandleObjectMessage", 0) == 0) got.push_back(l);
        return got;
    };
    EXPECT_TRUE(handled().empty());
    auto* block = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
    block[0] = 2;
    block[1] = 9;
    ASSERT_TRUE(PostMessageA(view->GetSafeHwnd(), message, 9, reinterpret_cast<LPARAM>(block)));
    pumpMessages();
    EXPECT_EQ(view->objectMessages, 2);
    EXPECT_EQ(handled(), (std::vector<std::string>{"HandleObjectMessage 9 2 9"}));
    view->DestroyWindow();
    pumpMessages();
}

// The bands below the graticules at 640 x 480: from the bottom of the lowest
// graticule to the screen's bottom, or to the top of the docked bar in the lower half.
TEST(BlackBand, FromTheLowestGraticuleDownToTheScreenOrTheDockedBar)
{
    ASSERT_EQ(ScreenScaleX(), 1.0);
    ASSERT_EQ(ScreenScaleY(), 1.0);
    SharedData d{};
    shareddisplay::BuildLayoutTable(d, 1.0, 1.0);
    // 480 - 26 - 236 + 3 = 221 for the half-height layouts.
    const int tops[kLayouts] = {415, 215, 419, 217, 419, 217, 415, 215};
    for (int layout = 0; layout < kLayouts; ++layout) {
        const RECT b = CGraticuleAreaManager::BlackBand(d, layout);
        EXPECT_EQ(b.left, 0) << layout;
        EXPECT_EQ(b.top, tops[layout]) << layout;
        EXPECT_EQ(b.right, 525) << layout;
        EXPECT_EQ(b.bottom, layout % 2 ? 221 : 480) << layout;
    }
}

// The view's paint on a window surface at 640 x 480: key colour over the
// graticule area, black below it and in the right-hand column, the strip above
// the column in the bars' colour; the readouts draw into a memory context.
TEST_F(GraticuleArea, TheViewPaintsKeyColourBlackBandsAndTheColumn)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}));
    auto* view = new CMarbleckView;
    ASSERT_TRUE(view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, frame,
                             AFX_IDW_PANE_FIRST));
    ASSERT_EQ(view->GraticuleArea().Attach(view, 1), 1);
    const auto pixel = [](const std::shared_ptr<win32::gdi::Surface>& s, int x, int y) {
        const std::uint32_t v = s->row(y)[x];
        return std::vector<int>{int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
    };
    const std::vector<int> key{16, 16, 16}, black{0, 0, 0}, bar{39, 78, 117}, unpainted{1, 2, 3};
    const auto paint = [&](std::vector<RECT> clip) {
        auto surface = std::make_shared<win32::gdi::Surface>(640, 480, 0x010203u);
        HDC hdc = win32::gdi::createSurfaceDC(surface, POINT{0, 0}, std::move(clip));
        CDC dc;
        dc.Attach(hdc);
        view->OnDraw(&dc);
        dc.Detach();
        DeleteDC(hdc);
        return surface;
    };

    auto s = paint({RECT{0, 0, 640, 480}});
    EXPECT_EQ(pixel(s, 100, 100), key);
    EXPECT_EQ(pixel(s, 10, 100), key);
    EXPECT_EQ(pixel(s, 523, 300), key);  // the column begins at 524
    EXPECT_EQ(pixel(s, 100, 414), key);
    EXPECT_EQ(pixel(s, 100, 415), black);
    EXPECT_EQ(pixel(s, 100, 430), black);
    EXPECT_EQ(pixel(s, 600, 300), black);
    EXPECT_EQ(pixel(s, 530, 10), bar);
    EXPECT_EQ(pixel(s, 639, 26), bar);
    EXPECT_EQ(pixel(s, 100, 5), unpainted);  // the status line's place
    std::vector<std::string> draws;
    for (const std::string& l : lines())
        if (l.rfind("Draw", 0) == 0) draws.push_back(l);
    EXPECT_EQ(draws, (std::vector<std::string>{"Draw memory", "DrawSideReadouts memory"}));

    // Zoomed with the 50/50 split the band starts below the lower graticule;
    // a lower window keeps the column's readouts away. Only the clip box is painted.
    change("zoomMgr_graticuleSplit", ENUM_GRAT5050);
    change("zoomMgr_state", ENUM_ON);
    ASSERT_EQ(view->GraticuleArea().Layout(), 2);
    view->GraticuleArea().SetLowerWindowShown(1);
    std::remove(log.c_str());
    s = paint({RECT{0, 200, 300, 480}});
    EXPECT_EQ(pixel(s, 100, 418), key);
    EXPECT_EQ(pixel(s, 100, 419), black);
    EXPECT_EQ(pixel(s, 100, 100), unpainted);
    EXPECT_EQ(pixel(s, 400, 300), unpainted);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Draw memory"}));
    frame->DestroyWindow();
    pumpMessages();
}

}  // namespace
