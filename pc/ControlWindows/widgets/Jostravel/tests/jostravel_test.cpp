// The operator button group hosted in this process: registration, selection by
// the host and by clicks, and the fixed layout drawn into a larger control.
#include "widget_environment.h"

#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "kernel/module.h"
#include "user/paint.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("jostravel"));

// The id links the control made in create to the host's event map; with another id the clicks
// would not be recorded.
constexpr UINT kId = 60;
// kUntouched differs from the colours expected of the control, so a pixel that was not painted can
// be told from one that was.
const COLORREF kBackground = RGB(39, 78, 117), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0),
               kUntouched = RGB(1, 2, 3);

class Host : public CWnd {
public:
    Host() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
    // Keeps every reported index in order, so repeated clicks stay visible.
    std::vector<short> clicks;
    void OnButtonClick(short i) { clicks.push_back(i); }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(Host, CWnd)
    ON_EVENT(Host, kId, 1, OnButtonClick, VTS_I2)
END_EVENTSINK_MAP()

struct Capture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Capture(int cx, int cy)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // The bitmap is made from the screen's context, because a new memory context holds a
        // monochrome bitmap and would give a monochrome one.
        bitmap = CreateCompatibleBitmap(screen, cx, cy);
        old = SelectObject(dc, bitmap);
        ReleaseDC(nullptr, screen);
        HBRUSH b = CreateSolidBrush(kUntouched);
        RECT r{0, 0, cx, cy};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~Capture()
    {
        // A bitmap cannot be deleted while it is selected, so the old one goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

class JostravelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The window is destroyed while its CWnd and the host still exist; the messages this
        // leaves are then pumped.
        if (widget && widget->m_hWnd) widget->DestroyWindow();
        widget.reset();
        pumpMessages();
    }
    void create(const CRect& at = CRect(10, 10, 85, 140))
    {
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("JOSTRAVEL.JostravelCtrl.1", "ops", WS_CHILD | WS_VISIBLE, at, &host, kId));
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    short select(short index)
    {
        // FALSE keeps the driver from releasing the interface, which stays the site's.
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        // The start value -99 shows whether the call wrote a result, as the method returns 0.
        short r = -99;
        static const BYTE params[] = VTS_I2;
        d.InvokeHelper(1, DISPATCH_METHOD, VT_I2, &r, params, index);
        return r;
    }
    // Takes client coordinates and sends the messages straight to the control, without the
    // system's hit testing.
    void click(int x, int y)
    {
        ::SendMessageA(widget->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageA(widget->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        pumpMessages();
    }
    std::unique_ptr<Capture> draw(int cx = 75, int cy = 130)
    {
        // The bitmap has a margin of 10 on each side. Drawing at (10, 10) shows whether the
        // control honours the origin of its bounds and stays within them.
        auto c = std::make_unique<Capture>(cx + 20, cy + 20);
        IViewObject* view = nullptr;
        EXPECT_EQ(site()->m_pDispatch->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{10, 10, 10 + cx, 10 + cy};
        if (view) {
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, c->dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
        return c;
    }
    // Which icon button i shows (drawn at +10, +10): the one of 201 + 2i, 202 + 2i
    // whose pixels inside the frame match, or 0.
    int iconShown(const Capture& c, int i)
    {
        HMODULE module = LoadLibraryA(MODULE_PATH);
        EXPECT_NE(module, nullptr);
        for (int id : {201 + 2 * i, 202 + 2 * i}) {
            Capture alone(32, 32);
            HICON h = LoadIconA(module, MAKEINTRESOURCEA(id));
            EXPECT_NE(h, nullptr) << id;
            if (!h) continue;
            // The icon is drawn here on kUntouched, but in the control on its background colour. A
            // match therefore needs an icon that is opaque in the compared area.
            DrawIcon(alone.dc, 0, 0, h);
            DestroyIcon(h);
            // In icon coordinates the button covers 4 to 27 and its frame takes the outermost
            // pixels. Comparing 5 to 26 leaves the frame out.
            bool same = true;
            // The icon's top-left at (50, 20 + 30i), the button's inside at (55..76, 25 + 30i..).
            for (int y = 5; y < 27 && same; ++y)
                for (int x = 5; x < 27 && same; ++x) same = c.at(10 + 50 + x, 10 + 20 + 30 * i + y) == alone.at(x, y);
            if (same) return id;
        }
        return 0;
    }

    // Declared before the widget, so the host is destroyed after it.
    Host host;
    std::unique_ptr<CWnd> widget;
};

}  // namespace

TEST_F(JostravelTest, TheModuleRegistersItsIdentity)
{
    HMODULE h = LoadLibraryA(MODULE_PATH);
    ASSERT_NE(h, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(h, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    // The class id is read back through the program id, and the keys checked next are built from
    // it.
    const std::string clsid = classesText("JOSTRAVEL.JostravelCtrl.1\\CLSID");
    EXPECT_EQ(clsid, "{3148DB66-D508-11D4-AF5E-00D0B7A448AE}");
    EXPECT_EQ(classesText("CLSID\\" + clsid), "Jostravel Control");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\MiscStatus"), "131473");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\TypeLib"), "{3148DB63-D508-11D4-AF5E-00D0B7A448AE}");
    EXPECT_EQ(classesText("JOSTRAVEL.JostravelPropPage.1\\CLSID"), "{3148DB67-D508-11D4-AF5E-00D0B7A448AE}");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{3148DB63-D508-11D4-AF5E-00D0B7A448AE}\\1.0"));
}

TEST_F(JostravelTest, TheHostSelectsAnyIndexAndOutsideValuesSelectNone)
{
    create();
    struct Case {
        short index;
        // The cases build on each other: 7 follows a selected button 3 and -1 a selected button 1,
        // so both have to clear a selection that exists.
        int selected;   // the button showing its selected icon, -1 for none
    } cases[] = {{2, 2}, {0, 0}, {3, 3}, {7, -1}, {1, 1}, {-1, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        EXPECT_EQ(select(k.index), 0);
        auto c = draw();
        // With button 2 selected the expected icons are 201, 203, 206 and 207.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(iconShown(*c, i), (i == k.selected ? 202 : 201) + 2 * i) << "button " << i;
    }
    EXPECT_TRUE(host.clicks.empty()) << "the host's selection fires nothing";
}

TEST_F(JostravelTest, AClickSelectsAndReportsEveryTimeOutsideTheButtonsNothing)
{
    create();
    click(60, 90);   // button 2: (54, 84, 78, 108)
    click(60, 90);
    click(54, 24);   // button 0's top-left pixel
    // This point lies below the control's height of 130. It still counts because the message is
    // sent directly and the control tests only the button's rectangle, (54, 114, 78, 138).
    click(77, 137);  // button 3's bottom-right pixel
    EXPECT_EQ(host.clicks, (std::vector<short>{2, 2, 0, 3}));
    // The points lie one pixel left, right, above and below button 0, then in the gap before
    // button 1, then far away. The right and bottom edges are exclusive, so 78 and 48 are already
    // outside.
    for (POINT p : {POINT{53, 30}, POINT{78, 30}, POINT{60, 23}, POINT{60, 48}, POINT{60, 52}, POINT{10, 10}}) click(p.x, p.y);
    EXPECT_EQ(host.clicks.size(), 4u) << "outside every button";
    auto c = draw();
    EXPECT_EQ(iconShown(*c, 3), 208);
    EXPECT_EQ(iconShown(*c, 2), 205);
}

TEST_F(JostravelTest, AnEnlargedControlKeepsTheButtonsAtTheirPixels)
{
    create(CRect(10, 10, 210, 260));
    auto c = draw(200, 250);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The button's edges in the bitmap, with its margin of 10 added; r and b are the first
        // pixels outside.
        const int l = 10 + 54, t = 10 + 24 + 30 * i, r = 10 + 78, b = 10 + 48 + 30 * i;
        EXPECT_EQ(c->at(l, t + 5), kWhite) << "left edge";
        EXPECT_EQ(c->at(l + 5, t), kWhite) << "top edge";
        EXPECT_EQ(c->at(r - 1, t + 5), kBlack) << "right edge";
        EXPECT_EQ(c->at(l + 5, b - 1), kBlack) << "bottom edge";
        // The icon reaches 4 pixels beyond the button on each side, so background colour here
        // shows that the clip worked.
        EXPECT_EQ(c->at(l - 1, t + 5), kBackground) << "the icon clipped to the button";
        EXPECT_EQ(c->at(r, t + 5), kBackground);
        EXPECT_EQ(c->at(l + 5, b), kBackground);
        EXPECT_EQ(iconShown(*c, i), 201 + 2 * i);
    }
    for (POINT p : {POINT{10, 10}, POINT{10 + 199, 10 + 249}, POINT{10 + 150, 10 + 60}, POINT{10 + 60, 10 + 200}})
        EXPECT_EQ(c->at(p.x, p.y), kBackground) << p.x << "," << p.y;
    // The bounds run from (10, 10) to (210, 260) with the end excluded. These are the nearest
    // pixels diagonally outside both corners.
    EXPECT_EQ(c->at(9, 9), kUntouched);
    EXPECT_EQ(c->at(210, 260), kUntouched);
}
