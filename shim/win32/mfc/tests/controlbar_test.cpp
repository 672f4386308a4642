// The framework's own dock bars and control-bar drawing: dock bars with their
// borders, bars stacked across an edge, the base borders and gripper in the
// system colours, and floating frames made, moved, replaced and hidden.
#include <gtest/gtest.h>

#include <string>

#include "mfc/controlbar.h"
#include "mfc/doc.h"

namespace controlbartest {

void drain()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message != WM_QUIT)
            DispatchMessageA(&m);
    }
}

// A bar of a fixed thickness: 30 across a top or bottom edge, 50 across a side.
class CTestBar : public CControlBar {
public:
    BOOL Create(CFrameWnd* frame, DWORD barStyle, UINT id)
    {
        m_dwStyle = barStyle & CBRS_ALL;
        SetDockSite(frame);
        RECT none{0, 0, 0, 0};
        return CWnd::Create(AfxRegisterControlBarClass(), "Test Bar", WS_CHILD | WS_VISIBLE, none, frame, id);
    }
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override
    {
        if (bHorz)
            return CSize(bStretch ? 32767 : 120, 30);
        return CSize(50, bStretch ? 32767 : 80);
    }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

RECT rectIn(HWND parent, HWND h)
{
    RECT r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

::testing::AssertionResult same(const RECT& got, const RECT& want)
{
    if (::EqualRect(&got, &want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.left << ", " << got.top << ", " << got.right << ", "
                                         << got.bottom << ") instead of (" << want.left << ", " << want.top << ", "
                                         << want.right << ", " << want.bottom << ")";
}

class ControlBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new CFrameWnd;
        RECT r{0, 0, 400, 300};
        ASSERT_TRUE(frame_->Create(nullptr, "dock", WS_POPUP | WS_VISIBLE, r));
        frame_->EnableDocking(CBRS_ALIGN_ANY);
    }
    void TearDown() override
    {
        if (frame_ != nullptr && frame_->m_hWnd != nullptr)
            frame_->DestroyWindow();
        drain();
    }
    int floatingFrames() const
    {
        int n = 0;
        for (CFrameWnd* f : win32::mfc::framesOfThread(frame_))
            if (f->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
                ++n;
        return n;
    }

    CFrameWnd* frame_ = nullptr;
};

TEST_F(ControlBarTest, ADockBarTakesItsBarsAndItsBordersFromItsEdge)
{
    struct Case {
        UINT dock;
        DWORD align;
        RECT dockRect;  // in the frame's client area (400 x 300)
    };
    const Case cases[] = {
        {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, {0, 0, 400, 34}},
        {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM, {0, 266, 400, 300}},
        {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, {0, 0, 54, 300}},
        {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT, {346, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dock);
        CTestBar bar;
        ASSERT_TRUE(bar.Create(frame_, c.align, 300));
        bar.EnableDocking(CBRS_ALIGN_ANY);
        frame_->DockControlBar(&bar, c.dock);
        CControlBar* dock = frame_->GetControlBar(c.dock);
        ASSERT_NE(dock, nullptr);
        EXPECT_TRUE(same(rectIn(frame_->m_hWnd, dock->m_hWnd), c.dockRect));
        // Inside the dock bar's borders (2 pixels each side), stretched along it.
        RECT inside{2, 2, c.dockRect.right - c.dockRect.left - 2, c.dockRect.bottom - c.dockRect.top - 2};
        EXPECT_TRUE(same(rectIn(dock->m_hWnd, bar.m_hWnd), inside));
        EXPECT_EQ(bar.m_pDockBar, dock);
        EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, c.align);
        bar.DestroyWindow();
        frame_->RecalcLayout();
        RECT empty = rectIn(frame_->m_hWnd, dock->m_hWnd);
        EXPECT_TRUE(empty.right == empty.left || empty.bottom == empty.top) << "an empty dock bar takes no room";
    }
    // Two bars at the bottom lie one above the other; a hidden one gives its room back.
    CTestBar a, b;
    ASSERT_TRUE(a.Create(frame_, CBRS_ALIGN_BOTTOM, 301));
    ASSERT_TRUE(b.Create(frame_, CBRS_ALIGN_BOTTOM, 302));
    a.EnableDocking(CBRS_ALIGN_BOTTOM);
    b.EnableDocking(CBRS_ALIGN_BOTTOM);
    frame_->DockControlBar(&a);
    frame_->DockControlBar(&b);
    CControlBar* bottom = frame_->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_TRUE(same(rectIn(frame_->m_hWnd, bottom->m_hWnd), RECT{0, 236, 400, 300}));
    EXPECT_TRUE(same(rectIn(bottom->m_hWnd, a.m_hWnd), RECT{2, 2, 398, 32}));
    EXPECT_TRUE(same(rectIn(bottom->m_hWnd, b.m_hWnd), RECT{2, 32, 398, 62}));
    frame_->ShowControlBar(&a, FALSE, FALSE);
    EXPECT_TRUE(same(rectIn(frame_->m_hWnd, bottom->m_hWnd), RECT{0, 266, 400, 300}));
    EXPECT_TRUE(same(rectIn(bottom->m_hWnd, b.m_hWnd), RECT{2, 2, 398, 32}));
}

TEST_F(ControlBarTest, TheBaseBordersAndGripperUseTheSystemColours)
{
    CTestBar bar;
    ASSERT_TRUE(bar.Create(frame_, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_BORDER_LEFT | CBRS_BORDER_3D
                                       | CBRS_GRIPPER, 300));
    bar.EnableDocking(CBRS_ALIGN_BOTTOM);
    frame_->DockControlBar(&bar);
    bar.UpdateWindow();
    drain();
    const COLORREF light = RGB(255, 255, 255);
    const COLORREF dark = RGB(128, 128, 128);
    const COLORREF face = RGB(192, 192, 192);
    CClientDC dc(&bar);
    // Top border: light then dark rows across; left border: light then dark columns
    // below the top border's two rows; the gripper inside (from x 2 + 2, y 2).
    EXPECT_EQ(dc.GetPixel(100, 0), light);
    EXPECT_EQ(dc.GetPixel(100, 1), dark);
    EXPECT_EQ(dc.GetPixel(0, 15), light);
    EXPECT_EQ(dc.GetPixel(1, 15), dark);
    EXPECT_EQ(dc.GetPixel(2, 15), face);
    EXPECT_EQ(dc.GetPixel(4, 15), light);
    EXPECT_EQ(dc.GetPixel(5, 15), face);
    EXPECT_EQ(dc.GetPixel(6, 15), dark);
    EXPECT_EQ(dc.GetPixel(5, 2), light);
    // Floating, no gripper.
    frame_->FloatControlBar(&bar, CPoint(50, 60), CBRS_ALIGN_TOP);
    bar.UpdateWindow();
    drain();
    CClientDC floating(&bar);
    EXPECT_EQ(floating.GetPixel(4, 15), face);
    EXPECT_EQ(floating.GetPixel(6, 15), face);
}

TEST_F(ControlBarTest, FloatingFramesAreMovedReplacedAndHidden)
{
    CTestBar bar;
    ASSERT_TRUE(bar.Create(frame_, CBRS_ALIGN_BOTTOM, 300));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame_->DockControlBar(&bar);
    frame_->FloatControlBar(&bar, CPoint(50, 60), CBRS_ALIGN_TOP);
    HWND first = ::GetParent(::GetParent(bar.m_hWnd));
    RECT r;
    ::GetWindowRect(first, &r);
    // The bar unstretched, with a 1-pixel border and the 18-pixel caption.
    EXPECT_TRUE(same(r, RECT{50, 60, 50 + 122, 60 + 30 + 20}));
    EXPECT_TRUE(::IsWindowVisible(first));
    EXPECT_EQ(bar.GetBarStyle() & (CBRS_ALIGN_ANY | CBRS_FLOATING), static_cast<DWORD>(CBRS_ALIGN_TOP | CBRS_FLOATING));
    CString caption;
    CWnd::FromHandlePermanent(first)->GetWindowText(caption);
    EXPECT_STREQ(caption, "Test Bar");
    // The same alignment moves that frame.
    frame_->FloatControlBar(&bar, CPoint(70, 90), CBRS_ALIGN_TOP);
    EXPECT_EQ(::GetParent(::GetParent(bar.m_hWnd)), first);
    ::GetWindowRect(first, &r);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 90);
    // Another alignment makes a new frame laid out vertically; the old one goes.
    frame_->FloatControlBar(&bar, CPoint(10, 20), CBRS_ALIGN_LEFT);
    HWND second = ::GetParent(::GetParent(bar.m_hWnd));
    EXPECT_NE(second, first);
    drain();
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_EQ(floatingFrames(), 1);
    ::GetWindowRect(second, &r);
    EXPECT_TRUE(same(r, RECT{10, 20, 10 + 52, 20 + 80 + 20}));
    // Hidden, the frame hides with it; shown, it comes back.
    frame_->ShowControlBar(&bar, FALSE, FALSE);
    EXPECT_FALSE(::IsWindowVisible(second));
    frame_->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_TRUE(::IsWindowVisible(second));
    // Docked again, the floating frame goes.
    frame_->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    drain();
    EXPECT_FALSE(::IsWindow(second));
    EXPECT_EQ(floatingFrames(), 0);
    EXPECT_TRUE(same(rectIn(frame_->m_hWnd, frame_->GetControlBar(AFX_IDW_DOCKBAR_LEFT)->m_hWnd),
                     RECT{0, 0, 54, 300}));
}

}  // namespace controlbartest
