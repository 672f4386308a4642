// The tab widget hosted in this process: its registration, its pixels against
// the geometry worked out here from the normal font, clicks, arrow keys, the
// tab count and current index at their edges, persistence, and a control the
// container places on its page.
#include "widget_environment.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "kernel/module.h"
#include "ui_style.h"
#include "user/paint.h"

namespace {

// Registered while globals are initialised, so its set-up runs before the first test without a
// main of its own. The test framework takes ownership of the object and deletes it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("norvique"));

// The two ids are given to the controls at creation and are also the keys of the event map below,
// so both places must use the same constant.
constexpr UINT kId = 60;
constexpr UINT kFixtureId = 61;
// kUnselected and kSelectedHilight are the same colour, so a probe cannot tell an unselected face
// from the highlight of the selected tab by colour alone; its position has to decide.
const COLORREF kBackground = RGB(17, 34, 51), kShadow = RGB(0, 0, 0), kUnselected = RGB(54, 108, 161),
               kHilight = RGB(125, 162, 197), kSelected = RGB(39, 78, 117), kSelectedHilight = RGB(54, 108, 161),
               kWhite = RGB(255, 255, 255), kFocus = RGB(116, 195, 242);

// The parent window of the controls, which also receives their events. Tab changes are kept in the
// order they arrive, so a test that compares the whole vector checks the values, the order and
// that no event was fired twice or left out.
class EventHost : public CWnd {
public:
    // A popup with no border or caption, so client and window coordinates agree. The last test
    // depends on this when it reads the host's captured pixels at client positions.
    EventHost() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    // The window goes while the object is still a whole EventHost; in the base destructor this
    // part would already be gone.
    ~EventHost() override { DestroyWindow(); }
    std::vector<long> tabChanges;
    int fixtureClicks = 0;
    void OnTabChange(LONG tab) { tabChanges.push_back(tab); }
    void OnFixtureClick() { ++fixtureClicks; }
    DECLARE_EVENTSINK_MAP()
};

// An event is routed by control id and event id together. Event 1 carries the new index as a long,
// the click carries nothing.
BEGIN_EVENTSINK_MAP(EventHost, CWnd)
    ON_EVENT(EventHost, kId, 1, OnTabChange, VTS_I4)
    ON_EVENT(EventHost, kFixtureId, DISPID_CLICK, OnFixtureClick, VTS_NONE)
END_EVENTSINK_MAP()

// A property bag of names and values, as a container keeps a control's state.
struct MapBag final : IPropertyBag {
    // Keyed by the narrowed property name. The map owns what its VARIANTs hold, strings included,
    // and the destructor frees them.
    std::map<std::string, VARIANT> values;
    ~MapBag()
    {
        for (auto& [n, v] : values) VariantClear(&v);
    }
    // No reference is added for the returned pointer, because this object does not count
    // references.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag)) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // A constant count: the bags are locals of a test, so a Release by the control must not delete
    // them.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(LPCOLESTR name, VARIANT* v, IUnknown*) override
    {
        // A missing name is reported as a failure and leaves v untouched. The persistence test
        // needs this to see which default the control falls back on, such as "Tab 1" for a missing
        // Label1.
        auto it = values.find(win32::narrow(name));
        if (it == values.end()) return E_INVALIDARG;
        // The type the caller asks for in v is dropped; the value comes back in the type it was
        // stored with.
        VariantInit(v);
        return VariantCopy(v, &it->second);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* v) override
    {
        // A new name gets a zeroed VARIANT, which is VT_EMPTY, so clearing it is valid. For a name
        // written before, the clear frees the old value first.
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
        // Write stored a copy, so the string made here still has to be freed.
        VariantClear(&v);
    }
};

// The geometry of a paint, worked out from the font's height and the labels.
struct Geometry {
    // All in pixels and filled by geometry(): H is the text height, u the unit of 0.65 H, h the
    // margin, w the tab width, g the gap between tabs, s the shadow depth, y0 the top of the tabs
    // and yb their bottom, where the page begins. With H = 16: u = 10, h = 1, g = 3, s = 1, y0 =
    // 1, yb = 21.
    int H, u, h, k, w, g, s, y0, yb;
    // The tab width in units of u, not rounded; w is its rounded pixel value.
    double m;
    int left = 0;
    // The left edge of tab i. With h = 1, w = 50 and g = 3, tab 2 starts at 1 + 2 * 53 = 107.
    int x(int i) const { return left + h + i * (w + g); }
    int labelX(int i) const
    {
        // The label's centre is worked out from the unrounded width and truncated once at the end,
        // so it can drift slightly from x(i) + w / 2. With u = 10 and m = 5, tab 1 gives 1 + 10 *
        // (5.3 + 2.5) = 79.
        return static_cast<int>(left + static_cast<int>(0.1 * u) + u * ((m + 0.3) * i + 0.5 * m));
    }
};

// A capture of the control drawn into a bitmap of its size.
struct Capture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int width, height;
    Capture(int cx, int cy) : width(cx), height(cy)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap,
        // and a bitmap matching that would lose the colours.
        bitmap = CreateCompatibleBitmap(screen, cx, cy);
        old = SelectObject(dc, bitmap);
        ReleaseDC(nullptr, screen);
    }
    ~Capture()
    {
        // The first bitmap goes back in before the deletes, because a bitmap cannot be deleted
        // while it is selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A point outside the bitmap gives CLR_INVALID, which equals none of the colours above, so a
    // probe that misses fails its comparison.
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // The columns of white pixels within [x0, x1) in rows [y0, y1): first, last, or -1.
    std::pair<int, int> whiteColumns(int x0, int x1, int y0, int y1) const
    {
        int first = -1, last = -1;
        // The range is clipped to the bitmap. Columns run left to right, so the first hit is the
        // leftmost ink and the last one the rightmost. Just pure white counts; blended edge pixels
        // of the text do not.
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
            for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
                if (at(x, y) == kWhite) {
                    if (first < 0) first = x;
                    last = x;
                }
        return {first, last};
    }
    int whiteCount() const
    {
        int n = 0;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) n += at(x, y) == kWhite;
        return n;
    }
};

// Each test creates the control in the host, drives it through properties, keys or clicks, and
// compares what draw() captures with what geometry() predicts. Both use the size that create()
// recorded. A draw also changes the control: it can place the rectangles used for clicks and it
// uses up the focus mark, so the number and order of draws matter.
class NorviqueTest : public ::testing::Test {
protected:
    // Some tests also call this between their cases, so it has to accept controls that were never
    // created or are already gone.
    void TearDown() override
    {
        // The windows are destroyed before their CWnd objects, and the host stays alive
        // throughout.
        for (auto* w : {&fixture, &widget})
            if (*w && (*w)->m_hWnd) (*w)->DestroyWindow();
        fixture.reset();
        widget.reset();
        // Handles messages still queued after the windows went, so that they do not spill into the
        // next case.
        pumpMessages();
    }
    void create(int cx = 300, int cy = 120)
    {
        widget = std::make_unique<CWnd>();
        // A failure here ends create() but not the calling test, which then goes on with a control
        // that was not created.
        ASSERT_TRUE(widget->CreateControl("NORVIQUE.NorviqueCtrl.1", "tabs", WS_CHILD | WS_VISIBLE,
                                         CRect(10, 10, 10 + cx, 10 + cy), &host, kId));
        width = cx;
        height = cy;
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    void put(const char* name, long v)
    {
        // FALSE leaves the dispatch reference with the site; otherwise the driver would release it
        // on leaving the scope.
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        // The value travels through a variable argument list, so its type must be exactly what
        // VT_I4 promises.
        d.SetProperty(site()->GetDispID(name), VT_I4, static_cast<LONG>(v));
    }
    void put(const char* name, const char* v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(site()->GetDispID(name), VT_BSTR, v);
    }
    long number(const char* name)
    {
        // A value that no test expects, so a read that fails cannot pass for a count or an index.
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
    std::unique_ptr<Capture> draw()
    {
        // Draws through the control's view interface into a bitmap, not from the screen, so
        // windows lying above the control cannot affect the result. If the interface is missing,
        // the test is marked failed and the blank capture is returned.
        auto c = std::make_unique<Capture>(width, height);
        IViewObject* view = nullptr;
        EXPECT_EQ(site()->m_pDispatch->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{0, 0, width, height};
        if (view) {
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, c->dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
        return c;
    }
    // The geometry for the given labels in this control's width.
    Geometry geometry(const std::vector<std::string>& labels)
    {
        // Needed just for a DC to measure text with; nothing is drawn into it.
        Capture c(4, 4);
        CDC dc;
        dc.Attach(c.dc);
        CFont font;
        GetNormalCFont(&font, &dc);
        CFont* old = dc.SelectObject(&font);
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        int W = 0;
        // The widest label sets the width of all the tabs.
        for (const std::string& l : labels) W = std::max(W, static_cast<int>(dc.GetTextExtent(l.c_str(), static_cast<int>(l.size())).cx));
        // The font leaves the DC before it is destroyed at the end of the function.
        dc.SelectObject(old);
        // Capture owns the DC, so the CDC must let go of it or it would be deleted twice.
        dc.Detach();
        Geometry g{};
        g.H = tm.tmHeight;
        // Adding 0.5 before the cut rounds to nearest: H = 16 gives 10.4 and so 10.
        g.u = static_cast<int>(0.65 * g.H + 0.5);
        const int n = static_cast<int>(labels.size());
        // The smaller of two widths, in units of u: the widest label with one u on each side, or
        // an even share of the control reduced by 1.1. With a label of 30 and u = 10, three tabs
        // in 300 pixels give min(5, 9.09) = 5, but in 120 pixels min(5, 3.64) = 3.64.
        g.m = std::min(double(W + 2 * g.u) / g.u, (double(width) / n) / (1.1 * g.u));
        g.h = static_cast<int>(0.1 * g.u + 0.5);
        g.k = static_cast<int>(0.2 * g.u + 0.5);
        g.w = static_cast<int>(g.m * g.u + 0.5);
        g.g = static_cast<int>(0.3 * g.u + 0.5);
        // Cut, not rounded like the others, so a unit below 10 gives no shadow at all. Tests that
        // look for the shadow first assert that s is at least 1.
        g.s = static_cast<int>(0.1 * g.u);
        g.y0 = g.h;
        g.yb = g.h + 2 * g.u;
        return g;
    }
    // Hands the key to the control as a container does before dispatching a message. consumed says
    // whether the control must claim it or leave it to the container.
    void keyDown(WPARAM key, BOOL consumed)
    {
        MSG m{};
        m.hwnd = widget->m_hWnd;
        m.message = WM_KEYDOWN;
        m.wParam = key;
        EXPECT_EQ(site()->TranslateAccelerator(&m), consumed) << key;
    }
    // Sent, not posted, so selection and event are complete on return. No button-up follows: the
    // press alone must select.
    void click(int x, int y) { ::SendMessageA(widget->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    // The frame's left edge at the middle of the selected tab's height.
    COLORREF frameColour(const Capture& c, const Geometry& g, int j) { return c.at(g.x(j) + 1, (g.y0 + g.yb) / 2); }

    // Declared before the controls so that it is destroyed after them, as it is their parent and
    // event sink.
    EventHost host;
    std::unique_ptr<CWnd> widget, fixture;
    int width = 0, height = 0;
};

}  // namespace

TEST_F(NorviqueTest, TheModuleRegistersAsASimpleFrameControl)
{
    HMODULE h = LoadLibraryA(MODULE_PATH);
    ASSERT_NE(h, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(h, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    // The class id found under the program name builds the key paths below, so a wrong id here
    // makes those checks fail as well.
    const std::string clsid = classesText("NORVIQUE.NorviqueCtrl.1\\CLSID");
    EXPECT_EQ(clsid, "{9D430CE6-3F5A-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("CLSID\\" + clsid), "Norvique Control");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\MiscStatus"), "197009");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\TypeLib"), "{F755C923-401D-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(classesText("NORVIQUE.NorviquePropPage.1\\CLSID"), "{F755C926-401D-11D3-8271-0090270706D7}");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{F755C923-401D-11D3-8271-0090270706D7}\\1.1"));
}

TEST_F(NorviqueTest, ANewControlPaintsThreeTabsWithTabZeroSelected)
{
    create();
    EXPECT_EQ(number("TabCount"), 3);
    EXPECT_EQ(number("CurrentTab"), 0);
    EXPECT_EQ(text("Name"), "Norvique");
    EXPECT_EQ(text("CurrentTabLabel"), "Tab 0");
    const Geometry g = geometry({"Tab 0", "Tab 1", "Tab 2"});
    ASSERT_GE(g.s, 1) << "the font gives no shadow to look at";
    // The gap has to hold the shadow of one tab and the highlight of the next without overlap, or
    // the probes between tabs would hit the wrong one.
    ASSERT_GT(g.g, g.s + 1);
    auto c = draw();
    // The middle row stays clear of the top and bottom edges, so the probes on it meet side edges
    // and faces alone.
    const int mid = (g.y0 + g.yb) / 2;
    const int R = width - g.h;
    struct Probe {
        const char* what;
        int x, y;
        COLORREF want;
    } probes[] = {
        {"background right of the tabs", width - 1, 0, kBackground},
        {"background between tabs and page", g.x(2) + g.w + g.s + 2, g.y0 + 1, kBackground},
        {"shadow right of the page", R + g.s - 1, height / 2, kShadow},
        {"shadow right of tab 2", g.x(2) + g.w + g.s - 1, mid, kShadow},
        {"unselected tab 1", g.x(1) + 2, mid, kUnselected},
        {"unselected tab 2", g.x(2) + 2, g.yb - 2, kUnselected},
        {"highlight left of tab 1", g.x(1) - 1, mid, kHilight},
        {"highlight above tab 2", g.x(2) + g.w / 2, g.y0 - 1, kHilight},
        {"selected tab 0", g.x(0) + 3, mid, kSelected},
        {"the page", width / 2, g.yb + 10, kSelected},
        {"the page under tab 1", g.x(1) + 2, g.yb + 1, kSelected},
        {"selected highlight above tab 0", g.x(0) + g.w / 2, g.y0 - 1, kSelectedHilight},
        {"the frame's left edge", g.x(0) + 1, mid, kHilight},   // no focus yet
        {"the left edge line", 0, height - 1, kSelectedHilight},
        {"the left edge line at its top", 0, 21, kSelectedHilight},
    };
    // Not a fatal check, so one run reports all the probes that are off.
    for (const Probe& p : probes) EXPECT_EQ(c->at(p.x, p.y), p.want) << p.what << " at " << p.x << "," << p.y;
    // Each label centred on its position, its top at (2u - H) / 2.
    const int labelTop = (2 * g.u - g.H) / 2;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto [first, last] = c->whiteColumns(g.x(i), g.x(i) + g.w, 0, g.yb);
        ASSERT_GE(first, 0) << "no label";
        // The middle of the ink stands for the label's centre. Two pixels are allowed for rounding
        // and for glyphs that do not fill their cells evenly.
        EXPECT_LE(std::abs((first + last + 1) / 2 - g.labelX(i)), 2) << first << ".." << last;
        EXPECT_EQ(c->whiteColumns(g.x(i), g.x(i) + g.w, 0, labelTop).first, -1) << "ink above the label's top";
    }
}

TEST_F(NorviqueTest, ClicksSelectTabsAndTheFirstPaintAfterwardsShowsTheFocus)
{
    create();
    const Geometry g = geometry({"Tab 0", "Tab 1", "Tab 2"});
    draw();   // places the tabs
    const int mid = (g.y0 + g.yb) / 2;
    click(g.x(2) + g.w / 2, mid);
    // Comparing with a one-element vector also proves that a single click fires a single event.
    EXPECT_EQ(host.tabChanges, std::vector<long>{2});
    EXPECT_EQ(::GetFocus(), widget->m_hWnd);
    EXPECT_EQ(number("CurrentTab"), 2);
    // This draw uses up the focus mark, so it has to be the first one after the click.
    auto first = draw();
    EXPECT_EQ(frameColour(*first, g, 2), kFocus);
    EXPECT_EQ(first->at(g.x(2) + 3, mid), kSelected);
    EXPECT_EQ(first->at(g.x(0) + 3, mid), kUnselected);
    auto later = draw();
    EXPECT_EQ(frameColour(*later, g, 2), kHilight) << "the focus stays, the mark does not";
    EXPECT_EQ(::GetFocus(), widget->m_hWnd);

    click(g.x(2) + 2, mid);   // the current tab again
    EXPECT_EQ(host.tabChanges, (std::vector<long>{2, 2}));
    // Choosing the current tab again fires the event again and brings the mark back for one more
    // paint.
    EXPECT_EQ(frameColour(*draw(), g, 2), kFocus);
    click(width - 2, g.y0 + 1);   // no tab there
    click(width / 2, height - 5);  // the page
    EXPECT_EQ(host.tabChanges, (std::vector<long>{2, 2}));
    EXPECT_EQ(number("CurrentTab"), 2);
}

TEST_F(NorviqueTest, ArrowKeysStepAndWrapAndOtherKeysPassOn)
{
    create();
    const Geometry g = geometry({"Tab 0", "Tab 1", "Tab 2"});
    struct Step {
        WPARAM key;
        long tab;
    } steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 0}, {VK_LEFT, 2}, {VK_LEFT, 1}, {VK_LEFT, 0}, {VK_LEFT, 2}};
    std::vector<long> want;
    for (const Step& s : steps) {
        keyDown(s.key, TRUE);
        want.push_back(s.tab);
        EXPECT_EQ(number("CurrentTab"), s.tab);
        // Each step needs its own draw, which shows the mark on the tab just reached.
        EXPECT_EQ(frameColour(*draw(), g, s.tab), kFocus) << s.tab;
    }
    EXPECT_EQ(host.tabChanges, want);
    // No click was made here, so the arrow keys themselves brought the focus.
    EXPECT_EQ(::GetFocus(), widget->m_hWnd);
    for (WPARAM other : {WPARAM(VK_UP), WPARAM(VK_DOWN), WPARAM(VK_TAB), WPARAM('A')}) keyDown(other, FALSE);
    EXPECT_EQ(host.tabChanges, want);
}

TEST_F(NorviqueTest, NoTabsPaintTheBackgroundAndTheArrowsGiveMinusOneAndZero)
{
    create();
    put("TabCount", 0L);
    EXPECT_EQ(number("TabCount"), 0);
    auto c = draw();
    // Samples a grid of 60 by 18 points in the default 300 by 120 control, and stops at the first
    // wrong one.
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 5) ASSERT_EQ(c->at(x, y), kBackground) << x << "," << y;
    // With no tabs the last index is 0 - 1 = -1. The keys are still claimed, and an event is fired
    // for each step.
    keyDown(VK_LEFT, TRUE);
    EXPECT_EQ(number("CurrentTab"), -1);
    keyDown(VK_RIGHT, TRUE);
    EXPECT_EQ(number("CurrentTab"), 0);
    EXPECT_EQ(host.tabChanges, (std::vector<long>{-1, 0}));
}

TEST_F(NorviqueTest, AnIndexLeftOutsideTheTabsShowsNoSelectionUntilOneIsChosen)
{
    create(120, 120);   // narrow: three tabs are narrower than two
    const Geometry three = geometry({"Tab 0", "Tab 1", "Tab 2"});
    const Geometry two = geometry({"Tab 0", "Tab 1"});
    // The click near the end needs two layouts that differ. With u = 10 and a label of 30, three
    // tabs are 36 wide and two are 50.
    ASSERT_LT(three.w, two.w);
    put("CurrentTab", 2L);
    draw();   // the rectangles of three tabs
    // Selecting tab 2 fired an event of its own, which must not count in the checks that follow.
    host.tabChanges.clear();
    // Lowering the count leaves the index alone, so 2 now points past the last tab and its label
    // reads as empty.
    put("TabCount", 2L);
    EXPECT_EQ(number("CurrentTab"), 2);
    EXPECT_EQ(text("CurrentTabLabel"), "");
    // With no tab at the index there is nothing to take the label, and the text must not turn up
    // in a later paint or read.
    put("CurrentTabLabel", "Lost");
    auto c = draw();
    EXPECT_EQ(c->whiteCount(), 0) << "no labels";
    const int mid = (two.y0 + two.yb) / 2;
    EXPECT_EQ(c->at(two.x(0) + 3, mid), kUnselected);
    EXPECT_EQ(c->at(two.x(1) + 3, mid), kUnselected);
    EXPECT_EQ(c->at(width / 2, two.yb + 10), kUnselected) << "the page";
    EXPECT_NE(c->at(0, height - 1), kSelectedHilight) << "no left edge line";

    // The index's own range is the count's: -1 and the count are refused without an event.
    put("CurrentTab", -1L);
    put("CurrentTab", 2L);
    EXPECT_EQ(number("CurrentTab"), 2);
    EXPECT_TRUE(host.tabChanges.empty());
    // The removed tab went with its rectangle.
    click(three.x(2) + three.w - 2, (three.y0 + three.yb) / 2);
    EXPECT_TRUE(host.tabChanges.empty());
    // Tab 1 is still where the three-tab paint put it, inside what the two-tab paint shows as tab 0.
    const int x = three.x(1) + 2;
    // With the figures above, x is 1 + 39 + 2 = 42: in tab 1 of the three-tab layout, which starts
    // at 40, but in tab 0 of the two-tab layout, which runs from 1 to 51. The same point therefore
    // tells which rectangles are in use.
    ASSERT_LT(x, two.x(0) + two.w);
    click(x, (three.y0 + three.yb) / 2);
    EXPECT_EQ(host.tabChanges, std::vector<long>{1});
    EXPECT_EQ(number("CurrentTab"), 1);
    // This paint has a selection again, and it is the one that moves the click rectangles to the
    // two-tab layout.
    EXPECT_GT(draw()->whiteCount(), 0) << "labels again";
    EXPECT_EQ(text("CurrentTabLabel"), "Tab 1");
    // Now the rectangles are the two-tab ones.
    click(x, (two.y0 + two.yb) / 2);
    EXPECT_EQ(host.tabChanges, (std::vector<long>{1, 0}));
}

TEST_F(NorviqueTest, PropertiesAtTheirEdges)
{
    create();
    put("CurrentTab", 1L);
    put("CurrentTab", 1L);   // the same index fires again
    EXPECT_EQ(host.tabChanges, (std::vector<long>{1, 1}));
    // A negative count is refused and the old count of three stays.
    put("TabCount", -2L);
    EXPECT_EQ(number("TabCount"), 3);
    put("TabCount", 5L);
    EXPECT_EQ(number("TabCount"), 5);
    put("CurrentTab", 4L);
    EXPECT_EQ(text("CurrentTabLabel"), "Tab 4");
    // The label goes to the current tab, here tab 4, which is the one removed and added again
    // below.
    put("CurrentTabLabel", "Edge");
    EXPECT_EQ(text("CurrentTabLabel"), "Edge");
    put("TabCount", 4L);
    put("TabCount", 5L);   // a tab added again has its default label
    EXPECT_EQ(text("CurrentTabLabel"), "Tab 4");
    put("ControlTitle", "Trigger");
    EXPECT_EQ(text("ControlTitle"), "Trigger");
    put("Name", "Trigger:Tabs");
    EXPECT_EQ(text("Name"), "Trigger:Tabs");
}

TEST_F(NorviqueTest, TabWidthsFollowTheWidestLabelOrShareANarrowControl)
{
    struct Case {
        const char* what;
        int cx;
        long count;
    } cases[] = {{"wide control, short labels", 600, 3}, {"narrow control, many tabs", 200, 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case needs a fresh control. The host is not replaced.
        TearDown();
        host.tabChanges.clear();
        create(k.cx, 120);
        put("TabCount", k.count);
        std::vector<std::string> labels;
        for (long i = 0; i < k.count; ++i) labels.push_back("Tab " + std::to_string(i));
        const Geometry g = geometry(labels);
        ASSERT_GE(g.s, 1);
        auto c = draw();
        // Tab 1 (unselected) along a row just above the page's highlight: exactly its width.
        const int row = g.yb - g.s - 1;
        int run = 0;
        // White counts as part of the tab because label ink can reach this row. The run ends at
        // the first other colour or at the control's edge.
        for (int x = g.x(1); x < k.cx && (c->at(x, row) == kUnselected || c->at(x, row) == kWhite); ++x) ++run;
        // Shows that the run starts at the tab's true left edge and not somewhere inside a wider
        // one.
        EXPECT_NE(c->at(g.x(1) - 1, row), kUnselected);
        if (k.cx == 600) {
            Capture probe(4, 4);
            CDC dc;
            dc.Attach(probe.dc);
            CFont font;
            GetNormalCFont(&font, &dc);
            CFont* old = dc.SelectObject(&font);
            const int W = dc.GetTextExtent("Tab 0", 5).cx;
            dc.SelectObject(old);
            dc.Detach();
            EXPECT_NEAR(run, W + 2 * g.u, 1);
        } else {
            // 200 pixels for twelve tabs give 200 / 13.2 = 15.15 each, whatever the labels need.
            EXPECT_NEAR(run, double(k.cx) / (1.1 * k.count), 1.0);
            // The gaps on top: the last tabs reach past the right edge.
            EXPECT_GT(g.x(static_cast<int>(k.count) - 1) + g.w, k.cx);
        }
    }
}

TEST_F(NorviqueTest, LabelsPersistUnderTheirIndexAndOlderStreamsKeepTheName)
{
    create();
    put("TabCount", 4L);
    put("CurrentTab", 2L);
    put("CurrentTabLabel", "Edge");
    put("Name", "Trigger:Tabs");
    IPersistPropertyBag* persist = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)), S_OK);
    MapBag saved;
    // Asks for all properties, defaults included, so labels that were never changed are expected
    // in the bag too.
    ASSERT_EQ(persist->Save(&saved, TRUE, TRUE), S_OK);
    persist->Release();
    auto textOf = [&](const char* n) {
        auto it = saved.values.find(n);
        return it == saved.values.end() || it->second.vt != VT_BSTR ? std::string("<none>")
                                                                      : win32::ansiFromBstr(it->second.bstrVal);
    };
    EXPECT_EQ(textOf("Label0"), "Tab 0");
    EXPECT_EQ(textOf("Label2"), "Edge");
    EXPECT_EQ(textOf("Label3"), "Tab 3");
    // One label is stored per tab, so four tabs end at Label3.
    EXPECT_EQ(textOf("Label4"), "<none>");
    EXPECT_EQ(textOf("Name"), "Trigger:Tabs");

    struct Case {
        const char* what;
        MapBag* bag;
        long count, current;
        std::vector<std::string> labels;
        const char* name;
    };
    MapBag older;   // 1.0: a name in it is not read; Label1 is missing
    older.set("_Version", 0x00010000L);
    older.set("Name", "Stale:Name");
    older.set("TabCount", 3L);
    // An index past the tabs is kept when loaded, although setting it as a property would be
    // refused.
    older.set("CurrentTab", 7L);
    older.set("Label0", "Alpha");
    older.set("Label2", "Gamma");
    MapBag empty;
    const Case cases[] = {
        {"saved", &saved, 4, 2, {"Tab 0", "Tab 1", "Edge", "Tab 3"}, "Trigger:Tabs"},
        {"version 1.0", &older, 3, 7, {"Alpha", "Tab 1", "Gamma"}, "Norvique"},
        {"nothing stored", &empty, 3, 0, {"Tab 0", "Tab 1", "Tab 2"}, "Norvique"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new control for each bag, so a value that the bag lacks shows the default and not a
        // leftover from the case before.
        TearDown();
        create();
        ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)),
                  S_OK);
        ASSERT_EQ(persist->Load(k.bag, nullptr), S_OK);
        persist->Release();
        EXPECT_EQ(number("TabCount"), k.count);
        EXPECT_EQ(number("CurrentTab"), k.current);
        EXPECT_EQ(text("Name"), k.name);
        for (size_t i = 0; i < k.labels.size(); ++i) {
            // Labels can be read through the current tab alone, so the loop moves the index. The
            // stored index had to be checked before this.
            put("CurrentTab", static_cast<long>(i));
            EXPECT_EQ(text("CurrentTabLabel"), k.labels[i]) << i;
        }
    }
}

TEST_F(NorviqueTest, AControlPlacedOnThePageStaysVisibleAndTakesItsClicks)
{
    // The container puts what it places on the page above the tabs in the sibling order.
    fixture = std::make_unique<CWnd>();
    // The tabs start at (10, 10) in the host, so this is (50, 60) to (130, 84) within them, well
    // below the row of tabs.
    const CRect on(60, 70, 140, 94);   // in the host, on the page
    ASSERT_TRUE(fixture->CreateControl("QUORREL.QuorrelCtrl.1", "fixture", WS_CHILD | WS_VISIBLE, on, &host, kFixtureId));
    const COLORREF green = RGB(0, 255, 0);
    // A green that the tab control does not use, so a pixel of this colour can come from the
    // fixture alone.
    COleDispatchDriver(fixture->m_pCtrlSite->m_pDispatch, FALSE).SetProperty(DISPID_BACKCOLOR, VT_I4, LONG(green));
    create();
    ::UpdateWindow(host.m_hWnd);
    pumpMessages();
    put("CurrentTab", 1L);   // the tabs repaint over the whole control
    ::UpdateWindow(widget->m_hWnd);
    pumpMessages();
    const POINT inside{on.left + 5, on.top + 5};
    EXPECT_EQ(ChildWindowFromPoint(host.m_hWnd, inside), fixture->m_hWnd);
    // The host's pixels as the screen shows them.
    auto shot = win32::captureWindow(host.m_hWnd);
    ASSERT_TRUE(shot);
    auto at = [&](int x, int y) { return win32::gdi::toColor(shot->row(y)[x]); };
    EXPECT_EQ(at(on.left + 1, on.top + 1), green) << "the fixture is not painted over";
    EXPECT_EQ(at(on.right - 2, on.bottom - 2), green);
    EXPECT_EQ(at(on.left - 2, on.top + 1), kSelected) << "the page around it";
    // A click at that point goes to the window found there.
    HWND target = ChildWindowFromPoint(host.m_hWnd, inside);
    // Mouse messages carry client coordinates of their target, so the host point is converted
    // first: (65, 75) becomes (5, 5) in the fixture.
    POINT local = inside;
    ::MapWindowPoints(host.m_hWnd, target, &local, 1);
    ::SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
    ::SendMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
    EXPECT_EQ(host.fixtureClicks, 1);
    // The single entry is from setting CurrentTab above; the click must not have reached the tabs
    // underneath.
    EXPECT_EQ(host.tabChanges, std::vector<long>{1});
}
