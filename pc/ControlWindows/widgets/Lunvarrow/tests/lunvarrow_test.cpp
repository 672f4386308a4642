// The bar button on a 640 pixel screen: registration, momentary and latching
// clicks with their event and press message, the release test's edges, the
// rounded look, the stock font for the caption, persistence.
#include "lunvarrow_host.h"
#include "verb_site.h"

using namespace lunvarrowhost;

namespace {

// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("lunvarrow"));

// kDown equals kWhite, so a pressed face and the highlight cannot be told apart by colour alone;
// the rounded-shape test relies on position as well.
const COLORREF kUp = RGB(192, 192, 192), kDown = RGB(255, 255, 255), kOutline = RGB(154, 154, 154),
               kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
// Dispatch IDs by position in the control's dispatch map: ID, Momentary, stateUp. Moving an entry
// there changes these numbers.
constexpr DISPID kID = 1, kMomentary = 2, kStateUp = 3;

class LunvarrowTest : public Fixture {
protected:
    // A log of exactly one message, addressed to the top window and not to the panel in between.
    std::vector<Pressed> expectPressed(WPARAM state, LPARAM id) { return {{top.m_hWnd, state, id}}; }
};

// A property bag held in memory, so one button can save into it and another load from it. It lives
// on the test's stack, which is why the reference count is a constant and Release deletes nothing.
struct MapBag final : IPropertyBag {
    std::map<std::string, VARIANT> values;
    ~MapBag()
    {
        // Frees what the stored variants own, such as strings.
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
        // A missing name has to fail, since that failure makes the control's property exchange
        // fall back to its default.
        if (it == values.end()) return E_INVALIDARG;
        // VariantCopy clears its destination first, so the destination must be a valid variant by
        // then.
        VariantInit(v);
        return VariantCopy(v, &it->second);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* v) override
    {
        // A new name gets a zeroed slot, which is an empty variant, so clearing it is harmless; a
        // name saved before has its old value freed.
        VARIANT& slot = values[win32::narrow(name)];
        VariantClear(&slot);
        return VariantCopy(&slot, v);
    }
    // Converts whatever type was stored, so a VT_BOOL false reads as 0; -99 means the name was
    // never written.
    long number(const char* name)
    {
        auto it = values.find(name);
        if (it == values.end()) return -99;
        VARIANT v;
        VariantInit(&v);
        VariantChangeType(&v, &it->second, 0, VT_I4);
        return v.lVal;
    }
};

}  // namespace

// Loads the built module and calls its own DllRegisterServer, then reads the registry for what
// containers look up: the program ID, class, type library, verbs and property page.
TEST_F(LunvarrowTest, TheModuleRegistersAnInsertableControlWithItsVerbs)
{
    HMODULE h = LoadLibraryA(MODULE_PATH);
    ASSERT_NE(h, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(h, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    const std::string clsid = classesText("LUNVARROW.LunvarrowCtrl.1\\CLSID");
    EXPECT_EQ(clsid, "{BC75D1E2-80A7-11D2-B8F4-00805F859C9F}");
    EXPECT_EQ(classesText("CLSID\\" + clsid), "Lunvarrow Control");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\MiscStatus"), "131473");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\TypeLib"), "{BC75D1DF-80A7-11D2-B8F4-00805F859C9F}");
    // The Insertable key is expected under both the class ID and the program ID; it comes from the
    // flag set in makeRegistration.
    EXPECT_TRUE(classesKeyExists("CLSID\\" + clsid + "\\Insertable"));
    EXPECT_TRUE(classesKeyExists("LUNVARROW.LunvarrowCtrl.1\\Insertable"));
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\verb\\0"), "Edit,0,2");
    EXPECT_EQ(classesText("CLSID\\" + clsid + "\\verb\\1"), "Properties,0,2");
    EXPECT_EQ(classesText("LUNVARROW.LunvarrowPropPage.1\\CLSID"), "{BC75D1E3-80A7-11D2-B8F4-00805F859C9F}");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{BC75D1DF-80A7-11D2-B8F4-00805F859C9F}\\1.0"));
}

// Checks the two verbs on a hosted button, then the property pages on a second control created
// from its class ID.
TEST_F(LunvarrowTest, EditTakesTheFocusAndPropertiesShowsItsPageThenFontAndColour)
{
    create();
    IOleObject* obj = site()->m_pObject;
    EXPECT_EQ(verbsite::verbsOf(obj), (std::vector<std::pair<LONG, std::string>>{{0, "Edit"}, {1, "Properties"}}));
    ::SetFocus(panel.m_hWnd);
    // OLEIVERB_PRIMARY is 0, the number of Edit. The focus was put on the panel just before, so
    // finding it on the button shows that the verb moved it.
    EXPECT_EQ(obj->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(::GetFocus(), widget->m_hWnd);

    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"LUNVARROW.LunvarrowCtrl.1", &clsid), S_OK);
    verbsite::Loose loose(clsid);
    ASSERT_NE(loose.object, nullptr);
    EXPECT_EQ(loose.properties(), S_OK);
    // One property frame with three pages, in the order of the control's page list: its own, font,
    // colour.
    EXPECT_EQ(loose.site.frames, (std::vector<std::vector<std::string>>{
                                     {"{BC75D1E3-80A7-11D2-B8F4-00805F859C9F}", "{7EBDAAE0-8120-11CF-899F-00AA00688B10}",
                                      "{7EBDAAE1-8120-11CF-899F-00AA00688B10}"}}));
}

// Presses at the centre each time and varies the point of release. The button is 160 by 40, so
// column 158 and row 38 still count as inside while column 159 and row 39 do not. The top-left
// pixel fires although it lies outside the rounded shape, because the test is on a rectangle.
TEST_F(LunvarrowTest, AMomentaryReleaseInsideReportsBothWaysElsewhereNothing)
{
    create();
    EXPECT_EQ(number(kStateUp), 1);
    put(kID, 42);
    struct Case {
        const char* what;
        int x, y;
        bool fires;
    } cases[] = {
        {"centre", kW / 2, kH / 2, true},
        {"top-left pixel", 0, 0, true},
        {"last but one column and row", kW - 2, kH - 2, true},
        {"the last column", kW - 1, kH / 2, false},
        {"the last row", kW / 2, kH - 1, false},
        {"far outside", kW + 200, kH + 100, false},
        {"left of it", -5, kH / 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The logs gather across cases, so they are emptied for each one.
        panel.pushes.clear();
        pressed().clear();
        press(kW / 2, kH / 2);
        EXPECT_EQ(face(), kDown) << "pressed while held";
        release(k.x, k.y);
        // Both arrived before the release returned.
        EXPECT_EQ(panel.pushes, k.fires ? std::vector<short>{1} : std::vector<short>{});
        EXPECT_EQ(pressed(), k.fires ? expectPressed(1, 42) : std::vector<Pressed>{});
        EXPECT_EQ(face(), kUp);
        // A momentary click reports the state without changing it.
        EXPECT_EQ(number(kStateUp), 1);
        // The inside and the outside path each have to let the capture go, or later mouse messages
        // would keep coming to the button.
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    // A release without a press only lets the capture go.
    release(kW / 2, kH / 2);
    // The last case fired nothing and its log was cleared, so a count of zero belongs to this lone
    // release.
    EXPECT_EQ(panel.pushes.size(), 0u);
}

// Follows the state from 1 to 0 and back: each report carries the state after the click, so the
// first click sends 0 and the second sends 1.
TEST_F(LunvarrowTest, ALatchingButtonLatchesDownThenComesUp)
{
    create();
    putBool(kMomentary, false);
    put(kID, 7);
    click();
    EXPECT_EQ(panel.pushes, std::vector<short>{0});
    EXPECT_EQ(pressed(), expectPressed(0, 7));
    EXPECT_EQ(number(kStateUp), 0);
    EXPECT_EQ(face(), kDown);
    // Released outside while latched: stays down, nothing fires.
    press(5, 5);
    // Column 159 is the last one and counts as outside. The state is 0, so the look goes back to
    // down and not to up.
    release(kW - 1, 5);
    EXPECT_EQ(panel.pushes.size(), 1u);
    EXPECT_EQ(face(), kDown);
    click();
    EXPECT_EQ(panel.pushes, (std::vector<short>{0, 1}));
    // The log now holds both clicks, so just the newest is compared.
    EXPECT_EQ(pressed().back(), (Pressed{top.m_hWnd, 1, 7}));
    EXPECT_EQ(face(), kUp);
    EXPECT_EQ(number(kStateUp), 1);
}

// Shows that look and state are separate on a momentary button: a click brings the face up but
// leaves stateUp at 0.
TEST_F(LunvarrowTest, StateUpZeroOnAMomentaryButtonShowsPressedUntilTheNextClick)
{
    create();
    put(kStateUp, 0);
    EXPECT_TRUE(panel.pushes.empty()) << "a put fires nothing";
    EXPECT_EQ(face(), kDown);
    press(5, 5);
    release(kW + 10, 5);
    EXPECT_EQ(face(), kDown) << "outside: back to what stateUp says";
    click();
    // The event carries the untouched state, hence 0 and not 1.
    EXPECT_EQ(panel.pushes, std::vector<short>{0});
    // The second 0 is the default ID, as this test sets none.
    EXPECT_EQ(pressed(), expectPressed(0, 0));
    EXPECT_EQ(face(), kUp);
    // Any number other than zero means up, and it is read back unchanged.
    put(kStateUp, 5);
    EXPECT_EQ(face(), kUp);
    EXPECT_EQ(number(kStateUp), 5);
}

// Reads pixels along the middle row, where the sides of the shapes are straight, so the rounded
// corners do not disturb the positions.
TEST_F(LunvarrowTest, TheRoundedShapesSwapHighlightAndShadowWhenDown)
{
    create();
    // The inner rectangle is the bounds less 2: x 12..170 (exclusive) at y mid in the capture.
    const int L = 10 + 2, R = 10 + kW - 2, mid = 10 + kH / 2;
    struct Case {
        bool down;
        COLORREF fill, leftOut, rightOut;
    } cases[] = {{false, kUp, kWhite, kBlack}, {true, kDown, kBlack, kWhite}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.down);
        // Zero gives the pressed look without a mouse press.
        put(kStateUp, k.down ? 0 : 1);
        auto c = draw();
        EXPECT_EQ(c->at(L, mid), kOutline) << "the face's left outline";
        EXPECT_EQ(c->at(R - 1, mid), kOutline) << "the face's right outline";
        EXPECT_EQ(c->at(L + 1, mid), k.fill);
        EXPECT_EQ(c->at(10 + kW / 2, mid), k.fill);
        // L is 12. With the button up, the highlight is shifted one to the left and shows at
        // column 11; R is 168, where the shadow shifted to the right shows. Down, the colours
        // change sides.
        EXPECT_EQ(c->at(L - 1, mid), k.leftOut);
        EXPECT_EQ(c->at(R, mid), k.rightOut);
        // Column 9 is just left of the bounds, which start at 10, and column 170 is the first one
        // right of them.
        EXPECT_EQ(c->at(L - 3, mid), kUntouched) << "drawing stays inside the bounds";
        EXPECT_EQ(c->at(R + 2, mid), kUntouched);
    }
}

// Compares the caption's pixels with two references drawn the same way, one in the stock font and
// one in the Arial that other screen widths get.
TEST_F(LunvarrowTest, OnA640ScreenTheCaptionUsesTheStockFont)
{
    create();
    putText(DISPID_CAPTION, "Menu");
    // The stock font, made bigger so that it cannot pass for the 16-pixel Arial.
    IDispatch* font = nullptr;
    site()->GetProperty(DISPID_FONT, VT_DISPATCH, &font);
    ASSERT_NE(font, nullptr);
    // In the standard font dispatch interface property 2 is the size and property 0 the name.
    // Reading the size back shows that the change took hold before anything is drawn.
    COleDispatchDriver(font, FALSE).SetProperty(2, VT_I4, LONG(14));
    LONG points = 0;
    COleDispatchDriver(font, FALSE).GetProperty(2, VT_I4, &points);
    font->Release();
    ASSERT_EQ(points, 14);
    CString name;
    site()->GetProperty(DISPID_CAPTION, VT_BSTR, &name);
    EXPECT_EQ(std::string(static_cast<LPCSTR>(name)), "Menu");

    auto c = draw();
    const auto ink = textInk(*c, kW, kH);
    // Guards the comparison below: without it, two empty lists of pixels would count as equal.
    ASSERT_GT(ink.size(), 20u);
    Capture dcHolder(4, 4);
    CDC dc;
    dc.Attach(dcHolder.dc);
    CFont stock, arial;
    IDispatch* f2 = nullptr;
    site()->GetProperty(DISPID_FONT, VT_DISPATCH, &f2);
    CString face;
    COleDispatchDriver(f2, FALSE).GetProperty(0, VT_BSTR, &face);
    f2->Release();
    // The size is in tenths of a point, so 140 matches the 14 points set above; the device context
    // supplies the resolution for the conversion to pixels.
    stock.CreatePointFont(140, face, &dc);
    arial.CreateFont(-16, 0, 0, 0, 600, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    // The context belongs to dcHolder, which deletes it. Without the detach the CDC would delete
    // it as well.
    dc.Detach();
    EXPECT_TRUE(sameInk(ink, referenceInk(stock, "Menu", kW, kH)));
    // Shows that the match above means something: the two fonts do give different pixels.
    EXPECT_FALSE(sameInk(ink, referenceInk(arial, "Menu", kW, kH)));
}

// Saves a latched button into a bag, loads the bag into a new one, then loads an empty bag into a
// third.
TEST_F(LunvarrowTest, StateIDAndMomentaryPersistButNotTheLook)
{
    create();
    putBool(kMomentary, false);
    put(kID, 9);
    // Brings the state to 0, so that all three saved values differ from their defaults of 1, 0 and
    // TRUE.
    click();
    ASSERT_EQ(number(kStateUp), 0);
    MapBag bag;
    IPersistPropertyBag* p = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
    ASSERT_EQ(p->Save(&bag, TRUE, TRUE), S_OK);
    p->Release();
    EXPECT_EQ(bag.number("StateUp"), 0);
    EXPECT_EQ(bag.number("ID"), 9);
    EXPECT_EQ(bag.number("Momentary"), 0);
    // Destroys the first button, so what is read next can come only from the bag.
    TearDown();
    create();
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
    ASSERT_EQ(p->Load(&bag, nullptr), S_OK);
    p->Release();
    EXPECT_EQ(number(kStateUp), 0);
    EXPECT_EQ(number(kID), 9);
    // Loading sets m_stateUp but not m_down, which starts as false.
    EXPECT_EQ(face(), kUp) << "the latched look is not loaded";
    click();
    // The state goes from the loaded 0 to 1. The panel's list still holds the first button's push,
    // hence back().
    EXPECT_EQ(panel.pushes.back(), 1) << "a loaded latched button comes up on its next click";
    // Defaults when the bag names nothing.
    MapBag empty;
    TearDown();
    create();
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
    ASSERT_EQ(p->Load(&empty, nullptr), S_OK);
    p->Release();
    EXPECT_EQ(number(kStateUp), 1);
    EXPECT_EQ(number(kID), 0);
}

TEST_F(LunvarrowTest, HelpRequestsStopAtTheButton)
{
    create();
    HELPINFO info{};
    info.cbSize = sizeof info;
    // The TRUE is what OnHelp returns for the message.
    EXPECT_EQ(::SendMessageA(widget->m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
}

// Counts coloured pixels in the caption's area with the button enabled, disabled and enabled
// again.
TEST_F(LunvarrowTest, ADisabledButtonGreysItsCaptionAndTakesItsColourBackWhenEnabled)
{
    create();
    putText(DISPID_CAPTION, "Disp");
    // Draws afresh for each count, so the enabled state is the one at the time of the call.
    auto count = [this](COLORREF colour) {
        auto c = draw();
        int n = 0;
        for (int y = 10 + kH / 4; y < 10 + kH - kH / 4; ++y)
            for (int x = 10 + 20; x < 10 + kW - 20; ++x)
                n += c->at(x, y) == colour;
        return n;
    };
    const COLORREF grey = RGB(128, 128, 128);
    const int black = count(kBlack);
    ASSERT_GT(black, 20);
    EXPECT_EQ(count(grey), 0);
    ::EnableWindow(widget->m_hWnd, FALSE);
    EXPECT_EQ(count(kBlack), 0);
    // The same letters in the same font cover the same pixels, so the grey count must equal the
    // earlier black one exactly.
    EXPECT_EQ(count(grey), black);
    ::EnableWindow(widget->m_hWnd, TRUE);
    EXPECT_EQ(count(kBlack), black);
    EXPECT_EQ(count(grey), 0);
}
