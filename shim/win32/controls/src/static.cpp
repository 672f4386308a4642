// The static control: text (left, centred, right, wrapped), a sunken frame, and a
// bitmap drawn at its own size.
#include <cstdlib>

#include "controls_internal.h"
#include "resources/image.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// What a static keeps besides its window text. image holds an icon or a bitmap, and the style type
// decides which of them paint takes it for; null leaves just the background. pressed links a
// button press to the release that follows.
struct StaticState {
    HGDIOBJ image = nullptr;
    bool pressed = false;
};
StateMap<StaticState> states;

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    auto s = states.get(h);
    DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = controlColors(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, b);
    // The type is a number within the style and not a set of flags, so it has to be masked out and
    // compared whole.
    DWORD type = style & SS_TYPEMASK;
    SIZE iconSize{};
    if (type == SS_ICON && s->image && win32::iconSize(static_cast<HICON>(s->image), iconSize)) {
        bool centre = (style & SS_CENTERIMAGE) != 0;
        // An image larger than the control gets a negative origin and loses the same amount on
        // both sides: 48 in a width of 32 starts at -8.
        DrawIcon(dc, centre ? (r.right - iconSize.cx) / 2 : 0, centre ? (r.bottom - iconSize.cy) / 2 : 0,
                 static_cast<HICON>(s->image));
    } else if (type == SS_BITMAP && s->image) {
        BITMAP bm{};
        // GetObjectA returns 0 for a handle it cannot describe, and then nothing is drawn over the
        // background.
        if (GetObjectA(s->image, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s->image);
            int x = 0, y = 0;
            if (style & SS_CENTERIMAGE) {
                x = (r.right - bm.bmWidth) / 2;
                y = (r.bottom - bm.bmHeight) / 2;
            }
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap has to leave the memory context before that is deleted, because a bitmap
            // can be selected into only one context at a time.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    } else if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
        HGDIOBJ oldFont = SelectObject(dc, fontOf(h));
        SetBkMode(dc, TRANSPARENT);
        UINT align = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        // A "&" marks a mnemonic here unless SS_NOPREFIX asks for the text as written.
        drawLines(dc, windowText(h), r, align, true, !(style & SS_NOPREFIX));
        SelectObject(dc, oldFont);
    }
    // The frame comes last, so an image or text that reaches the border does not cover it.
    if (style & SS_SUNKEN) drawEdge(dc, r, true);
    EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (commonMessage(h, msg, wp, lp, result)) return result;
    switch (msg) {
    case WM_CREATE: {
        // A template's picture static names its resource by its text: "#N".
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
        DWORD type = static_cast<DWORD>(cs->style) & SS_TYPEMASK;
        if ((type == SS_ICON || type == SS_BITMAP) && cs->lpszName && cs->lpszName[0] == '#') {
            // "#12" loads resource 12 from the module given at creation. If the load fails, image
            // stays null and the control shows its background alone.
            LPCSTR name = MAKEINTRESOURCEA(std::atoi(cs->lpszName + 1));
            states.get(h)->image = type == SS_ICON ? static_cast<HGDIOBJ>(LoadIconA(cs->hInstance, name))
                                                   : static_cast<HGDIOBJ>(LoadBitmapA(cs->hInstance, name));
        }
        return 0;
    }
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT:
        SetWindowTextA(h, reinterpret_cast<LPCSTR>(lp));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
        auto s = states.get(h);
        HGDIOBJ old = s->image;
        // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The earlier handle,
        // null the first time, goes back to the caller; the control does not delete it.
        s->image = reinterpret_cast<HGDIOBJ>(msg == STM_SETICON ? wp : static_cast<WPARAM>(lp));
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON: return reinterpret_cast<LRESULT>(states.get(h)->image);
    case WM_LBUTTONDOWN: states.get(h)->pressed = true; return 0;
    case WM_LBUTTONUP:
        // A click needs a press seen by this control before the release, and the parent hears of
        // it only if the style has SS_NOTIFY.
        if (states.get(h)->pressed && (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY)) notifyParent(h, STN_CLICKED);
        states.get(h)->pressed = false;
        return 0;
    // The entry is dropped with the window, as the system may give the same handle to a later one.
    case WM_NCDESTROY: states.erase(h); return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace win32::controls
