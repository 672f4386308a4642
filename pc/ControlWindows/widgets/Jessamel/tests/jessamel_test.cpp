// The button hosted in this process: registration, the two looks line by line,
// momentary, push-push and latching clicks, keys, State puts, persistence.
#include "widget_environment.h"
#include "verb_site.h"

#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "kernel/module.h"
#include "user/paint.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("jessamel"));

constexpr UINT kId = 61;
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kDarkBlue = RGB(39, 78, 117),
               kLit = RGB(174, 198, 220), kUntouched = RGB(1, 2, 3);
constexpr DISPID kFaceColor = 2, kType = 3, kState = 4;
constexpr int kW = 100, kH = 30;

class Host : public CWnd {
public:
    Host() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
    int clicks = 0;
    void OnClick() { ++clicks; }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(Host, CWnd)
    ON_EVENT(Host, kId, DISPID_CLICK, OnClick, VTS_NONE)
END_EVENTSINK_MAP()

struct Capture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Capture(int cx, int cy)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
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
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

class JessamelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (widget && widget->m_hWnd) widget->DestroyWindow();
        widget.reset();
        pumpMessages();
    }
    void create()
    {
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("JESSAMEL.JessamelCtrl.1", "b", WS_CHILD | WS_VISIBLE,
                                          CRect(10, 10, 10 + kW, 10 + kH), &host, kId));
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    void put(DISPID id, long v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(id, VT_I4, static_cast<LONG>(v));
    }
    void putState(bool v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(kState, VT_BOOL, v ? VARIANT_TRUE : VARIANT_FALSE);
    }
    void putText(const char* v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(DISPID_TEXT, VT_BSTR, v);
    }
    bool state()
    {
        BOOL v = -1;
        site()->GetProperty(kState, VT_BOOL, &v);
        return v != 0;
    }
    void down(int x = kW / 2, int y = kH / 2) { ::SendMessageA(widget->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void up(int x = kW / 2, int y = kH / 2) { ::SendMessageA(widget->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void key(UINT vk) { ::SendMessageA(widget->m_hWnd, WM_KEYDOWN, vk, 0); }
    // Drawn at (10, 10) of a bitmap larger by 10 on every side.
    std::unique_ptr<Capture> draw()
    {
        auto c = std::make_unique<Capture>(kW + 20, kH + 20);
        IViewObject* view = nullptr;
        EXPECT_EQ(site()->m_pDispatch->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{10, 10, 10 + kW, 10 + kH};
        if (view) {
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, c->dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
        return c;
    }
    COLORREF centre() { return draw()->at(10 + 5, 10 + kH / 2); }

    Host host;
    std::unique_ptr<CWnd> widget;
};

}  // namespace

TEST_F(JessamelTest, TheModuleRegistersAnInsertableControlWithItsVerbs)
{
    HMODULE h = LoadLibraryA(MODULE_PATH);
    ASSERT_NE(h, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(h, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    const std::string clsid = classesText("JESSAMEL.JessamelCtrl.1\\CLSID");
    EXPECT_EQ(clsid, "{E2824685-C955-11D6-8B16-00005004636E}");
    EXPECT_EQ(classesText("CLSID\\" + clsid), "Jessamel Control");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\MiscStatus"), "131473");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\TypeLib"), "{429BEF42-C95F-11D6-8B16-00005004636E}");
    EXPECT_TRUE(classesKeyExists("JESSAMEL.JessamelCtrl.1\\Insertable"));
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\verb\\0"), "Edit,0,2");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\verb\\1"), "Properties,0,2");
    EXPECT_EQ(classesText("JESSAMEL.JessamelPropPage.1\\CLSID"), "{429BEF45-C95F-11D6-8B16-00005004636E}");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{429BEF42-C95F-11D6-8B16-00005004636E}\\1.0"));
}

TEST_F(JessamelTest, EditTakesTheFocusAndPropertiesShowsItsOnePage)
{
    create();
    IOleObject* obj = site()->m_pObject;
    EXPECT_EQ(verbsite::verbsOf(obj), (std::vector<std::pair<LONG, std::string>>{{0, "Edit"}, {1, "Properties"}}));
    ::SetFocus(host.m_hWnd);
    EXPECT_EQ(obj->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(::GetFocus(), widget->m_hWnd);

    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"JESSAMEL.JessamelCtrl.1", &clsid), S_OK);
    verbsite::Loose loose(clsid);
    ASSERT_NE(loose.object, nullptr);
    EXPECT_EQ(loose.properties(), S_OK);
    EXPECT_EQ(loose.site.frames,
              (std::vector<std::vector<std::string>>{{"{429BEF45-C95F-11D6-8B16-00005004636E}"}}));
}

TEST_F(JessamelTest, BothLooksOfBothFacesLineByLine)
{
    create();
    const int L = 10, T = 10, R = 10 + kW, B = 10 + kH;
    const COLORREF grayFace = RGB(192, 192, 192), blueFace = RGB(54, 108, 161);
    struct Probe {
        const char* what;
        int x, y;
        COLORREF gray, blue;   // COLORREF(-1): the face colour of the look
    };
    const COLORREF F = COLORREF(-1);
    const std::vector<Probe> upProbes = {
        {"outer frame top", L + 50, T, kDarkBlue, kDarkBlue},
        {"outer frame right", R - 1, T + 10, kDarkBlue, kDarkBlue},
        {"outer frame bottom", L + 50, B - 1, kDarkBlue, kDarkBlue},
        {"outer frame left", L, T + 10, kDarkBlue, kDarkBlue},
        {"light edge top", L + 50, T + 2, kWhite, RGB(125, 162, 197)},
        {"light edge left", L + 2, T + 10, kWhite, RGB(125, 162, 197)},
        {"light edge's last point left out", L + 2, B - 3, F, F},
        {"light edge starts at R - 4", R - 4, T + 2, kWhite, RGB(125, 162, 197)},
        {"black edge right", R - 2, T + 10, kBlack, kBlack},
        {"black edge bottom", L + 50, B - 2, kBlack, kBlack},
        {"black edge's last point left out", L + 1, B - 2, kUntouched, kUntouched},
        {"dark inner edge right", R - 3, T + 10, RGB(154, 154, 154), kDarkBlue},
        {"dark inner edge bottom", L + 50, B - 3, RGB(154, 154, 154), kDarkBlue},
        {"dark inner edge's last point left out", L + 3, B - 3, F, F},
        {"face", L + 5, T + 5, F, F},
        {"untouched ring", L + 1, T + 10, kUntouched, kUntouched},
    };
    const std::vector<Probe> downProbes = {
        {"outer frame top", L + 50, T, kDarkBlue, kDarkBlue},
        {"second ring top", L + 50, T + 1, kDarkBlue, kDarkBlue},
        {"second ring left", L + 1, T + 10, kDarkBlue, kDarkBlue},
        {"black edge top", L + 50, T + 2, kBlack, kBlack},
        {"black edge left", L + 2, T + 10, kBlack, kBlack},
        {"black edge's last point left out", L + 2, B - 2, kLit, kLit},
        {"lit edge right", R - 2, T + 10, kLit, kLit},
        {"lit edge bottom", L + 50, B - 2, kLit, kLit},
        {"lit edge's last point: the ring", L + 1, B - 2, kDarkBlue, kDarkBlue},
        {"face", L + 5, T + 5, kWhite, kWhite},
        {"inside the right edge", R - 3, T + 10, kWhite, kWhite},
    };
    for (long faceColor : {0L, 1L, 7L}) {
        put(kFaceColor, faceColor);
        const bool gray = faceColor == 0;
        for (bool isDown : {false, true}) {
            SCOPED_TRACE(std::to_string(faceColor) + (isDown ? " down" : " up"));
            putState(isDown);
            auto c = draw();
            for (const Probe& p : isDown ? downProbes : upProbes) {
                COLORREF want = gray ? p.gray : p.blue;
                if (want == F) want = gray ? grayFace : blueFace;
                EXPECT_EQ(c->at(p.x, p.y), want) << p.what << " at " << p.x << "," << p.y;
            }
            EXPECT_EQ(c->at(L - 1, T - 1), kUntouched);
            EXPECT_EQ(c->at(R, B), kUntouched);
        }
    }
}

TEST_F(JessamelTest, TheCaptionIsCentredInItsColourAndBlackWhileDown)
{
    create();
    auto inkOf = [&](COLORREF ink) {
        auto c = draw();
        int n = 0, left = 1000, right = -1;
        for (int y = 13; y < 10 + kH - 3; ++y)
            for (int x = 13; x < 10 + kW - 3; ++x)
                if (c->at(x, y) == ink) {
                    ++n;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::vector<int>{n, left, right};
    };
    EXPECT_EQ(inkOf(RGB(228, 228, 228))[0], 0) << "an empty Text paints face and edges only";
    putText("Run");
    auto blueUp = inkOf(RGB(228, 228, 228));
    EXPECT_GT(blueUp[0], 10);
    // Centred in the inner rectangle moved right by one: (13 .. 108) has its middle at 60.5.
    EXPECT_NEAR((blueUp[1] + blueUp[2]) / 2.0, 60.5, 2.0);
    put(kFaceColor, 0);
    EXPECT_GT(inkOf(kBlack)[0], 10);
    putState(true);
    for (long faceColor : {0L, 1L}) {
        put(kFaceColor, faceColor);
        auto ink = inkOf(kBlack);
        EXPECT_EQ(ink[0], blueUp[0]) << faceColor << ": the same letters, black on white";
    }
}

TEST_F(JessamelTest, TheTypesClickAndLatchAsTheyShould)
{
    create();
    const COLORREF upFace = RGB(54, 108, 161);
    // Momentary: down look only while held; Click on release wherever the pointer is.
    down();
    EXPECT_EQ(centre(), kWhite);
    EXPECT_TRUE(state());
    up(kW + 300, kH + 300);
    EXPECT_EQ(host.clicks, 1);
    EXPECT_FALSE(state());
    EXPECT_EQ(centre(), upFace);
    // Push-push: toggles on button down and keeps it.
    put(kType, 1);
    down();
    EXPECT_TRUE(state());
    up();
    EXPECT_TRUE(state());
    EXPECT_EQ(centre(), kWhite);
    EXPECT_EQ(host.clicks, 2);
    down();
    EXPECT_FALSE(state());
    up();
    EXPECT_EQ(host.clicks, 3);
    // Any other type latches down until State is put false; a put never clicks.
    put(kType, 2);
    for (int i = 0; i < 2; ++i) {
        down();
        up();
        EXPECT_TRUE(state());
    }
    EXPECT_EQ(host.clicks, 5);
    putState(false);
    EXPECT_FALSE(state());
    putState(true);
    EXPECT_EQ(host.clicks, 5);
    EXPECT_EQ(centre(), kWhite);
}

TEST_F(JessamelTest, EnterAndSpaceToggleAPushPushAndClickTheOthers)
{
    create();
    struct Case {
        long type;
        UINT key;
        bool toggles;
        int clicks;
    } cases[] = {
        {0, VK_RETURN, false, 1}, {0, VK_SPACE, false, 1}, {1, VK_RETURN, true, 0},
        {1, VK_SPACE, true, 0},   {2, VK_SPACE, false, 1}, {0, 'A', false, 0},
        {1, VK_TAB, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + " key " + std::to_string(k.key));
        put(kType, k.type);
        putState(false);
        host.clicks = 0;
        key(k.key);
        EXPECT_EQ(state(), k.toggles);
        EXPECT_EQ(host.clicks, k.clicks);
    }
}

TEST_F(JessamelTest, FocusLightsTheOuterFrame)
{
    create();
    widget->SetFocus();
    pumpMessages();
    EXPECT_EQ(draw()->at(10 + 50, 10), kLit);
    host.SetFocus();
    pumpMessages();
    EXPECT_EQ(draw()->at(10 + 50, 10), kDarkBlue);
}
