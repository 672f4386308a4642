// The group box hosted in this process: its registration, the frame and title
// it draws straight into its target, its style list, persistence by version,
// and keeping itself behind the controls the container places on it.
#include "widget_environment.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "kernel/module.h"
#include "ui_style.h"
#include "user/input.h"
#include "user/paint.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("keldermane"));

constexpr UINT kId = 70;
// The fixture has its own id, so the event map counts clicks on it and not on the box.
constexpr UINT kFixtureId = 71;
const COLORREF kFrame = RGB(125, 162, 197), kTitle = RGB(228, 228, 228), kTitleBack = RGB(39, 78, 117),
               kUntouched = RGB(1, 2, 3);

// The host paints a ground and a connector line across where the box goes, as a
// panel page does.
const COLORREF kGround = RGB(10, 20, 30), kConnector = RGB(85, 255, 24);
// Crosses the inside of a box placed from y = 10 to 110, clear of its title and its bottom edge.
constexpr int kConnectorY = 60;

class EventHost : public CWnd {
public:
    EventHost() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~EventHost() override { DestroyWindow(); }
    int fixtureClicks = 0;
    // Counts the clicks that reach the host itself, which shows whether the box lets them through.
    int hostClicks = 0;
    void OnFixtureClick() { ++fixtureClicks; }
    void OnPaint()
    {
        CPaintDC dc(this);
        dc.FillSolidRect(CRect(0, 0, 640, 480), kGround);
        // The line runs from 0 to 300 and so sticks out on both sides of the box, which spans 10
        // to 210.
        dc.FillSolidRect(CRect(0, kConnectorY, 300, kConnectorY + 1), kConnector);
    }
    void OnLButtonDown(UINT, CPoint) { ++hostClicks; }
    DECLARE_EVENTSINK_MAP()
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EventHost, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(EventHost, CWnd)
    ON_EVENT(EventHost, kFixtureId, DISPID_CLICK, OnFixtureClick, VTS_NONE)
END_EVENTSINK_MAP()

struct MapBag final : IPropertyBag {
    // The bag owns these values: Write stores copies and the destructor clears them.
    std::map<std::string, VARIANT> values;
    ~MapBag()
    {
        for (auto& [n, v] : values) VariantClear(&v);
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag)) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count is fixed because the bags live on the stack, so a Release must not delete them.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(LPCOLESTR name, VARIANT* v, IUnknown*) override
    {
        auto it = values.find(win32::narrow(name));
        // A missing name is reported as a failure, which tells the reader that the bag has no such
        // value.
        if (it == values.end()) return E_INVALIDARG;
        // VariantCopy clears its destination first, so the destination must hold a valid variant
        // by then.
        VariantInit(v);
        return VariantCopy(v, &it->second);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* v) override
    {
        // A new map entry starts zeroed, which is an empty variant, so clearing it works the same
        // for a new name as for one being replaced.
        VARIANT& slot = values[win32::narrow(name)];
        VariantClear(&slot);
        return VariantCopy(&slot, v);
    }
    void set(const std::string& name, long n)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(n);
        Write(win32::widen(name.c_str()).c_str(), &v);
    }
    void set(const std::string& name, const char* s)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = win32::bstrFromAnsi(s);
        Write(win32::widen(name.c_str()).c_str(), &v);
        // Write has stored its own copy of the string, so this one is freed here.
        VariantClear(&v);
    }
};

// A bitmap filled with a colour the control never uses, drawn into by the control.
struct Capture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Capture(int cx, int cy)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made from the screen's context to get colour; the new memory context would give a
        // monochrome bitmap.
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
        // The bitmap has to be deselected before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

// The width of a text in the bold font.
int boldExtent(const char* text)
{
    // The bitmap serves only to provide a context for measuring; its size does not matter.
    Capture c(4, 4);
    CDC dc;
    dc.Attach(c.dc);
    CFont font;
    GetBoldCFont(&font, &dc);
    CFont* old = dc.SelectObject(&font);
    const int cx = dc.GetTextExtent(text, static_cast<int>(strlen(text))).cx;
    // The font is deselected before it is destroyed, and the context is then detached because the
    // capture deletes it.
    dc.SelectObject(old);
    dc.Detach();
    return cx;
}

class KeldermaneTest : public ::testing::Test {
protected:
    // Also called in the middle of a test to start over, so it copes with members that are not set
    // and leaves both empty.
    void TearDown() override
    {
        for (auto* w : {&fixture, &widget})
            if (*w && (*w)->m_hWnd) (*w)->DestroyWindow();
        fixture.reset();
        widget.reset();
        pumpMessages();
    }
    void create(const CRect& at = CRect(10, 10, 210, 90))
    {
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("KELDERMANE.KeldermaneCtrl.1", "box", WS_CHILD | WS_VISIBLE, at, &host, kId));
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    // Pass longs as 0L: a plain 0 would fit the string overload equally well and not compile.
    void put(const char* name, long v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(site()->GetDispID(name), VT_I4, static_cast<LONG>(v));
    }
    void put(const char* name, const char* v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(site()->GetDispID(name), VT_BSTR, v);
    }
    long number(const char* name)
    {
        // The start value -99 stands out if the property could not be read.
        LONG v = -99;
        site()->GetProperty(site()->GetDispID(name), VT_I4, &v);
        return v;
    }
    std::string text(const char* name)
    {
        CString v;
        site()->GetProperty(site()->GetDispID(name), VT_BSTR, &v);
        return static_cast<LPCSTR>(v);
    }
    // Drawn at (left, top, left + 200, top + 80) of a bitmap larger by 20 on every side.
    std::unique_ptr<Capture> draw(int left = 20, int top = 20)
    {
        // The margins let the tests see whether anything is painted outside the bounds.
        auto c = std::make_unique<Capture>(240, 120);
        IViewObject* view = nullptr;
        EXPECT_EQ(site()->m_pDispatch->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{left, top, left + 200, top + 80};
        if (view) {
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, c->dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
        return c;
    }
    // The reference returned belongs to the caller, who has to release it.
    IPersistPropertyBag* persist()
    {
        IPersistPropertyBag* p = nullptr;
        EXPECT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }

    // Declared before the controls, so it is destroyed after them.
    EventHost host;
    std::unique_ptr<CWnd> widget, fixture;
};

}  // namespace

TEST_F(KeldermaneTest, TheModuleRegistersAsASimpleFrameControl)
{
    HMODULE h = LoadLibraryA(MODULE_PATH);
    ASSERT_NE(h, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(h, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    const std::string clsid = classesText("KELDERMANE.KeldermaneCtrl.1\\CLSID");
    EXPECT_EQ(clsid, "{39CDF066-383B-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("CLSID\\" + clsid), "Keldermane Control");
    // The registry holds the flags as decimal text, hence the comparison with a string.
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\MiscStatus"), "197009");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\TypeLib"), "{39CDF079-383B-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("KELDERMANE.KeldermanePropPage.1\\CLSID"), "{39CDF07C-383B-11D3-8271-0090270706D7}");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{39CDF079-383B-11D3-8271-0090270706D7}\\1.1"));
}

TEST_F(KeldermaneTest, TheStylesDrawTheFrameOrNotAndAlwaysTheTitle)
{
    create();
    put("Text", "Trigger");
    EXPECT_EQ(text("Text"), "Trigger");
    EXPECT_EQ(text("Name"), "Keldermane");
    const int L = 20, T = 20, R = 220, B = 100;   // the bounds in the capture
    // Repeats the control's own calculation: with a character height of 16 the top line is at 20 +
    // 8 = 28.
    const int line = T + static_cast<int>(GetCharHeight()) / 2;
    const int half = boldExtent(" Trigger ") / 2;
    const int centre = L + 100;
    for (long style : {0L, 1L, 2L, 3L}) {
        SCOPED_TRACE(style);
        put("RenderStyle", style);
        EXPECT_EQ(number("RenderStyle"), style);
        auto c = draw();
        // Styles 0 and 1 draw the frame; 2 and 3 leave its pixels as they were. The title is
        // expected in all four.
        const COLORREF edge = style < 2 ? kFrame : kUntouched;
        struct Probe {
            const char* what;
            int x, y;
            // R and B are exclusive, so the frame is looked for at R - 1 and B - 1, while R and B
            // themselves have to stay untouched.
            COLORREF want;
        } probes[] = {
            {"top line, left", L + 5, line, edge},
            {"top line, right", R - 6, line, edge},
            {"top right corner", R - 1, line, edge},
            {"right edge", R - 1, (line + B) / 2, edge},
            {"bottom edge", centre, B - 1, edge},
            {"bottom left corner", L, B - 1, edge},
            {"left edge", L, (line + B) / 2, edge},
            {"above the top line", L + 5, line - 1, kUntouched},
            {"outside the right edge", R, (line + B) / 2, kUntouched},
            {"below the bottom edge", centre, B, kUntouched},
            {"inside: no background", centre, (line + B) / 2, kUntouched},
            {"the title's leading space on the line", centre - half + 1, line, kTitleBack},
            {"the title's trailing space on the line", centre + half - 2, line, kTitleBack},
        };
        for (const Probe& p : probes) EXPECT_EQ(c->at(p.x, p.y), p.want) << p.what << " at " << p.x << "," << p.y;
        // Counts pixels that have exactly the title colour. Blended edge pixels do not count, so
        // the limit is low.
        int ink = 0;
        for (int x = centre - half; x < centre + half; ++x)
            for (int y = T; y < line + 6; ++y) ink += c->at(x, y) == kTitle;
        EXPECT_GT(ink, 10) << "the title's letters";
        EXPECT_EQ(c->at(centre - half - 2, T + 1), kUntouched) << "left of the title";
    }
    // The loop ended with style 3. Both refused values, above and below the range, have to leave
    // it there.
    put("RenderStyle", 5L);
    EXPECT_EQ(number("RenderStyle"), 3);
    put("RenderStyle", -1L);
    EXPECT_EQ(number("RenderStyle"), 3);
}

TEST_F(KeldermaneTest, AnEmptyTitleStillLeavesATwoSpaceGapInTheLine)
{
    create();
    auto c = draw();
    const int line = 20 + static_cast<int>(GetCharHeight()) / 2;
    int gap = 0;
    // Every pixel between the two corners has to be either line or title ground, so a break
    // anywhere else in the line fails.
    for (int x = 21; x < 219; ++x) {
        const COLORREF p = c->at(x, line);
        if (p == kTitleBack) ++gap;
        else EXPECT_EQ(p, kFrame) << x;
    }
    // One pixel of tolerance covers the rounding when the text is centred.
    EXPECT_NEAR(gap, boldExtent("  "), 1);
    EXPECT_GT(gap, 0);
    EXPECT_EQ(c->at(120, line), kTitleBack);
}

TEST_F(KeldermaneTest, ItMovesBehindItsSiblingsAtItsFirstPaintOnly)
{
    // The container places the fixture on the box after the box: below it in the sibling order.
    create(CRect(10, 10, 210, 110));
    fixture = std::make_unique<CWnd>();
    const CRect on(40, 50, 120, 74);
    ASSERT_TRUE(fixture->CreateControl("QUORREL.QuorrelCtrl.1", "fixture", WS_CHILD | WS_VISIBLE, on, &host, kFixtureId));
    const COLORREF green = RGB(0, 255, 0);
    // A green ground makes the fixture easy to recognise in the screen capture below.
    COleDispatchDriver(fixture->m_pCtrlSite->m_pDispatch, FALSE).SetProperty(DISPID_BACKCOLOR, VT_I4, LONG(green));
    const POINT inside{on.left + 5, on.top + 5};
    // ChildWindowFromPoint goes by the sibling order and ignores the box's transparent hit test,
    // so it shows which window is on top.
    ASSERT_EQ(ChildWindowFromPoint(host.m_hWnd, inside), widget->m_hWnd) << "the box starts on top";
    ::UpdateWindow(widget->m_hWnd);
    // A single paint has to be enough for the move.
    EXPECT_EQ(ChildWindowFromPoint(host.m_hWnd, inside), fixture->m_hWnd);
    pumpMessages();
    {
        // What the screen shows: the fixture whole, the box's frame around it.
        auto shot = win32::captureWindow(host.m_hWnd);
        ASSERT_TRUE(shot);
        auto at = [&](int x, int y) { return win32::gdi::toColor(shot->row(y)[x]); };
        EXPECT_EQ(at(on.left + 1, on.top + 1), green);
        EXPECT_EQ(at(on.right - 2, on.bottom - 2), green);
        // A pixel on the box's left edge: the box is behind the fixture but still drawn.
        EXPECT_EQ(at(10, 100), kFrame);
    }
    EXPECT_EQ(GetWindow(host.m_hWnd, GW_CHILD), fixture->m_hWnd);
    CRect box;
    widget->GetWindowRect(&box);
    host.ScreenToClient(&box);
    EXPECT_EQ(box, CRect(10, 10, 210, 110)) << "neither moved nor sized";
    // The click at that point reaches the fixture.
    HWND target = ChildWindowFromPoint(host.m_hWnd, inside);
    // Converted from the host's coordinates to the target's: (45, 55) becomes (5, 5) in the
    // fixture at (40, 50).
    POINT local = inside;
    ::MapWindowPoints(host.m_hWnd, target, &local, 1);
    ::SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
    ::SendMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
    EXPECT_EQ(host.fixtureClicks, 1);

    // Raised later, it stays where it is put.
    ::SetWindowPos(widget->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::InvalidateRect(widget->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(widget->m_hWnd);
    // Changing the style causes one more repaint, which must not send the box back again.
    put("RenderStyle", 2L);
    pumpMessages();
    EXPECT_EQ(GetWindow(host.m_hWnd, GW_CHILD), widget->m_hWnd);
}

TEST_F(KeldermaneTest, WhatItsParentDrawsUnderItShowsAndClicksOnItGoToWhatLiesBelow)
{
    create(CRect(10, 10, 210, 110));
    fixture = std::make_unique<CWnd>();
    // Starts at y = 70, so it does not hide the connector line at 60.
    const CRect on(40, 70, 120, 94);
    ASSERT_TRUE(fixture->CreateControl("QUORREL.QuorrelCtrl.1", "fixture", WS_CHILD | WS_VISIBLE, on, &host, kFixtureId));
    const COLORREF green = RGB(0, 255, 0);
    COleDispatchDriver(fixture->m_pCtrlSite->m_pDispatch, FALSE).SetProperty(DISPID_BACKCOLOR, VT_I4, LONG(green));
    pumpMessages();
    // Shown afresh, as a page shown on its tab is: the host's ground and its line
    // cross the box's inside, the frame lies over them.
    host.ShowWindow(SW_HIDE);
    // Hiding and showing the host makes all its windows paint again, now in their final order.
    host.ShowWindow(SW_SHOW);
    pumpMessages();
    {
        auto shot = win32::captureWindow(host.m_hWnd);
        ASSERT_TRUE(shot);
        auto at = [&](int x, int y) { return win32::gdi::toColor(shot->row(y)[x]); };
        // Both points on the line lie inside the box. They show that the box neither fills its
        // inside nor keeps the host from drawing there.
        EXPECT_EQ(at(150, kConnectorY), kConnector) << "the connector line under the box";
        EXPECT_EQ(at(30, kConnectorY), kConnector);
        EXPECT_EQ(at(150, 100), kGround) << "the host's ground inside the box";
        EXPECT_EQ(at(10, 100), kFrame);
        EXPECT_EQ(at(209, 80), kFrame);
        EXPECT_EQ(at(on.left + 1, on.top + 1), green) << "the fixture on the box";
    }
    // Raised over the fixture, the box still leaves clicks to what lies below it.
    ::SetWindowPos(widget->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetWindow(host.m_hWnd, GW_CHILD), widget->m_hWnd);
    // Injected input passes through the system's hit testing. A message sent straight to a window
    // would skip the answer being tested.
    auto click = [](POINT p) {
        win32::injectMouseMove(p);
        win32::injectMouseButton(0, true, p);
        win32::injectMouseButton(0, false, p);
        pumpMessages();
    };
    // The second point is inside the box but away from the fixture, the line and the frame.
    CPoint onFixture(on.left + 5, on.top + 5), inBox(180, 40);
    host.ClientToScreen(&onFixture);
    host.ClientToScreen(&inBox);
    click(onFixture);
    EXPECT_EQ(host.fixtureClicks, 1);
    // Unlike ChildWindowFromPoint, WindowFromPoint respects the transparent answer, so it finds
    // the fixture beneath the raised box.
    EXPECT_EQ(WindowFromPoint(onFixture), fixture->m_hWnd);
    click(inBox);
    // Exactly one: the earlier click went to the fixture and must not have reached the host as
    // well.
    EXPECT_EQ(host.hostClicks, 1) << "a click on the box's inside is its parent's";
    EXPECT_EQ(host.fixtureClicks, 1);
}

TEST_F(KeldermaneTest, StatePersistsAndAFirstVersionStreamSetsTheDefaultName)
{
    create();
    put("Text", "Trigger");
    put("RenderStyle", 2L);
    put("Name", "Trigger:Box");
    MapBag saved;
    IPersistPropertyBag* p = persist();
    ASSERT_NE(p, nullptr);
    // The last TRUE asks for all properties, including those that have their default value.
    ASSERT_EQ(p->Save(&saved, TRUE, TRUE), S_OK);
    p->Release();
    MapBag older;
    // The bag claims version 1.0 and yet contains a name. That name has to be ignored.
    older.set("_Version", 0x00010000L);
    older.set("Name", "Stale:Name");
    older.set("RenderStyle", 1L);
    older.set("Text", "Old");
    struct Case {
        const char* what;
        MapBag* bag;
        const char* text;
        long style;
        const char* name;
    } cases[] = {{"saved", &saved, "Trigger", 2, "Trigger:Box"}, {"version 1.0", &older, "Old", 1, "Keldermane"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts with a new control, so nothing carries over from saving or from the
        // case before.
        TearDown();
        create();
        // Gives the control a name that is neither stored nor the default, so the result has to
        // come from the load.
        put("Name", "Before:Load");
        p = persist();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->Load(k.bag, nullptr), S_OK);
        p->Release();
        EXPECT_EQ(text("Text"), k.text);
        EXPECT_EQ(number("RenderStyle"), k.style);
        EXPECT_EQ(text("Name"), k.name);
    }
}

TEST_F(KeldermaneTest, ThePropertyBrowserListsTheFourStyles)
{
    create();
    IPerPropertyBrowsing* b = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b)), S_OK);
    CALPOLESTR s{};
    CADWORD c{};
    ASSERT_EQ(b->GetPredefinedStrings(site()->GetDispID("RenderStyle"), &s, &c), S_OK);
    std::vector<std::string> names;
    for (ULONG i = 0; i < s.cElems; ++i) {
        names.push_back(win32::narrow(s.pElems[i]));
        // The strings belong to the caller and are freed one by one; the two arrays follow once
        // the cookies have been used.
        CoTaskMemFree(s.pElems[i]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bounded", "Bounded w/Button Label", "No Bound", "No Bound w/Button Label"}));
    ASSERT_EQ(c.cElems, 4u);
    VARIANT v;
    VariantInit(&v);
    // The third cookie stands for "No Bound" and has to come back as the long 2.
    ASSERT_EQ(b->GetPredefinedValue(site()->GetDispID("RenderStyle"), c.pElems[2], &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 2);
    CoTaskMemFree(s.pElems);
    CoTaskMemFree(c.pElems);
    b->Release();
    EXPECT_EQ(site()->GetDispID("Text"), DISPID_TEXT);
    // Name and RenderStyle get their ids from their positions in the dispatch map, so this fails
    // if the entries are reordered.
    EXPECT_EQ(site()->GetDispID("Name"), 1);
    EXPECT_EQ(site()->GetDispID("RenderStyle"), 2);
}
