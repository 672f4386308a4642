// The program's bars drawn on a window surface: border lines and the gripper in
// the instrument's colours, and dock bars without borders.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ButtonStrip.h"
#include "MkBars.h"
#include "controls/dialog.h"
#include "gdi/surface.h"
#include "mfc/frame.h"
#include "user/geometry.h"
#include "widget_environment.h"

namespace {

// Registered during static initialisation, so gtest sets the environment up before the first test
// runs. gtest owns the object and deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("mainbars_bars"));

// The style is written straight into m_dwStyle and no window is created, so DrawBorders and
// DrawGripper are exercised on the style bits and the rectangle passed in alone. OnUpdateCmdUI is
// pure virtual in the framework's control bar and needs a body before a Bar can exist.
class Bar : public CMkControlBar {
public:
    explicit Bar(DWORD style) { m_dwStyle = style; }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

// The colour a canvas is filled with before drawing, as 0xRRGGBB. A pixel that still reads 1, 2, 3
// was not painted, so it must differ from the bar colours.
constexpr std::uint32_t kUntouched = 0x010203;

// A 20 x 10 surface with a device context that covers it whole. The member order matters: hdc is
// made from surface, and the constructor attaches it to dc.
struct Canvas {
    std::shared_ptr<win32::gdi::Surface> surface = std::make_shared<win32::gdi::Surface>(20, 10, kUntouched);
    HDC hdc = win32::gdi::createSurfaceDC(surface, POINT{0, 0}, {RECT{0, 0, 20, 10}});
    CDC dc;
    Canvas() { dc.Attach(hdc); }
    ~Canvas()
    {
        // Detached first, because the CDC destructor deletes a handle it still holds and this one
        // is deleted by hand.
        dc.Detach();
        DeleteDC(hdc);
    }
    COLORREF at(int x, int y)
    {
        // The surface keeps red in the high byte, a COLORREF keeps it in the low one. 0x010203
        // therefore becomes RGB(1, 2, 3), which is 0x030201 as a number.
        const std::uint32_t v = surface->row(y)[x];
        return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
    }
};

// kUntouched as at() returns it.
const COLORREF kNone = RGB(1, 2, 3);

TEST(MkControlBar, BorderLinesInTheBarColoursAndTheRectangleInsideThem)
{
    // The pixel positions below hold for a border one pixel wide.
    ASSERT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    {
        Canvas c;
        // Four 3-D edges take two pixels each, so 20 x 10 shrinks to (2, 2, 18, 8). In each pair
        // the light line has the lower coordinate: x = 0 light and 1 dark at the left, x = 18
        // light and 19 dark at the right.
        Bar bar(CBRS_BORDER_ANY | CBRS_BORDER_3D);
        CRect r(0, 0, 20, 10);
        bar.DrawBorders(&c.dc, r);
        EXPECT_EQ(r, CRect(2, 2, 18, 8));
        struct Probe {
            int x, y;
            COLORREF want;
        };
        for (const Probe& p : {Probe{0, 5, kBarLight}, Probe{1, 5, kBarDark}, Probe{5, 0, kBarLight},
                               Probe{5, 1, kBarDark}, Probe{18, 5, kBarLight}, Probe{19, 5, kBarDark},
                               Probe{5, 8, kBarLight}, Probe{5, 9, kBarDark}, Probe{5, 5, kNone}})
            EXPECT_EQ(c.at(p.x, p.y), p.want) << p.x << "," << p.y;
    }
    {
        // Without the 3-D flag: one light line each; the side lines leave the
        // corners to the top line.
        Canvas c;
        // The rectangle gives up two pixels at a bordered edge even though one line is drawn
        // there. The left line starts at y = 2, which leaves (0, 1) unpainted, and the right and
        // bottom edges stay at 20 and 10.
        Bar bar(CBRS_BORDER_LEFT | CBRS_BORDER_TOP);
        CRect r(0, 0, 20, 10);
        bar.DrawBorders(&c.dc, r);
        EXPECT_EQ(r, CRect(2, 2, 20, 10));
        EXPECT_EQ(c.at(5, 0), kBarLight);
        EXPECT_EQ(c.at(0, 1), kNone);
        EXPECT_EQ(c.at(0, 2), kBarLight);
        EXPECT_EQ(c.at(0, 9), kBarLight);
        EXPECT_EQ(c.at(5, 1), kNone);
        EXPECT_EQ(c.at(19, 5), kNone);
    }
    {
        Canvas c;
        // An alignment bit without border bits draws nothing and takes no room.
        Bar bar(CBRS_ALIGN_BOTTOM);
        CRect r(0, 0, 20, 10);
        bar.DrawBorders(&c.dc, r);
        EXPECT_EQ(r, CRect(0, 0, 20, 10));
        EXPECT_EQ(c.at(0, 0), kNone);
    }
}

TEST(MkControlBar, TheGripperIsARaisedBarThreePixelsWideAtLeftPlusTwo)
{
    {
        Canvas c;
        // The gripper covers columns 2 to 4 over the full height: ground colour at the left and
        // top, light at the right and bottom. Columns 1 and 5 are probed to pin its width.
        Bar bar(CBRS_GRIPPER | CBRS_ALIGN_BOTTOM);
        bar.DrawGripper(&c.dc, CRect(0, 0, 20, 10));
        EXPECT_EQ(c.at(1, 5), kNone);
        EXPECT_EQ(c.at(2, 5), kBarGround);
        EXPECT_EQ(c.at(3, 0), kBarGround);
        EXPECT_EQ(c.at(3, 9), kBarLight);
        EXPECT_EQ(c.at(4, 5), kBarLight);
        EXPECT_EQ(c.at(5, 5), kNone);
    }
    {
        // A vertical bar: across at top + 2.
        Canvas c;
        Bar bar(CBRS_GRIPPER | CBRS_ALIGN_LEFT);
        bar.DrawGripper(&c.dc, CRect(0, 0, 20, 10));
        EXPECT_EQ(c.at(5, 1), kNone);
        EXPECT_EQ(c.at(5, 2), kBarGround);
        EXPECT_EQ(c.at(5, 4), kBarLight);
        EXPECT_EQ(c.at(5, 5), kNone);
    }
    // No gripper appears without CBRS_GRIPPER, nor on a floating bar that has the flag.
    for (DWORD style : {DWORD(CBRS_ALIGN_BOTTOM), DWORD(CBRS_GRIPPER | CBRS_ALIGN_BOTTOM | CBRS_FLOATING)}) {
        Canvas c;
        Bar bar(style);
        bar.DrawGripper(&c.dc, CRect(0, 0, 20, 10));
        EXPECT_EQ(c.at(2, 5), kNone) << style;
    }
}

TEST(MkDockBar, DockBarsHaveNoBordersAndClipTheirSiblings)
{
    // A frame window deletes its own object once its window is destroyed, so it is made with new
    // and not deleted here.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}));
    auto* dock = new CMkDockBar;
    ASSERT_TRUE(dock->Create(frame, CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_EQ(dock->GetBarStyle() & CBRS_BORDER_ANY, 0u);
    EXPECT_NE(dock->GetStyle() & WS_CLIPSIBLINGS, 0u);
    frame->DestroyWindow();
    pumpMessages();
}

// The default size from the window rectangle: right, top and bottom scaled and
// truncated, the bottom one less, a left edge subtracted unscaled.
TEST(MkDialogBar, TheDefaultSizeIsTheScaledWindowRectangle)
{
    // The second case traced: right 410 * 1.6 = 656 less the unscaled left 10 gives 646, and
    // bottom 192 less top 32 less 1 gives 159. The last one shows the truncation: 416.25 becomes
    // 416, and 41.25 becomes 41, less 1 is 40.
    struct Case {
        RECT window;
        double scale;
        CSize size;
    };
    for (const Case& c : {Case{{0, 0, 400, 100}, 1.6, CSize(640, 159)}, Case{{10, 20, 410, 120}, 1.6, CSize(646, 159)},
                          Case{{0, 0, 400, 100}, 1.0, CSize(400, 99)}, Case{{0, 0, 333, 33}, 1.25, CSize(416, 40)}})
        EXPECT_EQ(CMkDialogBar::ScaledDefaultSize(c.window, c.scale, c.scale), c.size)
            << c.window.right << "x" << c.window.bottom << " at " << c.scale;
}

// Made from the strip's template in a frame: the bar-style bits only, its id,
// the template's size (one row less at 640 x 480) and no room until docked.
TEST(MkDialogBar, CreatedFromATemplateItKeepsTheBarStyleAndTheScaledSize)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}));
    // The framework's own bar from the same template supplies the expected size, so the test needs
    // no pixel numbers for the template.
    CDialogBar reference;
    ASSERT_TRUE(reference.Create(frame, 134, CBRS_ALIGN_TOP, 500));
    CMkDialogBar bar;
    // The mask 0x40FFFF keeps the low sixteen bits, with the alignment, and the gripper bit
    // 0x400000. The two high bits added here fall outside it and must be gone from the bar style.
    const UINT style = CBRS_ALIGN_BOTTOM | CBRS_GRIPPER | 0x80000000u | 0x00010000u;
    ASSERT_TRUE(bar.Create(frame, 134, style, 501));
    EXPECT_EQ(bar.GetBarStyle(), style & 0x40FFFFu);
    EXPECT_EQ(bar.GetDlgCtrlID(), 501);
    EXPECT_NE(bar.GetStyle() & WS_CLIPSIBLINGS, 0u);
    EXPECT_EQ(bar.m_sizeDefault, CSize(reference.m_sizeDefault.cx, reference.m_sizeDefault.cy - 1));
    CRect now;
    bar.GetWindowRect(&now);
    EXPECT_EQ(now.Width(), 0);
    // Without stretching the layout is the default size. Stretching replaces the length along the
    // bar with 32767, the width when horizontal and the height when vertical, and leaves the other
    // side alone.
    EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), bar.m_sizeDefault);
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE), CSize(32767, bar.m_sizeDefault.cy));
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, FALSE), CSize(bar.m_sizeDefault.cx, 32767));
    // The bars are local objects, so their windows are destroyed before the parent frame takes its
    // children down.
    bar.DestroyWindow();
    reference.DestroyWindow();
    frame->DestroyWindow();
    pumpMessages();
}

// The button strip from its template: the strip colour, a black bottom row and
// raised frames (black top-left) at the two separators.
TEST(ButtonStrip, PaintsTheStripColourTheBottomLineAndTheSeparators)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}));
    CButtonStrip strip;
    ASSERT_TRUE(strip.Create(frame, 134, CBRS_ALIGN_TOP, 134));
    // A fixed size makes the bottom row y = 20, whatever the template says.
    strip.SetWindowPos(nullptr, 0, 0, 640, 21, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    strip.GetClientRect(&client);
    ASSERT_EQ(client, CRect(0, 0, 640, 21));
    CRect sep;
    HWND separator = ::GetDlgItem(strip.m_hWnd, 1017);  // two pixels wide
    ASSERT_NE(separator, nullptr);
    ::GetWindowRect(separator, &sep);
    // GetWindowRect answers in screen coordinates, while the probes below are in the strip's
    // client coordinates.
    strip.ScreenToClient(&sep);
    auto surface = std::make_shared<win32::gdi::Surface>(640, 21, kUntouched);
    HDC hdc = win32::gdi::createSurfaceDC(surface, POINT{0, 0}, {RECT{0, 0, 640, 21}});
    CDC dc;
    dc.Attach(hdc);
    // Painting goes directly to the surface, with no paint message or visible window involved.
    strip.DoPaint(&dc);
    dc.Detach();
    DeleteDC(hdc);
    const auto at = [&](int x, int y) {
        const std::uint32_t v = surface->row(y)[x];
        return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
    };
    EXPECT_EQ(at(300, 5), kBarGround);
    // Row 20 is the last of 21. Row 19 shows that the black line is one pixel high.
    EXPECT_EQ(at(300, 20), RGB(0, 0, 0));
    EXPECT_EQ(at(300, 19), kBarGround);
    // The separator's right edge is exclusive, so left and right - 1 are its two columns: the
    // black side of the frame and the light one.
    EXPECT_EQ(at(sep.left, sep.top + 5), RGB(0, 0, 0)) << sep.left << "," << sep.top;
    EXPECT_EQ(at(sep.right - 1, sep.top + 5), kBarLight) << sep.right;
    strip.DestroyWindow();
    frame->DestroyWindow();
    pumpMessages();
}

}  // namespace
