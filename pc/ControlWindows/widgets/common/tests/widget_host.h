// A widget hosted in a test's process: made by ProgID on a top-level window of
// the test's choice, reached by name through its dispatch interface as a
// container reaches it, and drawn into a bitmap for pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "activex/afxocc.h"
#include "ui_style.h"
#include "widget_environment.h"

using WidgetValue = std::variant<const char*, long>;

class HostedWidget {
public:
    HostedWidget(const char* progID, CWnd& host, const CRect& where, UINT id = 50)
    {
        widget_ = std::make_unique<CWnd>();
        created_ = widget_->CreateControl(progID, "widget", WS_CHILD | WS_VISIBLE, where, &host, id);
    }
    ~HostedWidget()
    {
        if (widget_ && widget_->m_hWnd) widget_->DestroyWindow();
        widget_.reset();
        pumpMessages();
    }
    bool created() const { return created_; }
    CWnd& window() { return *widget_; }
    HWND hwnd() { return widget_->m_hWnd; }
    COleControlSite* site() { return widget_->m_pCtrlSite; }

    // The raw dispatch call; args in the caller's order (a put's value last).
    HRESULT invoke(const char* name, WORD flags, std::vector<VARIANT> args, VARIANT* result, EXCEPINFO* info)
    {
        DISPID id = site()->GetDispID(name);
        if (id == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), put ? &named : nullptr,
                      static_cast<UINT>(reversed.size()), put ? 1u : 0u};
        EXCEPINFO local{};
        HRESULT hr = site()->m_pDispatch->Invoke(id, IID_NULL, 0, flags, &dp, result, info ? info : &local, nullptr);
        for (VARIANT& v : args) VariantClear(&v);
        if (!info) clear(local);
        return hr;
    }
    static VARIANT make(const WidgetValue& value)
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
    static void clear(EXCEPINFO& e)
    {
        SysFreeString(e.bstrDescription);
        SysFreeString(e.bstrSource);
        SysFreeString(e.bstrHelpFile);
        e = EXCEPINFO{};
    }
    void put(const char* name, const WidgetValue& value)
    {
        EXPECT_EQ(invoke(name, DISPATCH_PROPERTYPUT, {make(value)}, nullptr, nullptr), S_OK) << name;
    }
    void puts(const std::vector<std::pair<const char*, WidgetValue>>& list)
    {
        for (const auto& p : list) put(p.first, p.second);
    }
    // A property (or a method's result) as text.
    std::string text(const char* name, std::vector<VARIANT> args = {}, WORD flags = DISPATCH_PROPERTYGET)
    {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(invoke(name, flags, std::move(args), &r, nullptr), S_OK) << name;
        VARIANT t;
        VariantInit(&t);
        std::string s;
        if (SUCCEEDED(VariantChangeType(&t, &r, 0, VT_BSTR))) s = win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        VariantClear(&r);
        return s;
    }
    long number(const char* name) { return std::stol(text(name)); }
    // The control error of a call: "0xSCODE description", or "S_OK".
    std::string error(const char* name, WORD flags, std::vector<VARIANT> args)
    {
        EXCEPINFO e{};
        VARIANT r;
        VariantInit(&r);
        HRESULT hr = invoke(name, flags, std::move(args), &r, &e);
        VariantClear(&r);
        if (hr == S_OK) return "S_OK";
        char b[32];
        std::snprintf(b, sizeof b, "0x%08lX ", static_cast<unsigned long>(static_cast<uint32_t>(hr == DISP_E_EXCEPTION ? e.scode : hr)));
        std::string s = b + win32::ansiFromBstr(e.bstrDescription);
        clear(e);
        return s;
    }

    // The control drawn into a bitmap of its own of (width, height); pixels read with at().
    struct Picture {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
        COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
        ~Picture()
        {
            if (!dc) return;
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
    };
    std::unique_ptr<Picture> draw(int width, int height)
    {
        auto p = std::make_unique<Picture>();
        HDC screen = GetDC(nullptr);
        p->dc = CreateCompatibleDC(screen);
        p->bitmap = CreateCompatibleBitmap(screen, width, height);
        p->old = SelectObject(p->dc, p->bitmap);
        ReleaseDC(nullptr, screen);
        IViewObject* view = nullptr;
        EXPECT_EQ(site()->m_pDispatch->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        RECT bounds{0, 0, width, height};
        if (view) {
            EXPECT_EQ(view->Draw(1, -1, nullptr, nullptr, nullptr, p->dc, &bounds, nullptr, nullptr, 0), S_OK);
            view->Release();
        }
        return p;
    }

private:
    std::unique_ptr<CWnd> widget_;
    bool created_ = false;
};

inline VARIANT longArg(long v) { return HostedWidget::make(v); }
inline VARIANT textArg(const char* s) { return HostedWidget::make(s); }

// The unit of the drop-down boxes measured here: 0.65 of the height of "X" in
// the style's bold font, in whole pixels.
inline int measuredUnit()
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont bold;
    GetBoldCFont(&bold, &dc);
    CFont* old = dc.SelectObject(&bold);
    SIZE s{};
    GetTextExtentPoint32A(dc.m_hDC, "X", 1, &s);
    dc.SelectObject(old);
    return static_cast<int>(0.65 * s.cy);
}

// The pop-up windows of this thread owned by a top-level window (the lists).
inline std::vector<HWND> ownedPopups(HWND owner)
{
    struct Search {
        HWND owner;
        std::vector<HWND> found;
    } search{owner, {}};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId() && GetWindow(h, GW_OWNER) == s->owner)
                s->found.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
