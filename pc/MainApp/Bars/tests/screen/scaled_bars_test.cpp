// The bars on a 1024 x 768 screen: the strip lays itself out 1.6 times its
// template's size, its buttons with it, and a dialog bar's default size is its
// window rectangle scaled.
#include <gtest/gtest.h>

#include "ButtonStrip.h"
#include "MkBars.h"
#include "controls/dialog.h"
#include "mfc/frame.h"
#include "user/geometry.h"
#include "widget_environment.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("mainbars_screen"));

CRect childRect(CWnd& parent, int id)
{
    CRect r;
    ::GetWindowRect(::GetDlgItem(parent.m_hWnd, id), &r);
    parent.ScreenToClient(&r);
    return r;
}

TEST(ScaledStrip, TheStripAndItsButtonsGrowWithTheScreen)
{
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 1024, 768}));
    // The template as designed: a framework dialog bar does not scale.
    CDialogBar plain;
    ASSERT_TRUE(plain.Create(frame, 134, CBRS_ALIGN_TOP, 500));
    plain.SetWindowPos(nullptr, 0, 0, plain.m_sizeDefault.cx, plain.m_sizeDefault.cy, SWP_NOZORDER);
    CButtonStrip strip;
    ASSERT_TRUE(strip.Create(frame, 134, CBRS_ALIGN_TOP, 134));
    const CSize designed = plain.m_sizeDefault;
    ASSERT_GT(designed.cx, 0);
    EXPECT_EQ(strip.m_sizeDefault, CSize(static_cast<int>(designed.cx * 1.6), static_cast<int>(designed.cy * 1.6)));
    strip.SetWindowPos(nullptr, 0, 0, strip.m_sizeDefault.cx, strip.m_sizeDefault.cy, SWP_NOZORDER);
    // Each child by the one factor of the widths, truncated.
    const double f = static_cast<double>(static_cast<int>(designed.cx * 1.6)) / designed.cx;
    for (int id : {1000, 1005, 1009, 1017, 1018}) {
        const CRect was = childRect(plain, id), now = childRect(strip, id);
        const int left = static_cast<int>(f * was.left), top = static_cast<int>(f * was.top);
        EXPECT_EQ(now, CRect(left, top, left + (static_cast<int>(f * was.right) - left),
                             top + (static_cast<int>(f * was.bottom) - top)))
            << id;
    }
    strip.DestroyWindow();
    plain.DestroyWindow();
    frame->DestroyWindow();
    pumpMessages();
}

// The program's dialog bar from the same template: its default size is the
// scaled window rectangle, one row less.
TEST(ScaledDialogBar, TheDefaultSizeIsTheWindowRectangleTimesTheScale)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 1024, 768}));
    CDialogBar plain;
    ASSERT_TRUE(plain.Create(frame, 134, CBRS_ALIGN_TOP, 500));
    CMkDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, 134, CBRS_ALIGN_BOTTOM, 501));
    EXPECT_EQ(bar.m_sizeDefault, CSize(static_cast<int>(plain.m_sizeDefault.cx * 1.6),
                                       static_cast<int>(plain.m_sizeDefault.cy * 1.6) - 1));
    bar.DestroyWindow();
    plain.DestroyWindow();
    frame->DestroyWindow();
    pumpMessages();
}

}  // namespace
