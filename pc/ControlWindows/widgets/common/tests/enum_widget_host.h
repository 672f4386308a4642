// Hosting one enumeration or list widget in the test's process on
// the fake instrument server: raw dispatch calls as a container makes them, the
// events in the order fired, window messages, and a drawing of the widget into a
// bitmap of its own whose pixels the tests read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "client_dictionary.h"
#include "widget_environment.h"

namespace enumhost {

constexpr UINT kControlId = 50;

// Texts of every event: "ChangeValue VALUE", "ChangeStringValue TEXT", ...
class EventHost : public CWnd {
public:
    EventHost() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~EventHost() override { DestroyWindow(); }
    std::vector<std::string> events;
    void OnChangeValue(const VARIANT& v)
    {
        VARIANT t;
        VariantInit(&t);
        std::string s = "ChangeValue";
        if (SUCCEEDED(VariantChangeType(&t, &v, 0, VT_BSTR))) s += " " + win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        events.push_back(s);
    }
    void OnChangeStringValue(BSTR* text)
    {
        events.push_back("ChangeStringValue " + win32::ansiFromBstr(text ? *text : nullptr));
    }
    // The enumeration control's events (texts by value).
    void OnChangeEnumIndex(LONG i) { events.push_back("ChangeEnumIndex " + std::to_string(i)); }
    void OnChangeStringValueText(LPCSTR text) { events.push_back(std::string("ChangeStringValue ") + text); }
    void OnCaptionChange(LPCSTR text) { events.push_back(std::string("CaptionChange ") + text); }
    // The button list's click event.
    void OnButtonClick(short i) { events.push_back("ButtonClick " + std::to_string(i)); }
    DECLARE_EVENTSINK_MAP()
};

using Value = std::variant<const char*, long>;
struct Put {
    const char* name;
    Value value;
};

inline long enumId(const char* name)
{
    struct Row {
        const char* name;
        long id;
    };
    // The enumerators of the tests, as the definition numbers them.
    static const Row rows[] = {{"OFF", 0x00264004}, {"ON", 0x00268004}, {"GRATframe", 0x00138004},
                               {"GRATcrossHair", 0x00134004}, {"GRATgrid", 0x00140004}, {"GRATfull", 0x0013C004}};
    for (const Row& r : rows)
        if (std::string(r.name) == name) return r.id;
    return 0;
}

inline std::string hex(long v)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(v));
    return b;
}

struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int width = 0, height = 0;
    ~Picture()
    {
        if (!dc) return;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // The first row from the top (or column from the left) with the colour along x (or y).
    int firstRow(int x, COLORREF c) const
    {
        for (int y = 0; y < height; ++y)
            if (at(x, y) == c) return y;
        return -1;
    }
    int count(COLORREF c, RECT r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += at(x, y) == c;
        return n;
    }
};

inline LPARAM point(int x, int y)
{
    return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFFu) << 16 | (static_cast<unsigned>(x) & 0xFFFFu));
}

class Host : public ::testing::Test {
protected:
    explicit Host(const char* progId) : progId_(progId) {}
    void SetUp() override
    {
        fake.reset();
        win32::activex::setAmbientUserMode(TRUE);
    }
    void TearDown() override { destroy(); }

    void destroy()
    {
        if (widget && widget->m_hWnd) widget->DestroyWindow();
        widget.reset();
        pumpMessages();
    }
    void create(CRect at = CRect(10, 10, 130, 70))
    {
        destroy();
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl(progId_, "widget", WS_CHILD | WS_VISIBLE, at, &host, kControlId));
    }
    // Bound at index -1 in mode 0 to a parameter offering the enumerators named.
    void bind(const char* param, std::vector<const char*> offered, const char* current)
    {
        std::vector<fakeisdb::Offered> list;
        for (const char* e : offered) list.push_back({enumId(e), "", true});
        fake.setOffered(param, -1, list);
        fake.setLong(param, -1, enumId(current));
        create();
        puts({{"SetParamIndex", -1L}, {"GetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", param}});
        pumpMessages();
        fake.clearJournal();
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    HWND window() { return widget->m_hWnd; }

    HRESULT invoke(const char* name, WORD flags, VARIANT* args, UINT count, VARIANT* result, EXCEPINFO* info = nullptr)
    {
        DISPID id = site()->GetDispID(name);
        if (id == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS dp{args, put ? &named : nullptr, count, put ? 1u : 0u};
        EXCEPINFO local{};
        HRESULT hr = site()->m_pDispatch->Invoke(id, IID_NULL, 0, flags, &dp, result, info ? info : &local, nullptr);
        if (!info) {
            SysFreeString(local.bstrDescription);
            SysFreeString(local.bstrSource);
            SysFreeString(local.bstrHelpFile);
        }
        return hr;
    }
    static VARIANT variantOf(const Value& value)
    {
        VARIANT v;
        VariantInit(&v);
        if (auto* s = std::get_if<const char*>(&value)) {
            v.vt = VT_BSTR;
            v.bstrVal = win32::bstrFromAnsi(*s);
        } else {
            v.vt = VT_I4;
            v.lVal = static_cast<LONG>(std::get<long>(value));
        }
        return v;
    }
    void put(const Put& p)
    {
        VARIANT v = variantOf(p.value);
        EXPECT_EQ(invoke(p.name, DISPATCH_PROPERTYPUT, &v, 1, nullptr), S_OK) << p.name;
        VariantClear(&v);
    }
    void puts(const std::vector<Put>& list)
    {
        for (const Put& p : list) put(p);
    }
    // A refused call: "0xSCODE description", or the HRESULT when it was no control error.
    std::string refusal(const char* name, WORD flags, std::vector<Value> args)
    {
        std::vector<VARIANT> v;
        // the caller's arguments last first
        for (auto it = args.rbegin(); it != args.rend(); ++it) v.push_back(variantOf(*it));
        EXCEPINFO info{};
        VARIANT r;
        VariantInit(&r);
        HRESULT hr = invoke(name, flags, v.data(), static_cast<UINT>(v.size()), &r, &info);
        for (VARIANT& a : v) VariantClear(&a);
        VariantClear(&r);
        std::string s = hr == DISP_E_EXCEPTION
                            ? hex(static_cast<long>(static_cast<uint32_t>(info.scode))) + " " +
                                  win32::ansiFromBstr(info.bstrDescription)
                            : hex(static_cast<long>(static_cast<uint32_t>(hr)));
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
        return s;
    }
    std::string text(const char* name, std::vector<Value> args = {})
    {
        std::vector<VARIANT> v;
        for (auto it = args.rbegin(); it != args.rend(); ++it) v.push_back(variantOf(*it));
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(invoke(name, DISPATCH_PROPERTYGET, v.data(), static_cast<UINT>(v.size()), &r), S_OK) << name;
        for (VARIANT& a : v) VariantClear(&a);
        VARIANT t;
        VariantInit(&t);
        std::string s;
        if (SUCCEEDED(VariantChangeType(&t, &r, 0, VT_BSTR))) s = win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        VariantClear(&r);
        return s;
    }
    // The journal's lines that start with prefix, in order.
    std::vector<std::string> lines(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& l : fake.journal())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    void call(const char* method, long n)
    {
        VARIANT v = variantOf(n);
        EXPECT_EQ(invoke(method, DISPATCH_METHOD, &v, 1, nullptr), S_OK) << method;
    }

    // ---- input ------------------------------------------------------------------------------
    void mouse(UINT msg, int x, int y, WPARAM keys = 0)
    {
        ::SendMessageA(window(), msg, keys, point(x, y));
        pumpMessages();
    }
    void key(UINT vk)
    {
        ::SendMessageA(window(), WM_KEYDOWN, vk, 1);
        pumpMessages();
    }
    void wheel(int notches, WPARAM keys)
    {
        ::SendMessageA(window(), WM_MOUSEWHEEL, static_cast<WPARAM>((static_cast<unsigned>(static_cast<short>(notches * 120)) & 0xFFFFu) << 16 | (keys & 0xFFFFu)),
                       point(20, 20));
        pumpMessages();
    }

    std::unique_ptr<Picture> draw(int width = 120, int height = 60)
    {
        pumpMessages();
        auto p = std::make_unique<Picture>();
        HDC screen = GetDC(nullptr);
        p->dc = CreateCompatibleDC(screen);
        p->bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        p->old = SelectObject(p->dc, p->bitmap);
        p->width = width;
        p->height = height;
        IViewObject* view = nullptr;
        EXPECT_EQ(site()->m_pDispatch->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{0, 0, width, height};
        if (view) {
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, p->dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
        return p;
    }

    fakeisdb::Table& fake = fakeisdb::Table::instance();
    EventHost host;
    std::unique_ptr<CWnd> widget;

private:
    const char* progId_;
};

}  // namespace enumhost

// The sink of the two value events (ChangeValue VARIANT, ChangeStringValue BSTR*),
// and after them the widget's own entries, if any, as arguments.
#define ENUMHOST_EVENT_SINK(...)                                                                               \
    BEGIN_EVENTSINK_MAP(enumhost::EventHost, CWnd)                                                             \
    ON_EVENT(enumhost::EventHost, enumhost::kControlId, 1, OnChangeValue, VTS_VARIANT)                         \
    ON_EVENT(enumhost::EventHost, enumhost::kControlId, 2, OnChangeStringValue, VTS_PBSTR)                     \
    __VA_ARGS__                                                                                                \
    END_EVENTSINK_MAP()
