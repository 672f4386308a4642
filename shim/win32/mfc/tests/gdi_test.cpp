// The framework's drawing classes on a window: a paint handler with CPaintDC, pens,
// brushes and fonts, and the geometry classes.
#include <gtest/gtest.h>

#include "mfc/gdi.h"
#include "mfc/wnd.h"

namespace {

class CSwatch : public CWnd {
public:
    int paints = 0;
    int erases = 0;

protected:
    void OnPaint()
    {
        ++paints;
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        CBrush fill(RGB(39, 78, 117));
        dc.FillRect(&r, &fill);
        CPen pen(PS_SOLID, 1, RGB(85, 255, 24));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(0, 0);
        dc.LineTo(r.Width(), 0);
        dc.SelectObject(old);
    }
    BOOL OnEraseBkgnd(CDC*)
    {
        ++erases;
        return TRUE;  // the paint covers everything
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSwatch, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void drain()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
}

TEST(MfcGdi, PaintHandlerDrawsThroughCPaintDc)
{
    CSwatch w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "swatch", WS_POPUP | WS_VISIBLE, 10, 10, 40, 20, nullptr, nullptr));
    drain();
    EXPECT_EQ(1, w.paints);
    EXPECT_EQ(1, w.erases);
    auto shot = win32::captureWindow(w.GetSafeHwnd());
    ASSERT_TRUE(shot);
    EXPECT_EQ(RGB(85, 255, 24), win32::gdi::toColor(shot->row(0)[39]));
    EXPECT_EQ(RGB(39, 78, 117), win32::gdi::toColor(shot->row(1)[0]));
    EXPECT_EQ(RGB(39, 78, 117), win32::gdi::toColor(shot->row(19)[39]));

    w.Invalidate(FALSE);
    drain();
    EXPECT_EQ(2, w.paints);
    EXPECT_EQ(1, w.erases);  // no erasing asked for
    CRect wr;
    w.GetWindowRect(&wr);
    EXPECT_EQ(CRect(10, 10, 50, 30), wr);
    w.DestroyWindow();
}

TEST(MfcGdi, PointFontsAreSizedAt96Dpi)
{
    struct Case {
        int tenths;
        LONG height;
    };
    const Case cases[] = {{80, -11}, {90, -12}, {100, -13}, {120, -16}};
    for (auto c : cases) {
        CFont f;
        ASSERT_TRUE(f.CreatePointFont(c.tenths, "Arial"));
        LOGFONTA lf{};
        f.GetLogFont(&lf);
        EXPECT_EQ(c.height, lf.lfHeight) << c.tenths;
    }
}

TEST(MfcGdi, GeometryClasses)
{
    CRect r(10, 20, 5, 8);
    r.NormalizeRect();
    EXPECT_EQ(CRect(5, 8, 10, 20), r);
    EXPECT_EQ(5, r.Width());
    EXPECT_TRUE(r.PtInRect(CPoint(5, 8)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 8)));
    CPoint p(static_cast<LPARAM>(MAKELONG(static_cast<WORD>(-3), 7)));
    EXPECT_EQ(-3, p.x);
    EXPECT_EQ(7, p.y);
    CRect i;
    EXPECT_FALSE(i.IntersectRect(&r, CRect(20, 20, 30, 30)));
    EXPECT_TRUE(i.IsRectEmpty());
}

}  // namespace
