// The simple button hosted in this process: registration, the picture table,
// the face geometry of the modes, press, release and keys, the disabled tint,
// persistence by version and the browser lists.
#include "widget_environment.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "kernel/module.h"
#include "ui_style.h"
#include "user/paint.h"

namespace {

// Hosts the button control in a test window and checks it from outside, through registry entries,
// automation properties, window messages and pixels. Apart from the registration test, a test
// calls create() to place the control in a Host, sets properties by dispatch id, draws through
// IViewObject into a Capture and compares pixels with the rectangle that faceOf computes. Clicks
// come back through the host's event sink, which counts them and can run a callback. The
// environment is added during static initialisation, before the tests run, and googletest owns it
// from then on.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("ivrandor"));

// The event sink map and CreateControl must use the same id, or the control's clicks would not
// reach Host::OnClick.
constexpr UINT kId = 62;
// Pixels are compared exactly, so these must equal the painted colours bit for bit. kUntouched
// differs from every colour the tests expect, so a pixel the control never painted cannot pass for
// a painted one.
const COLORREF kBlueUp = RGB(54, 108, 161), kWhite = RGB(255, 255, 255), kGray = RGB(192, 192, 192),
               kBackground = RGB(39, 78, 117), kFocus = RGB(116, 195, 242), kLabel = RGB(228, 228, 228),
               kUntouched = RGB(1, 2, 3);
// Properties are set and read by number, not by name, so these must match the ids the control
// gives out.
constexpr DISPID kImage = 1, kMode = 2, kColor = 3, kName = 4;
constexpr int kW = 120, kH = 70;

class Host : public CWnd {
public:
    Host() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
    int clicks = 0;
    std::function<void()> onClick;
    // Counts before running the callback, so the click is on record even when the callback
    // destroys the button.
    void OnClick()
    {
        ++clicks;
        if (onClick) onClick();
    }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(Host, CWnd)
    ON_EVENT(Host, kId, DISPID_CLICK, OnClick, VTS_NONE)
END_EVENTSINK_MAP()

struct Capture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // Fills the whole bitmap with kUntouched, so that reads start from a known colour instead of
    // undefined bitmap contents.
    Capture(int cx, int cy)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with dc: a fresh memory DC holds a monochrome
        // bitmap, and a bitmap matched to it would lose the colours.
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
        // The bitmap has to leave the DC first, since GDI does not delete a bitmap that is still
        // selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

// The face for bounds (0, 0, kW, kH), computed from the style values.
CRect faceOf(double S, double V, int C)
{
    // S scales the width together with the side margins, V the height alone, and C moves the face
    // down by the height of a caption above it.
    const double B = GetBaseUnits(), XM = GetCvxEnumListButtonXMargin(), BW = GetCvxEnumListButtonWidth(),
                 BH = GetCvxEnumListButtonHeight();
    // Centres margin, face and margin in the control: if B * S * (2 * XM + BW) were 100, x0 would
    // be 0.5 * (120 - 100) = 10.
    const int x0 = static_cast<int>(0.5 * (kW - B * S * (2 * XM + BW)));
    CRect f;
    // Left and right are truncated separately, so a scaled width can be off by a pixel from the
    // scaled full width. Right and bottom are exclusive, as in any CRect: the last face column is
    // right - 1.
    f.left = x0 + static_cast<int>(B * S * XM);
    f.right = x0 + static_cast<int>(B * S * (XM + BW));
    f.top = C + 2;
    f.bottom = f.top + static_cast<int>(B * BH * V);
    return f;
}

// Holds one host and at most one control. The host is declared first, so it is destroyed last and
// outlives the control placed in it.
class IvrandorTest : public ::testing::Test {
protected:
    // Copes with a control that is already gone, because one test destroys it from the click and
    // another calls this by hand after each round. Messages are pumped last to clear what the
    // destruction left in the queue.
    void TearDown() override
    {
        if (widget && widget->m_hWnd) widget->DestroyWindow();
        widget.reset();
        pumpMessages();
    }
    // A failed ASSERT here leaves create() but not the calling test, which would then go on
    // without a working control.
    void create()
    {
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("IVRANDOR.IvrandorCtrl.1", "b", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + kW, 10 + kH),
                                          &host, kId));
        // Hit-testing uses the face of the last paint, as on the screen.
        ::UpdateWindow(widget->m_hWnd);
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    // FALSE keeps the driver from releasing the site's dispatch pointer, which is only borrowed
    // here. The cast matters because SetProperty takes variable arguments and reads the value with
    // the size that VT_I4 implies.
    void put(DISPID id, long v) { COleDispatchDriver(site()->m_pDispatch, FALSE).SetProperty(id, VT_I4, static_cast<LONG>(v)); }
    void putText(const char* v) { COleDispatchDriver(site()->m_pDispatch, FALSE).SetProperty(DISPID_TEXT, VT_BSTR, v); }
    void enable(bool v)
    {
        COleDispatchDriver(site()->m_pDispatch, FALSE).SetProperty(DISPID_ENABLED, VT_BOOL, v ? VARIANT_TRUE : VARIANT_FALSE);
    }
    long number(DISPID id)
    {
        // Starts at a value no test expects, so a failed read shows up as a mismatch instead of
        // passing for a default of 0.
        LONG v = -99;
        site()->GetProperty(id, VT_I4, &v);
        return v;
    }
    // SendMessage returns after the control has handled the message, so the tests can look at the
    // result straight away. Points are in client coordinates of the control.
    void down(CPoint p) { ::SendMessageA(widget->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void up(CPoint p) { ::SendMessageA(widget->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    // Drawn at (10, 10) of a bitmap larger by 10 on every side.
    std::unique_ptr<Capture> draw()
    {
        // The border of 10 shows what is painted beside the control, and it is why the pixel
        // checks add 10 to face coordinates.
        auto c = std::make_unique<Capture>(kW + 20, kH + 20);
        IViewObject* view = nullptr;
        // EXPECT, because an ASSERT cannot leave a function that returns a value; the test on view
        // below then guards the call.
        EXPECT_EQ(site()->m_pDispatch->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{10, 10, 10 + kW, 10 + kH};
        if (view) {
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, c->dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
        return c;
    }
    // Whether the icon id shows at its place on face f (capture coordinates: +10), inside the clip;
    // the pictures leave their ground to the face, so the icon alone is drawn on the face colour.
    bool iconShows(const Capture& c, const CRect& f, int id, COLORREF face)
    {
        HMODULE module = LoadLibraryA(MODULE_PATH);
        HICON h = LoadIconA(module, MAKEINTRESOURCEA(id));
        EXPECT_NE(h, nullptr) << id;
        if (!h) return false;
        Capture alone(32, 32);
        HBRUSH ground = CreateSolidBrush(face);
        RECT all{0, 0, 32, 32};
        FillRect(alone.dc, &all, ground);
        DeleteObject(ground);
        DrawIcon(alone.dc, 0, 0, h);
        DestroyIcon(h);
        // The 32 by 32 icon is centred on the face and raised by one pixel. On a face 60 wide it
        // would start (60 - 32) / 2 = 14 pixels from the left edge.
        const int ix = 10 + f.left + (f.Width() - 32) / 2, iy = 10 + f.top + (f.Height() - 32) / 2 - 1;
        int compared = 0;
        // Compares only where the icon and the inside of the face overlap, so an icon taller than
        // the face is judged by its visible part and the edge lines are left out.
        for (int y = std::max(iy, 10 + f.top + 2); y < std::min(iy + 32, 10 + f.bottom - 4); ++y)
            for (int x = std::max(ix, 10 + f.left + 1); x < std::min(ix + 32, 10 + f.right - 1); ++x) {
                if (c.at(x, y) != alone.at(x - ix, y - iy)) return false;
                ++compared;
            }
        // An overlap that is empty or tiny would match trivially, so more than 100 of the 1024
        // icon pixels must have been compared.
        return compared > 100;
    }

    Host host;
    std::unique_ptr<CWnd> widget;
};

}  // namespace

TEST_F(IvrandorTest, TheModuleRegistersItsIdentity)
{
    HMODULE h = LoadLibraryA(MODULE_PATH);
    ASSERT_NE(h, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(h, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    // The class id read here builds the paths of the next lookups, so they follow the same chain
    // as a client that starts from the program id.
    const std::string clsid = classesText("IVRANDOR.IvrandorCtrl.1\\CLSID");
    EXPECT_EQ(clsid, "{FF103AC6-384C-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("CLSID\\" + clsid), "Ivrandor Control");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\MiscStatus"), "131473");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\TypeLib"), "{FF103AC3-384C-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("IVRANDOR.IvrandorPropPage.1\\CLSID"), "{FF103AC7-384C-11D3-8271-0090270706D7}");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{FF103AC3-384C-11D3-8271-0090270706D7}\\1.3"));
}

TEST_F(IvrandorTest, ThePictureTableGivesTheIconsReleasedAndPressed)
{
    create();
    put(kMode, 2);
    const CRect f = faceOf(1.0, 1.0, 0);
    // The released icon for each row; the pressed one is the next id. Rows 1 and 4 fit 399 + 2 *
    // row, rows 5, 45 and 61 fit 490 + 2 * row, and rows 64 and 79 fit 498 + 2 * row. Rows 62 and
    // 63 fit none of these, so they are listed on their own.
    struct Row {
        long row;
        int icon;
    } rows[] = {{1, 401}, {4, 407}, {5, 500}, {45, 580}, {61, 612}, {62, 618}, {63, 622}, {64, 626}, {79, 656}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        put(kImage, r.row);
        EXPECT_TRUE(iconShows(*draw(), f, r.icon, kBlueUp));
        down(f.CenterPoint());
        // Drawn between press and release, while the face is white; the ground passed for the
        // comparison has to be white as well.
        EXPECT_TRUE(iconShows(*draw(), f, r.icon + 1, kWhite)) << "pressed";
        up(f.CenterPoint());
    }
    // No picture: the clipped inside of the face is face colour only; mode 1 keeps the caption above.
    putText("Zoom");
    for (long mode : {1L, 2L}) {
        put(kMode, mode);
        const CRect g = faceOf(1.0, 1.0, mode == 1 ? static_cast<int>(GetCharHeight()) : 0);
        // Row 0 is the entry without a picture; 80 and -1 lie just outside the table of rows 0 to
        // 79 and must behave the same.
        for (long row : {0L, 80L, -1L}) {
            SCOPED_TRACE(std::to_string(mode) + " row " + std::to_string(row));
            put(kImage, row);
            auto c = draw();
            // The bounds leave out the edge and shadow lines, which have colours of their own.
            for (int y = g.top + 2; y < g.bottom - 4; ++y)
                for (int x = g.left + 1; x < g.right - 2; ++x) ASSERT_EQ(c->at(10 + x, 10 + y), kBlueUp) << x << "," << y;
            // Counts caption pixels above the face. In mode 2 the face starts at row 2, so just
            // two rows are scanned and none may hold the caption colour.
            int label = 0;
            for (int y = 0; y < g.top; ++y)
                for (int x = 0; x < kW; ++x) label += c->at(10 + x, 10 + y) == kLabel;
            if (mode == 1) EXPECT_GT(label, 5) << "the caption above the face";
            else EXPECT_EQ(label, 0);
        }
    }
}

TEST_F(IvrandorTest, TheModesSizeTheFaceAndOutsideModesPaintLikeText)
{
    create();
    putText("Run");
    struct Case {
        long mode;
        // Mode 3 is the small face, 0.6 as wide and 0.9 as high. Modes 7 and -2 are outside 0 to 3
        // and must give the same face as mode 0.
        CRect face;
    } cases[] = {{0, faceOf(1.0, 1.0, 0)}, {3, faceOf(0.6, 0.9, 0)}, {7, faceOf(1.0, 1.0, 0)}, {-2, faceOf(1.0, 1.0, 0)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        put(kMode, k.mode);
        auto c = draw();
        const CRect& f = k.face;
        // A point near the corner, inside the edge lines. The input test uses the same point to
        // tell a raised face from a pressed one.
        EXPECT_EQ(c->at(10 + f.left + 3, 10 + f.top + 3), kBlueUp);
        EXPECT_EQ(c->at(10 + f.left, 10 + f.top + 5), RGB(125, 162, 197)) << "top-left edge";
        EXPECT_EQ(c->at(10 + f.right - 1, 10 + f.top + 5), RGB(0, 0, 0)) << "right edge";
        EXPECT_EQ(c->at(10 + f.right - 2, 10 + f.top + 5), RGB(39, 78, 117)) << "inner shadow line";
        EXPECT_EQ(c->at(10 + f.left - 1, 10 + f.top + 5), kBackground);
        // f.right is the first column past the face, so the background is expected there and the
        // black edge one column before it.
        EXPECT_EQ(c->at(10 + f.right, 10 + f.top + 5), kBackground);
        EXPECT_EQ(c->at(10 + f.left + 5, 10 + f.bottom), kBackground);
    }
    const CRect small = faceOf(0.6, 0.9, 0), full = faceOf(1.0, 1.0, 0);
    EXPECT_LT(small.Width(), full.Width());
    EXPECT_NEAR(small.Width(), 0.6 * full.Width(), 1.0);
    EXPECT_NEAR(small.Height(), 0.9 * full.Height(), 1.0);
}

TEST_F(IvrandorTest, PressAndReleaseAndKeysClick)
{
    create();
    const CRect f = faceOf(1.0, 1.0, 0);
    down(f.CenterPoint());
    EXPECT_EQ(draw()->at(10 + f.left + 3, 10 + f.top + 3), kWhite) << "pressed face";
    // The release lands at (520, 370), far outside the 120 by 70 control, and still clicks: the
    // press alone decides.
    up(CPoint(kW + 400, kH + 300));
    EXPECT_EQ(host.clicks, 1);
    EXPECT_EQ(draw()->at(10 + f.left + 3, 10 + f.top + 3), kBlueUp);
    // Inside the control, outside the face.
    down(CPoint(f.left - 2, f.top + 3));
    EXPECT_EQ(draw()->at(10 + f.left + 3, 10 + f.top + 3), kBlueUp);
    // The release is on the face, but the press was beside it, so the count stays at 1.
    up(CPoint(f.left + 3, f.top + 3));
    EXPECT_EQ(host.clicks, 1);
    // A double click presses too.
    ::SendMessageA(widget->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(f.left + 3, f.top + 3));
    up(CPoint(f.left + 3, f.top + 3));
    EXPECT_EQ(host.clicks, 2);
    host.clicks = 0;
    for (UINT k : {UINT(VK_RETURN), UINT(VK_SPACE)}) {
        ::SendMessageA(widget->m_hWnd, WM_KEYDOWN, k, 0);
        ::SendMessageA(widget->m_hWnd, WM_CHAR, k == VK_RETURN ? 13 : ' ', 0);
    }
    ::SendMessageA(widget->m_hWnd, WM_KEYDOWN, 'A', 0);
    ::SendMessageA(widget->m_hWnd, WM_CHAR, 'a', 0);
    // Two keys with two messages each make 4; the letter A adds nothing to either kind.
    EXPECT_EQ(host.clicks, 4) << "once per key-down and once per character";
    // The focus frame.
    widget->SetFocus();
    pumpMessages();
    auto c = draw();
    EXPECT_EQ(c->at(10 + f.left - 2, 10 + f.top + 5), kFocus);
    EXPECT_EQ(c->at(10 + f.right, 10 + f.top + 5), kFocus);
    EXPECT_EQ(c->at(10 + f.left + 5, 10 + f.bottom), kFocus);
}

// A host that closes on the click, as the main program closes a panel on its
// Close or link button: the button is gone when its click returns.
TEST_F(IvrandorTest, AClickMayDestroyTheButton)
{
    create();
    const CRect f = faceOf(1.0, 1.0, 0);
    // Destroys both the window and its CWnd while the control is still inside its button-up
    // handler, so the control must not use its own state after firing the click.
    host.onClick = [this] {
        widget->DestroyWindow();
        widget.reset();
    };
    down(f.CenterPoint());
    // The handle is copied beforehand, because widget is null once the message returns.
    HWND w = widget->m_hWnd;
    ::SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(f.CenterPoint().x, f.CenterPoint().y));
    EXPECT_EQ(host.clicks, 1);
    EXPECT_FALSE(::IsWindow(w));
    host.onClick = nullptr;
}

TEST_F(IvrandorTest, DisabledItTintsEveryFacePixelAndIgnoresInput)
{
    create();
    putText("Run");
    const CRect f = faceOf(1.0, 1.0, 0);
    // tr, tg and tb over divisor are the factors for the colour channels. Gray has 255 over 255, a
    // factor of 1, so it yields pure gray levels.
    struct Case {
        long color;
        int tr, tg, tb, divisor;
        COLORREF face;
    } cases[] = {{0, 102, 131, 159, 204, kBlueUp}, {1, 255, 255, 255, 255, kGray}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.color);
        put(kColor, k.color);
        // The round before left the control disabled, and the reference picture needs the normal
        // colours.
        enable(true);
        auto before = draw();
        EXPECT_EQ(before->at(10 + f.left + 3, 10 + f.top + 3), k.face);
        enable(false);
        auto after = draw();
        auto tint = [](int t, int ch, int d) { return std::clamp(static_cast<int>(std::lround(t * (ch / double(d)))), 0, 255); };
        for (int y = f.top; y < f.bottom; ++y)
            for (int x = f.left; x < f.right; ++x) {
                const COLORREF p = before->at(10 + x, 10 + y);
                // Integer arithmetic matters, as the result must match exactly. For the blue face
                // (54, 108, 161), Y is 97896 / 1000 = 97 and t is 154 + 9797 / 255 = 192; the
                // factors 102, 131 and 159 over 204 then give (96, 123, 150).
                const int Y = (299 * GetRValue(p) + 587 * GetGValue(p) + 114 * GetBValue(p)) / 1000;
                const int t = 154 + (101 * Y) / 255;
                ASSERT_EQ(after->at(10 + x, 10 + y), RGB(tint(t, k.tr, k.divisor), tint(t, k.tg, k.divisor), tint(t, k.tb, k.divisor)))
                    << x << "," << y;
            }
        EXPECT_EQ(after->at(10 + f.left - 1, 10 + f.top), kBackground) << "outside the face untouched";
    }
    // The loop ends with the control disabled, which the following input depends on.
    host.clicks = 0;
    down(f.CenterPoint());
    up(f.CenterPoint());
    ::SendMessageA(widget->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    ::SendMessageA(widget->m_hWnd, WM_CHAR, ' ', 0);
    EXPECT_EQ(host.clicks, 0);
}

namespace {
// A property bag in memory for loading the control. It lives on the test's stack, so the reference
// counts are fixed at 1 and Release never deletes it.
struct MapBag final : IPropertyBag {
    std::map<std::string, VARIANT> values;
    ~MapBag()
    {
        for (auto& [n, v] : values) VariantClear(&v);
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag)) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(LPCOLESTR name, VARIANT* v, IUnknown*) override
    {
        auto it = values.find(win32::narrow(name));
        // A name that was not set reports failure, which lets the control fall back to its default
        // for that property.
        if (it == values.end()) return E_INVALIDARG;
        VariantInit(v);
        return VariantCopy(v, &it->second);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* v) override
    {
        VARIANT& slot = values[win32::narrow(name)];
        // A slot that operator[] has just added is zeroed, which is VT_EMPTY, so clearing it is
        // harmless; for an existing name this frees the old value.
        VariantClear(&slot);
        return VariantCopy(&slot, v);
    }
    void set(const char* name, long n)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(n);
        Write(win32::widen(name).c_str(), &v);
    }
};
}  // namespace

TEST_F(IvrandorTest, OlderStreamsKeepTheDefaultsOfLaterProperties)
{
    struct Case {
        long version;
        long image, mode, color;
    } cases[] = {{0x00010003, 5, 2, 1}, {0x00010002, 5, 2, 1}, {0x00010001, 5, 2, 0}, {0x00010000, 0, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        // A fresh control for each version, so that no value loaded in one round can be mistaken
        // for a result of the next.
        create();
        MapBag bag;
        bag.set("_Version", k.version);
        bag.set("RenderImage", 5);
        bag.set("RenderMode", 2);
        bag.set("RenderColor", 1);
        IPersistPropertyBag* p = nullptr;
        ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
        ASSERT_EQ(p->Load(&bag, nullptr), S_OK);
        p->Release();
        EXPECT_EQ(number(kImage), k.image);
        EXPECT_EQ(number(kMode), k.mode);
        EXPECT_EQ(number(kColor), k.color);
        CString name;
        site()->GetProperty(kName, VT_BSTR, &name);
        // The bag has no name entry, so this is the default in every round.
        EXPECT_EQ(std::string(static_cast<LPCSTR>(name)), "QA Simple Button");
        TearDown();
    }
}

TEST_F(IvrandorTest, TheBrowserListsNamesForImagesModesAndColours)
{
    create();
    IPerPropertyBrowsing* b = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b)), S_OK);
    // Copies the names out and frees what the call allocated: by COM rules the caller owns each
    // string and both arrays.
    auto names = [&](DISPID id) {
        CALPOLESTR s{};
        CADWORD c{};
        std::vector<std::string> out;
        EXPECT_EQ(b->GetPredefinedStrings(id, &s, &c), S_OK);
        for (ULONG i = 0; i < s.cElems; ++i) {
            out.push_back(win32::narrow(s.pElems[i]));
            CoTaskMemFree(s.pElems[i]);
        }
        CoTaskMemFree(s.pElems);
        CoTaskMemFree(c.pElems);
        return out;
    };
    const auto images = names(kImage);
    // An ASSERT, because the indexing below goes up to 79.
    ASSERT_EQ(images.size(), 80u);
    EXPECT_EQ(images[0], "None");
    EXPECT_EQ(images[1], "Zoom");
    EXPECT_EQ(images[45], "R_arrow");
    EXPECT_EQ(images[63], "Avg()");
    EXPECT_EQ(images[79], "Tanh");
    // The position in a list is the property value: "Small Text" at 3 is the mode with the reduced
    // face.
    EXPECT_EQ(names(kMode), (std::vector<std::string>{"Text", "Bitmap&Text", "Bitmap", "Small Text"}));
    EXPECT_EQ(names(kColor), (std::vector<std::string>{"Blue", "Gray"}));
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(b->GetPredefinedValue(kImage, 45, &v), S_OK);
    EXPECT_EQ(v.lVal, 45);
    b->Release();
}
