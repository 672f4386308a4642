// The bar button's host for its tests: a top-level window holding a panel that
// holds the button, recording ButtonPush and the press message each reaches.
#pragma once

#include "widget_environment.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls.h"
#include "kernel/module.h"
#include "user/paint.h"

namespace lunvarrowhost {

// The panel's event sink map names this child ID, so create() has to give the button the same one
// for ButtonPush to reach OnButtonPush.
constexpr UINT kId = 80;
// Fills a Capture before drawing; a pixel that still has this colour was not painted.
const COLORREF kUntouched = RGB(1, 2, 3);

// One press message as received; the defaulted comparison lets tests compare whole logs.
struct Pressed {
    HWND to;
    WPARAM state;
    LPARAM id;
    bool operator==(const Pressed&) const = default;
};

class Panel : public CWnd {
public:
    std::vector<short> pushes;
    void OnButtonPush(short state) { pushes.push_back(state); }
    DECLARE_EVENTSINK_MAP()
};

// One log shared by all Top windows in the process, so it has to be emptied between tests.
inline std::vector<Pressed>& pressed()
{
    static std::vector<Pressed> log;
    return log;
}

// Created with WS_POPUP and without WS_CHILD, so the button's walk up its parents passes the panel
// and stops here.
class Top : public CWnd {
public:
    Top() { CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~Top() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        // Looks the number up by name, as the button's module does, so the two need share no
        // variable.
        if (message == RegisterWindowMessageA("LunvarrowPressMessage")) {
            pressed().push_back({m_hWnd, w, l});
            return 0;
        }
        return CWnd::WindowProc(message, w, l);
    }
};

// An off-screen bitmap with its own device context, which lets tests read pixels without depending
// on what is visible on the screen.
struct Capture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Capture(int cx, int cy)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
        // compatible with it would lose the colours.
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

class Fixture : public ::testing::Test {
protected:
    static constexpr int kW = 160, kH = 40;
    Fixture()
    {
        // A child window needs its parent first; top is declared before panel, so its window
        // already exists here.
        panel.CreateEx(0, nullptr, "panel", WS_CHILD | WS_VISIBLE, 20, 20, 400, 300, top.m_hWnd, nullptr);
    }
    ~Fixture() override { panel.DestroyWindow(); }
    // Some tests also call this midway to start over with a new button, so it must bear running
    // twice. The log is cleared after the pumping, which drops presses that arrive during it as
    // well.
    void TearDown() override
    {
        if (widget && widget->m_hWnd) widget->DestroyWindow();
        widget.reset();
        pumpMessages();
        pressed().clear();
    }
    // A failed ASSERT_TRUE leaves this function but not the test that called it.
    void create()
    {
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("LUNVARROW.LunvarrowCtrl.1", "bar", WS_CHILD | WS_VISIBLE,
                                          CRect(10, 10, 10 + kW, 10 + kH), &panel, kId));
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }
    // Sets a property through the control's dispatch interface, as a container would. FALSE keeps
    // the driver from releasing an interface that belongs to the site.
    void put(DISPID id, long v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(id, VT_I4, static_cast<LONG>(v));
    }
    void putBool(DISPID id, bool v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(id, VT_BOOL, v ? VARIANT_TRUE : VARIANT_FALSE);
    }
    void putText(DISPID id, const char* v)
    {
        COleDispatchDriver d(site()->m_pDispatch, FALSE);
        d.SetProperty(id, VT_BSTR, v);
    }
    long number(DISPID id)
    {
        // Stays -99 if the property cannot be read, a value the tests never expect.
        LONG v = -99;
        site()->GetProperty(id, VT_I4, &v);
        return v;
    }
    // The message goes straight to the button, so points outside it can be given too. MAKELPARAM
    // keeps 16 bits of each coordinate, and -5 comes out as -5 again when the handler sign-extends
    // it.
    void press(int x, int y) { ::SendMessageA(widget->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void release(int x, int y) { ::SendMessageA(widget->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void click(int x = kW / 2, int y = kH / 2)
    {
        press(x, y);
        release(x, y);
    }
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
    // The face's colour at its centre (no caption there).
    COLORREF face() { return draw()->at(10 + 12, 10 + kH / 2); }

    // Members are destroyed in reverse order, so the top window outlives the panel and the button.
    Top top;
    Panel panel;
    std::unique_ptr<CWnd> widget;
};

// The pixels of a text drawn black and centred in the bounds with a font, inside
// the face's central area: what the caption must look like.
inline std::vector<POINT> textInk(const Capture& c, int kW, int kH)
{
    std::vector<POINT> ink;
    // For 160 by 40 these are rows 20 to 39 and columns 30 to 149, which keeps the black shadow
    // rim out of the count.
    for (int y = 10 + kH / 4; y < 10 + kH - kH / 4; ++y)
        for (int x = 10 + 20; x < 10 + kW - 20; ++x)
            if (c.at(x, y) == RGB(0, 0, 0)) ink.push_back({x, y});
    return ink;
}

// Uses the bounds and the alignment flags OnDraw uses, so that equal fonts give equal pixels.
inline std::vector<POINT> referenceInk(HFONT font, const char* text, int kW, int kH)
{
    Capture c(kW + 20, kH + 20);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(0, 0, 0));
    RECT r{10, 10, 10 + kW, 10 + kH};
    DrawTextA(c.dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(c.dc, old);
    return textInk(c, kW, kH);
}

// Both lists come from the same row by row scan, so equal sets of pixels are also in equal order.
inline bool sameInk(const std::vector<POINT>& a, const std::vector<POINT>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

}  // namespace lunvarrowhost

BEGIN_EVENTSINK_MAP(lunvarrowhost::Panel, CWnd)
    ON_EVENT(lunvarrowhost::Panel, lunvarrowhost::kId, 1, OnButtonPush, VTS_I2)
END_EVENTSINK_MAP()
