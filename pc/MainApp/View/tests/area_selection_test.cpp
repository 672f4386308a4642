// The mouse on the graticule area, on the fake server: a display object picked
// and dragged as an outline, the rubber band and its context menus, the area
// commands sent to the instrument, and the view's knob operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "AreaSelector.h"
#include "GraticuleAreaManager.h"
#include "MarbleckView.h"
#include "ScreenScale.h"
#include "controls/controls.h"
#include "SharedDisplayData.h"
#include "fake_server.h"
#include "gdi/surface.h"
#include "mfc/frame.h"
#include "ostrivel.h"
#include "server_list.h"
#include "widget_environment.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("mainview_area"));

std::vector<std::string> journalFrom(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& l : fakeisdb::Table::instance().journal())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

std::string hex(long v)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(static_cast<uint32_t>(v)));
    return b;
}

// Each item's id, a submenu as [its items], a greyed item with a '-'.
std::string items(HMENU m)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
        if (!out.empty()) out += ' ';
        if (HMENU sub = GetSubMenu(m, i)) {
            out += "[" + items(sub) + "]";
        } else {
            const UINT id = GetMenuItemID(m, i);
            if (GetMenuState(m, id, MF_BYCOMMAND) & MF_GRAYED) out += '-';
            out += std::to_string(id);
        }
    }
    return out;
}

TEST(ScreenPoints, OutlinesBoundsAndGrabPointsInViewPixels)
{
    ASSERT_EQ(ScreenScaleX(), 1.0);
    ASSERT_EQ(ScreenScaleY(), 1.0);
    const auto outline = [](std::vector<CPoint> in, int layout) {
        CArray<CPoint, CPoint> points;
        for (const CPoint& p : in) points.Add(p);
        return CGraticuleAreaManager::OutlineInView(points, layout);
    };
    // Full height: one pixel left, 28 up.
    EXPECT_EQ(outline({{200, 28}, {200, 428}}, 0), (std::vector<CPoint>{{199, 0}, {199, 400}}));
    // Half height: less the correction of the point count, then up by half the first y less 14.
    struct Odd {
        int count, correction;
    };
    for (const Odd& c : {Odd{2, 0}, Odd{4, 6}, Odd{5, 4}, Odd{6, 3}, Odd{7, 0}}) {
        std::vector<CPoint> in;
        for (int i = 0; i < c.count; ++i) in.push_back(CPoint(50 + i, i % 2 ? 200 : 100));
        const int y0 = 100 - 28 - c.correction, up = (y0 - 14) / 2;
        const std::vector<CPoint> got = outline(in, 3);
        ASSERT_EQ(got.size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(got[static_cast<size_t>(i)], CPoint(49 + i, (i % 2 ? 200 : 100) - 28 - c.correction - up))
                << c.count << " " << i;
    }
    EXPECT_TRUE(outline({}, 1).empty());

    // Half height compresses top and bottom, truncating toward zero (30 gives 34, not 33).
    EXPECT_EQ(CGraticuleAreaManager::BoundsInView(CRect(10, 30, 20, 242), 0), CRect(10, 30, 20, 242));
    EXPECT_EQ(CGraticuleAreaManager::BoundsInView(CRect(10, 30, 20, 242), 5), CRect(10, 34, 20, 140));

    // A vertical bar keeps the press's y, a horizontal one its x, a box gives its centre.
    const CPoint press(120, 77);
    EXPECT_EQ(CGraticuleAreaManager::GrabPoint({{199, 0}, {199, 400}}, press), CPoint(199, 77));
    EXPECT_EQ(CGraticuleAreaManager::GrabPoint({{0, 90}, {500, 90}}, press), CPoint(120, 90));
    EXPECT_EQ(CGraticuleAreaManager::GrabPoint({{10, 20}, {31, 20}, {31, 45}, {10, 45}}, press), CPoint(20, 32));
}

class AreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeisdb::Table::instance().reset();
        ScopeServerInit();
        CGraticuleAreaManager::ResetForTests();
    }
    void TearDown() override
    {
        if (frame && frame->m_hWnd) frame->DestroyWindow();
        pumpMessages();
        ::ClipCursor(nullptr);
        ScopeServerClose();
    }
    fakeisdb::Table& table() { return fakeisdb::Table::instance(); }
    void change(const char* name, long index, long v)
    {
        table().setLong(name, index, v);
        table().notify(name, index);
        pumpMessages();
    }
    // The program's view in a frame at the screen's origin, its graticule attached.
    CMarbleckView* makeView()
    {
        frame = new CFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}));
        auto* view = new CMarbleckView;
        EXPECT_TRUE(view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, frame,
                                 AFX_IDW_PANE_FIRST));
        EXPECT_EQ(view->GraticuleArea().Attach(view, 1), 1);
        return view;
    }
    static void send(CWnd* w, UINT message, int x, int y)
    {
        ::SendMessageA(w->GetSafeHwnd(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }
    static std::vector<int> pixel(const std::shared_ptr<win32::gdi::Surface>& s, int x, int y)
    {
        const std::uint32_t v = s->row(y)[x];
        return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
    }
    static std::shared_ptr<win32::gdi::Surface> paint(CMarbleckView* view)
    {
        auto surface = std::make_shared<win32::gdi::Surface>(640, 480, 0x010203u);
        HDC hdc = win32::gdi::createSurfaceDC(surface, POINT{0, 0}, {RECT{0, 0, 640, 480}});
        CDC dc;
        dc.Attach(hdc);
        view->OnDraw(&dc);
        dc.Detach();
        DeleteDC(hdc);
        return surface;
    }
    CFrameWnd* frame = nullptr;
};

// A cursor bar picked at its point: both knobs take its parameters, the mouse
// sits on the bar and is held in its rectangle; a move drags the outline along
// the object's direction only; the release drops it at the instrument's point.
TEST_F(AreaTest, APickedObjectIsDraggedAlongItsDirectionAndDroppedOnTheInstrument)
{
    CMarbleckView* view = makeView();
    const CGraticuleAreaManager& area = view->GraticuleArea();
    const std::vector<int> outlineColour{228, 228, 228};
    struct Case {
        long direction;
        int dx, dy;  // the outline's move for a mouse move of (50, 7)
    } cases[] = {{1, 50, 0}, {0, 0, 7}, {2, 50, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        fakeisdb::ScreenObject bar;
        bar.outline = {200, 28, 200, 428};
        bar.left = 195;
        bar.top = 28;
        bar.right = 205;
        bar.bottom = 428;
        bar.direction = c.direction;
        bar.assignKnobs = 1;
        bar.setTop = PARAM_cursorMgr_cursor1VBarPos;
        bar.getTop = PARAM_cursorMgr_cursor1VBarPosReadOut;
        bar.setBottom = PARAM_cursorMgr_cursor2VBarPos;
        bar.getBottom = PARAM_cursorMgr_cursor2VBarPosReadOut;
        bar.knobIndex = -1;
        table().setScreenObject(bar);
        table().clearJournal();

        send(view, WM_LBUTTONDOWN, 199, 200);
        EXPECT_EQ(journalFrom("GetObjectEx"), (std::vector<std::string>{"GetObjectEx 200 228"}));
        EXPECT_EQ(journalFrom("SetRedirectionEx"),
                  (std::vector<std::string>{
                      "SetRedirectionEx 0x1 " + hex(PARAM_cursorMgr_cursor1VBarPos) + " -1 " +
                          hex(PARAM_cursorMgr_cursor1VBarPosReadOut) + " -1",
                      "SetRedirectionEx 0x2 " + hex(PARAM_cursorMgr_cursor2VBarPos) + " -1 " +
                          hex(PARAM_cursorMgr_cursor2VBarPosReadOut) + " -1"}));
        ASSERT_EQ(area.DragState(), 1);
        EXPECT_TRUE(view->MouseCaptured());
        EXPECT_EQ(::GetCapture(), view->GetSafeHwnd());
        EXPECT_EQ(area.Outline(), (std::vector<CPoint>{{199, 0}, {199, 400}}));
        POINT at{};
        ::GetCursorPos(&at);
        EXPECT_EQ(at.x, 199);
        EXPECT_EQ(at.y, 200 + 26);
        RECT clip{};
        ::GetClipCursor(&clip);
        EXPECT_EQ(CRect(clip), CRect(195, 28, 205, 428));
        EXPECT_EQ(area.RepaintRect(), CRect(193, 26, 207, 430));

        send(view, WM_MOUSEMOVE, 249, 207);
        EXPECT_EQ(area.Outline(), (std::vector<CPoint>{{199 + c.dx, c.dy}, {199 + c.dx, 400 + c.dy}}));
        const auto s = paint(view);
        EXPECT_EQ(pixel(s, 199 + c.dx, 200), outlineColour);
        EXPECT_NE(pixel(s, 199 + c.dx + 1, 200), outlineColour);
        if (c.dx) {
            EXPECT_NE(pixel(s, 199, 200), outlineColour);
        }

        table().clearJournal();
        send(view, WM_LBUTTONUP, 249, 207);
        EXPECT_EQ(journalFrom("SetObject"), (std::vector<std::string>{"SetObject 250 235"}));
        EXPECT_EQ(journalFrom("ReleaseObject").size(), 1u);
        EXPECT_EQ(area.DragState(), 0);
        EXPECT_TRUE(area.Outline().empty());
        EXPECT_FALSE(view->MouseCaptured());
        EXPECT_EQ(::GetCapture(), nullptr);
        ::GetClipCursor(&clip);
        EXPECT_EQ(CRect(clip), CRect(0, 0, 640, 480));
        EXPECT_NE(pixel(paint(view), 199 + c.dx, 200), outlineColour);
    }
}

// An object drawn in the left margin while it moves only sideways is drawn from 23 on.
TEST_F(AreaTest, ASidewaysOutlineIsNotDrawnOverTheLeftMargin)
{
    CMarbleckView* view = makeView();
    fakeisdb::ScreenObject marker;
    marker.outline = {5, 100, 40, 100, 40, 110, 5, 110};
    marker.left = 5;
    marker.top = 100;
    marker.right = 40;
    marker.bottom = 110;
    marker.direction = 1;
    table().setScreenObject(marker);
    send(view, WM_LBUTTONDOWN, 10, 75);
    ASSERT_EQ(view->GraticuleArea().DragState(), 1);
    // Without the assign-knobs flag the knobs stay.
    EXPECT_TRUE(journalFrom("SetRedirectionEx").empty());
    const auto s = paint(view);
    const std::vector<int> outlineColour{228, 228, 228};
    EXPECT_EQ(pixel(s, 23, 72), outlineColour);   // the left edge at x 4 is drawn at 23
    EXPECT_NE(pixel(s, 4, 76), outlineColour);
    EXPECT_EQ(pixel(s, 30, 72), outlineColour);
    send(view, WM_LBUTTONUP, 10, 75);
}

// No object: a press on the upper graticule starts the band, a press below it
// (no lower graticule in layout 0) is not taken; a band under 2 pixels shows no
// menu and is forgotten.
TEST_F(AreaTest, ThePressOutsideTheGraticulesAndTheTinyBandAreDropped)
{
    CMarbleckView* view = makeView();
    CGraticuleAreaManager& area = view->GraticuleArea();
    ASSERT_EQ(area.Layout(), 0);
    const LayoutRect upper = g_sharedData.layouts[0].upper;
    send(view, WM_LBUTTONDOWN, 100, upper.bottom + 5);
    EXPECT_EQ(area.DragState(), 0);
    EXPECT_FALSE(view->MouseCaptured());
    send(view, WM_LBUTTONUP, 100, upper.bottom + 5);

    for (POINT end : {POINT{101, 200}, POINT{300, 201}, POINT{100, 200}}) {
        send(view, WM_LBUTTONDOWN, 100, 200);
        ASSERT_EQ(area.DragState(), 3);
        EXPECT_TRUE(area.AreaSelector()->Active());
        send(view, WM_MOUSEMOVE, end.x, end.y);
        send(view, WM_LBUTTONUP, end.x, end.y);
        EXPECT_EQ(area.DragState(), 0);
        EXPECT_EQ(area.AreaSelector()->Selection(), CRect(0, 0, 0, 0));
        // The next paint finds the band gone.
        paint(view);
        EXPECT_FALSE(area.AreaSelector()->Active());
    }
    EXPECT_TRUE(journalFrom("AreaSelect").empty());
}

// The band stays strictly inside its graticule and is drawn as a focus rectangle.
TEST_F(AreaTest, TheBandStaysInsideItsGraticuleAndIsDrawnAsAFocusRectangle)
{
    CMarbleckView* view = makeView();
    CAreaSelector* sel = view->GraticuleArea().AreaSelector();
    const LayoutRect u = g_sharedData.layouts[0].upper;
    ASSERT_EQ(sel->Press(100, 100), 1);
    EXPECT_FALSE(sel->InLowerGraticule());
    sel->Drag(-50, 1000);
    EXPECT_EQ(sel->Selection(), CRect(u.left + 1, 100, 100, u.bottom - 1));
    sel->Drag(u.right + 9, u.top);
    EXPECT_EQ(sel->Selection(), CRect(100, u.top + 1, u.right - 1, 100));
    sel->Drag(150, 160);
    const auto s = paint(view);
    // DrawFocusRect inverts a dotted frame: some of its pixels differ from the key.
    int changed = 0;
    for (int x = 100; x <= 150; ++x)
        if (pixel(s, x, 100) != std::vector<int>{16, 16, 16}) ++changed;
    EXPECT_GT(changed, 10);
    EXPECT_EQ(pixel(s, 125, 130), (std::vector<int>{16, 16, 16}));

    // Zoomed (layout 2), a press on the lower graticule selects it; the band keeps to it.
    change("zoomMgr_state", -1, ENUM_ON);
    ASSERT_EQ(view->GraticuleArea().Layout(), 2);
    const LayoutRect l = g_sharedData.layouts[2].lower;
    ASSERT_EQ(sel->Press(200, l.top + 10), 1);
    EXPECT_TRUE(sel->InLowerGraticule());
    EXPECT_EQ(sel->Bounds(), CRect(l.left, l.top, l.right, l.bottom));
    sel->Drag(250, 5);
    EXPECT_EQ(sel->Selection(), CRect(200, l.top + 1, 250, l.top + 10));
    ASSERT_EQ(sel->Press(200, g_sharedData.layouts[2].upper.top + 10), 1);
    EXPECT_FALSE(sel->InLowerGraticule());
}

// The context menus as shown for the zoom states.
TEST_F(AreaTest, TheContextMenusArePrunedForTheZoomsHistogramAndGating)
{
    CMarbleckView* view = makeView();
    CAreaSelector* sel = view->GraticuleArea().AreaSelector();
    const auto graticule = [&] { return items(sel->PrepareMenu(false)->m_hMenu); };
    const auto zoom = [&] { return items(sel->PrepareMenu(true)->m_hMenu); };
    change("zoomMgr_state", -1, ENUM_OFF);
    change("histogram_displayState", -1, ENUM_OFF);
    change("measMgr_gating", 0, ENUM_MEASgatingOff);
    // Zoom off, layout 0: only the four "On" items; zoom, histogram and gating off greyed.
    EXPECT_EQ(graticule(), "40274 40275 40276 40277 33542 33458 [33459 40299 40300 40301 40302] -33466 -33467 "
                           "-33468 33394");
    // The popup is the view's own menu object, reloaded each time.
    CMenu* popup = sel->PrepareMenu(false);
    EXPECT_EQ(popup->m_hMenu, GetSubMenu(view->ContextMenu(0).m_hMenu, 0));

    change("histogram_displayState", -1, ENUM_ON);
    change("measMgr_gating", 0, ENUM_MEASgatingCursor);
    for (int i = 0; i < 4; ++i) {
        change("zoomMgr_multiState", i, i == 1 ? ENUM_OFF : ENUM_ON);
        change("zoomMgr_source", i, ENUM_ZOOMacq);
    }
    change("zoomMgr_source", 2, ENUM_ZOOM2);  // zoom 3 shows zoom 2 (which is off)
    change("zoomMgr_state", -1, ENUM_ON);
    ASSERT_EQ(view->GraticuleArea().Layout(), 2);
    EXPECT_EQ(graticule(), "[40266 40267] 40275 [40270 40271] [40272 40273] 33542 33458 "
                           "[33459 40299 40300 40301 40302] 33466 33467 33468 33394");
    // Zoom 2 is off: no "Off", no "Resize", and no target whose chain passes an
    // off zoom (zoom 3 through zoom 2) or comes back to zoom 2.
    EXPECT_EQ(zoom(), "[40290 40280 40291] [40281 40283] [40294 40284 40286 40295] "
                      "[40296 40287 40297] 33541 33540 33466 33467 33468 33453");

    // With zoom 2 on, zoom 2 cannot go onto zoom 3, which shows zoom 2.
    change("zoomMgr_multiState", 1, ENUM_ON);
    EXPECT_EQ(zoom(), "[40290 40278 40279 40280 40291] [40292 40281 40283 40293] [40294 40284 40285 40286 40295] "
                      "[40296 40287 40289 40288 40297] 33541 33540 33466 33467 33468 33453");
}

// The walk of the source chain ends: a loop is blocked after four steps, a source
// that names no zoom counts as the acquisition.
TEST_F(AreaTest, TheZoomChainWalkEndsOnLoopsAndUnknownSources)
{
    CMarbleckView* view = makeView();
    CAreaSelector* sel = view->GraticuleArea().AreaSelector();
    for (int i = 0; i < 4; ++i) change("zoomMgr_multiState", i, ENUM_ON);
    change("zoomMgr_source", 0, ENUM_ZOOM2);
    change("zoomMgr_source", 1, ENUM_ZOOM1);
    change("zoomMgr_source", 2, ENUM_ZOOMacq);
    change("zoomMgr_source", 3, 0x7FFF0001);
    struct Case {
        int n, m;
        bool blocked;
    } cases[] = {
        {3, 1, true},   // 1 -> 2 -> 1 -> ...: never the acquisition
        {4, 2, true},
        {1, 3, false},  // 3 shows the acquisition
        {1, 4, false},  // 4's source names nothing: the acquisition
        {2, 1, true},   // 1 shows 2 itself
    };
    for (const Case& c : cases) EXPECT_EQ(sel->ZoomChainBlocked(c.n, c.m), c.blocked) << c.n << " on " << c.m;
}

// The commands of the menus reach the instrument with the band in its coordinates.
TEST_F(AreaTest, AreaCommandsSendTheRectangleInInstrumentCoordinates)
{
    CMarbleckView* view = makeView();
    CGraticuleAreaManager& area = view->GraticuleArea();
    CAreaSelector* sel = area.AreaSelector();
    ASSERT_EQ(sel->Press(120, 50), 1);
    sel->Drag(80, 150);
    struct Case {
        UINT command;
        std::string sent;  // the AreaSelect line, or empty
    } cases[] = {
        {40274, "AreaSelect 81 78 121 178 20"}, {40272, "AreaSelect 81 78 121 178 23"},
        {40269, "AreaSelect 81 78 121 178 29"}, {40297, "AreaSelect 81 78 121 178 31"},
        {40290, "AreaSelect 81 78 121 178 24"}, {40280, "AreaSelect 81 78 121 178 792"},
        {40281, "AreaSelect 81 78 121 178 25"}, {40289, "AreaSelect 81 78 121 178 283"},
        {40288, "AreaSelect 81 78 121 178 539"}, {33542, "AreaSelect 81 78 121 178 1"},
        {33458, "AreaSelect 81 78 121 178 2"},  {33540, "AreaSelect 81 78 121 178 4"},
        {33541, "AreaSelect 81 78 121 178 5"},  {33459, "AreaSelect 81 78 121 178 10"},
        {40302, "AreaSelect 81 78 121 178 14"}, {33394, ""}, {33453, ""}, {33556, ""}, {33558, ""},
    };
    for (const Case& c : cases) {
        table().clearJournal();
        ::SendMessageA(view->GetSafeHwnd(), WM_COMMAND, c.command, 0);
        EXPECT_EQ(journalFrom("AreaSelect"),
                  c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent})
            << c.command;
    }
    // In a half-height layout top and bottom are doubled and moved by 14.
    area.SetFullHeight(0);
    ASSERT_EQ(area.Layout(), 1);
    table().clearJournal();
    area.AreaCommand(40275);
    EXPECT_EQ(journalFrom("AreaSelect"), (std::vector<std::string>{"AreaSelect 81 114 121 314 21"}));

    // Zoom off, histogram off and gating off set their parameters; the split
    // entries set nothing.
    change("zoomMgr_state", -1, ENUM_ON);
    change("histogram_mode", -1, ENUM_HISTOvert);
    change("measMgr_gating", 0, ENUM_MEASgatingCursor);
    change("zoomMgr_graticuleSplit", -1, ENUM_GRAT2080);
    for (UINT id : {33556u, 33557u, 33558u}) area.AreaCommand(id);
    EXPECT_EQ(table().longValue("zoomMgr_graticuleSplit", -1), ENUM_GRAT2080);
    area.AreaCommand(33466);
    area.AreaCommand(33467);
    area.AreaCommand(33468);
    pumpMessages();
    EXPECT_EQ(table().longValue("zoomMgr_state", -1), ENUM_OFF);
    EXPECT_EQ(table().longValue("histogram_mode", -1), ENUM_OFF);
    EXPECT_EQ(table().longValue("measMgr_gating", 0), ENUM_MEASgatingOff);
}

// A parameter that did not connect is dropped: its menu rule reads it as off
// and its command sends nothing.
TEST_F(AreaTest, AParameterThatDidNotConnectReadsAsOffAndItsCommandIsSkipped)
{
    for (int i = 0; i < 4; ++i) table().setLong("zoomMgr_multiState", i, ENUM_ON);
    table().setLong("zoomMgr_state", -1, ENUM_ON);
    table().setLong("histogram_displayState", -1, ENUM_ON);
    table().setLong("measMgr_gating", 0, ENUM_MEASgatingCursor);
    BuildSharedDisplayData();
    g_sharedData.DisplayLayout = 2;
    CAreaSelector sel(&g_sharedData, nullptr, false);
    for (int p = 0; p < CAreaSelector::kParams; ++p)
        EXPECT_EQ(sel.Parameter(static_cast<CAreaSelector::Param>(p)), nullptr);
    EXPECT_EQ(items(sel.PrepareMenu(false)->m_hMenu),
              "40274 40275 40276 40277 33542 33458 [33459 40299 40300 40301 40302] 33466 -33467 -33468 33394");
    // Every zoom reads as off: no "Off", no "Resize", no target.
    EXPECT_EQ(items(sel.PrepareMenu(true)->m_hMenu), "[] [] [] [] 33541 33540 33466 -33467 -33468 33453");
    ASSERT_EQ(sel.Press(100, 100), 1);
    sel.Drag(150, 150);
    table().clearJournal();
    for (int kind : {98, 99, 100}) sel.Execute(kind, ENUM_OFF);
    pumpMessages();
    EXPECT_TRUE(journalFrom("SetISDBParam").empty());
    EXPECT_EQ(table().longValue("zoomMgr_state", -1), ENUM_ON);
    ReleaseSharedDisplayData();
}

// The knob operations on the view's two knob controls.
class KnobTest : public AreaTest {
protected:
    CMarbleckView* makeViewWithKnobs()
    {
        CMarbleckView* view = makeView();
        for (int k : {1, 2}) {
            const int top = k == 1 ? 31 : 83;
            EXPECT_TRUE(view->Knob(k).Create(k == 1 ? "MPK1" : "MPK2", WS_CHILD | WS_VISIBLE,
                                             RECT{526, top, 639, top + 47}, view, k == 1 ? 9100 : 9101));
            view->Knob(k).SetMPKParam(static_cast<short>(k));
        }
        pumpMessages();
        return view;
    }
    std::string sets(CMarbleckView* view, int k)
    {
        pumpMessages();
        return std::string(view->Knob(k).GetParamName());
    }
    std::vector<long> knob(int k)
    {
        // The last assignment the server was told for the knob: set id and get id.
        std::vector<long> out{0, 0};
        for (const std::string& l : journalFrom("SetRedirectionEx 0x" + std::to_string(k) + " ")) {
            unsigned long set = 0, get = 0;
            long si = 0, gi = 0;
            std::sscanf(l.c_str() + 21, "%lx %ld %lx %ld", &set, &si, &get, &gi);
            out = {static_cast<long>(set), static_cast<long>(get)};
        }
        return out;
    }
};

TEST_F(KnobTest, CursorKnobsFollowTheCursorFunctionAndAreReleasedWhenTheCursorsGoOff)
{
    CMarbleckView* view = makeViewWithKnobs();
    struct Case {
        long function, source;
        const char *upper, *lower;
    } cases[] = {
        {ENUM_CURSORvbar, ENUM_CURSOR1, "cursorMgr_cursor1VBarPosReadOut", "cursorMgr_cursor2VBarPosReadOut"},
        {ENUM_CURSORhbar, ENUM_CURSOR1, "cursorMgr_cursor1HBarPosReadOut", "cursorMgr_cursor2HBarPosReadOut"},
        {ENUM_CURSORscreen, ENUM_CURSOR1, "cursorMgr_cursor1VBarPosReadOut", "cursorMgr_cursor1HBarPosReadOut"},
        {ENUM_CURSORscreen, ENUM_CURSOR2, "cursorMgr_cursor2VBarPosReadOut", "cursorMgr_cursor2HBarPosReadOut"},
    };
    table().setLong("cursorMgr_state", -1, ENUM_ON);
    for (const Case& c : cases) {
        table().setLong("cursorMgr_function", -1, c.function);
        table().setLong("cursorMgr_UISrcSelectorActive", -1, c.source);
        view->SyncCursorKnobs();
        EXPECT_EQ(sets(view, 1), c.upper) << c.function << " " << c.source;
        EXPECT_EQ(sets(view, 2), c.lower) << c.function << " " << c.source;
    }
    table().clearJournal();
    table().setLong("cursorMgr_state", -1, ENUM_OFF);
    view->SyncCursorKnobs();
    EXPECT_EQ(knob(1), (std::vector<long>{0, 0}));
    EXPECT_EQ(knob(2), (std::vector<long>{0, 0}));
    EXPECT_EQ(journalFrom("SetRedirectionEx").size(), 2u);

    // Knobs on other parameters stay with the cursors off.
    view->Knob(1).SetMPKEx("tposMgr_mainHRef", -1, "tposMgr_mainHRef", -1);
    view->Knob(2).SetMPKEx("horzCmdr_mainTimePerDiv", -1, "horzCmdr_mainTimePerDiv", -1);
    pumpMessages();
    table().clearJournal();
    view->SyncCursorKnobs();
    EXPECT_TRUE(journalFrom("SetRedirectionEx").empty());
}

TEST_F(KnobTest, TheDelayKeySwapsTheHorizontalPairAndTheMenuReleasesBoth)
{
    CMarbleckView* view = makeViewWithKnobs();
    view->Knob(1).SetMPKEx("tposMgr_mainHRef", -1, "tposMgr_mainHRef", -1);
    view->Knob(2).SetMPKEx("horzCmdr_mainTimePerDiv", -1, "horzCmdr_mainTimePerDiv", -1);
    pumpMessages();
    // Delay going on: the pair of the delayed trigger.
    view->SwapDelayKnobs(ENUM_OFF);
    EXPECT_EQ(sets(view, 1), "horzCmdr_mainDTrigPosition");
    EXPECT_EQ(sets(view, 2), "tposMgr_mainDelayHRef");
    // Delay going off (the value says nothing then): back to the main pair.
    view->SwapDelayKnobs(ENUM_ON);
    EXPECT_EQ(sets(view, 1), "tposMgr_mainHRef");
    EXPECT_EQ(sets(view, 2), "horzCmdr_mainTimePerDiv");
    // Any other upper knob: nothing changes.
    table().clearJournal();
    view->SwapDelayKnobs(ENUM_ON);
    view->Knob(1).SetMPKEx("horzCmdr_mainTimePerDiv", -1, "horzCmdr_mainTimePerDiv", -1);
    pumpMessages();
    table().clearJournal();
    view->SwapDelayKnobs(ENUM_OFF);
    view->SwapDelayKnobs(ENUM_ON);
    EXPECT_TRUE(journalFrom("SetRedirectionEx").empty());

    // "Deassign Multipurpose Knobs" releases both; the lower window's selector one of them.
    struct Case {
        int which;
        size_t released;
        const char* first;
    } cases[] = {{0, 2, "SetRedirectionEx 0x1 0x0"}, {1, 1, "SetRedirectionEx 0x1 0x0"},
                 {2, 1, "SetRedirectionEx 0x2 0x0"}, {3, 0, ""}};
    for (const Case& c : cases) {
        table().clearJournal();
        if (c.which == 0)
            ::SendMessageA(view->GetSafeHwnd(), WM_COMMAND, 40134, 0);
        else
            view->ReleaseKnobs(c.which);
        const auto said = journalFrom("SetRedirectionEx");
        ASSERT_EQ(said.size(), c.released) << c.which;
        if (c.released) {
            EXPECT_EQ(said[0].rfind(c.first, 0), 0u) << said[0];
        }
    }
}

}  // namespace
