// The wrappers on the real controls of the build's registry (the knob readout
// bound on the fake server): what each call sets is read back from the control.
#include <gtest/gtest.h>

#include <string>

#include "ControlWrappers.h"
#include "widget_environment.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("mainbars_wrappers"));

class Top : public CWnd {
public:
    Top() { CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~Top() override { DestroyWindow(); }
};

std::string text(const CWnd& w, DISPID id)
{
    CString v;
    w.GetProperty(id, VT_BSTR, &v);
    return static_cast<LPCSTR>(v);
}

TEST(ControlWrappers, TheButtonBarTakesCaptionColourAndAFontByName)
{
    Top top;
    CLunvarrow bar;
    ASSERT_TRUE(bar.Create("Menu", WS_CHILD | WS_VISIBLE, RECT{591, 3, 640, 27}, &top, 9200));
    bar.SetCaption("Buttons");
    EXPECT_EQ(text(bar, -518), "Buttons");
    bar.SetBackColor(RGB(39, 78, 117));
    LONG color = 0;
    bar.GetProperty(-501, VT_I4, &color);
    EXPECT_EQ(color, static_cast<LONG>(RGB(39, 78, 117)));
    bar.SetStateUp(1);
    LONG up = 0;
    bar.GetProperty(3, VT_I4, &up);
    EXPECT_EQ(up, 1);

    COleDispatchDriver font;
    bar.GetFont(font);
    ASSERT_NE(font.m_lpDispatch, nullptr);
    SetFontName(font, "Mvl");
    bar.SetFont(font.m_lpDispatch);
    COleDispatchDriver again;
    bar.GetFont(again);
    ASSERT_NE(again.m_lpDispatch, nullptr);
    CString name;
    again.GetProperty(0, VT_BSTR, &name);
    EXPECT_EQ(std::string(name), "Mvl");
    bar.DestroyWindow();
}

// A bar's dispatch whose Font reads as the given variant kind (VT_EMPTY, or
// VT_DISPATCH without an object); every other call goes to the bar.
class EmptyFontDispatch : public IDispatch {
public:
    EmptyFontDispatch(IDispatch* bar, VARTYPE kind) : m_bar(bar), m_kind(kind) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_bar->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* n) override { return m_bar->GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override { return m_bar->GetTypeInfo(i, lcid, info); }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override
    {
        return m_bar->GetIDsOfNames(riid, names, n, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* info, UINT* argErr) override
    {
        if (id == -512 && (flags & DISPATCH_PROPERTYGET) && result) {
            ++fontReads;
            VariantInit(result);
            result->vt = m_kind;
            if (m_kind == VT_DISPATCH) result->pdispVal = nullptr;
            return S_OK;
        }
        return m_bar->Invoke(id, riid, lcid, flags, params, result, info, argErr);
    }
    int fontReads = 0;

private:
    IDispatch* m_bar;
    VARTYPE m_kind;
};

TEST(ControlWrappers, AnEmptyFontPropertyGivesAnEmptyDriver)
{
    Top top;
    CLunvarrow bar;
    ASSERT_TRUE(bar.Create("Menu", WS_CHILD | WS_VISIBLE, RECT{591, 3, 640, 27}, &top, 9200));
    COleControlSite* site = bar.m_pCtrlSite;
    ASSERT_NE(site, nullptr);
    IDispatch* own = site->m_pDispatch;
    for (VARTYPE kind : {VARTYPE(VT_EMPTY), VARTYPE(VT_DISPATCH)}) {
        // A driver that holds the bar's font lets it go for the empty one (a
        // reference kept shows as a leak under the sanitizers).
        COleDispatchDriver font;
        bar.GetFont(font);
        ASSERT_NE(font.m_lpDispatch, nullptr);
        EmptyFontDispatch empty(own, kind);
        site->m_pDispatch = &empty;
        bar.SetCaption("Buttons");
        EXPECT_NO_THROW(bar.GetFont(font)) << "kind " << kind;
        EXPECT_EQ(empty.fontReads, 1) << "kind " << kind;
        EXPECT_EQ(font.m_lpDispatch, nullptr) << "kind " << kind;
        site->m_pDispatch = own;
        // The other properties still went to the bar.
        EXPECT_EQ(text(bar, -518), "Buttons");
    }
    bar.DestroyWindow();
}

// The names stay those of the last assignment that named a parameter; a release
// clears what the readout shows.
TEST(ControlWrappers, AReleasedKnobReadoutShowsNoValue)
{
    Top top;
    CCvxMPK knob;
    ASSERT_TRUE(knob.Create("MPK1", WS_CHILD | WS_VISIBLE, RECT{526, 31, 639, 78}, &top, 9100));
    knob.SetMPKString("MPK1");
    EXPECT_EQ(text(knob, 3), "MPK1");
    knob.SetMPKEx("horzCmdr_mainTimePerDiv", -1, "horzCmdr_mainTimePerDiv", -1);
    pumpMessages();
    EXPECT_EQ(std::string(knob.GetParamName()), "horzCmdr_mainTimePerDiv");
    EXPECT_NE(text(knob, 2), "");
    knob.SetMPK(0, -1);
    pumpMessages();
    EXPECT_EQ(text(knob, 2), "");
    EXPECT_EQ(std::string(knob.GetParamName()), "horzCmdr_mainTimePerDiv");
    knob.DestroyWindow();
}

TEST(ControlWrappers, TheBrowserGoesToTheAddressAndTheButtonIsMade)
{
    Top top;
    CCWHtml browser;
    ASSERT_TRUE(browser.Create("", WS_CHILD, RECT{0, 244, 640, 480}, &top, 9300));
    browser.Navigate("about:blank");
    EXPECT_EQ(text(browser, 211), "about:blank");
    browser.DestroyWindow();
    CCvxSimpleButton button;
    ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE, RECT{10, 10, 80, 30}, &top, 1021));
    EXPECT_NE(button.GetControlDispatch(), nullptr);
    button.DestroyWindow();
}

}  // namespace
