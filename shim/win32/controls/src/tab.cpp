// The tab control: a row of tabs along its top, one selected; a click or the
// arrow keys change the selection with TCN_SELCHANGING (a non-zero answer keeps
// it) and TCN_SELCHANGE. The pages are the owner's windows.
#include <algorithm>
#include <string>
#include <vector>

#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// One tab: its label, and a value of the owner's that is stored and handed back without being read
// here.
struct Tab {
    std::string text;
    LPARAM param = 0;
};

// cur is -1 exactly when there are no tabs, and otherwise a valid index. Inserting, clearing and
// selecting all keep this, so paint and the arrow keys use cur without a check of their own.
struct TabState {
    std::vector<Tab> tabs;
    int cur = -1;
};
StateMap<TabState> states;

// The font's height and 6 pixels around it: a height of 13 gives a row of 19, below which the page
// begins.
int rowHeight(HWND h)
{
    int bx = 0, by = 0;
    fontBaseUnits(fontOf(h), bx, by);
    return by + 6;
}

// Adds up the widths from the left, so a tab's place depends on the labels before it. Labels 30
// and 40 wide give 2 to 44 and 44 to 96. Nothing is cached, so a new font or label needs no
// further step.
RECT tabRect(HWND h, const TabState& s, int index)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, fontOf(h));
    int x = 2;
    RECT r{};
    for (int k = 0; k <= index && k < static_cast<int>(s.tabs.size()); ++k) {
        int w = textWidth(dc, s.tabs[static_cast<size_t>(k)].text) + 12;
        r = RECT{x, 2, x + w, rowHeight(h)};
        x += w;
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return r;
}

// The user's way to change the selection, shared by mouse and keyboard. While TCN_SELCHANGING is
// sent, cur is still the old tab; by TCN_SELCHANGE it is the new one, so an owner that asks with
// TCM_GETCURSEL can hide one page and show the other. Choosing the current tab sends nothing.
void choose(HWND h, TabState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.tabs.size()) || index == s.cur) return;
    if (notifyCode(h, TCN_SELCHANGING)) return;
    s.cur = index;
    InvalidateRect(h, nullptr, TRUE);
    notifyCode(h, TCN_SELCHANGE);
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    auto s = states.get(h);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = controlColors(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, b);
    RECT page{r.left, rowHeight(h), r.right, r.bottom};
    // The page's frame is drawn before the tabs, so that the selected one can cover part of it.
    drawEdge(dc, page, false);
    HGDIOBJ old = SelectObject(dc, fontOf(h));
    SetBkMode(dc, TRANSPARENT);
    for (int k = 0; k < static_cast<int>(s->tabs.size()); ++k) {
        RECT t = tabRect(h, *s, k);
        // The selected tab rises from 2 to 0. Its bottom is set again on the next line, one pixel
        // into the page, so that its fill hides the frame there.
        if (k == s->cur) InflateRect(&t, 0, 2);
        t.bottom = rowHeight(h) + (k == s->cur ? 1 : 0);
        FillRect(dc, &t, b);
        drawEdge(dc, RECT{t.left, t.top, t.right, t.bottom + 2}, false);
        const std::string& text = s->tabs[static_cast<size_t>(k)].text;
        // The 6 on the left is half of the 12 that tabRect adds to the text.
        TextOutA(dc, t.left + 6, t.top + 3, text.data(), static_cast<int>(text.size()));
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK tabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (commonMessage(h, msg, wp, lp, result)) return result;
    auto s = states.get(h);
    switch (msg) {
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    // Without this a dialog would use the arrow keys to move the focus, and WM_KEYDOWN would not
    // see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case TCM_INSERTITEMA: {
        auto* item = reinterpret_cast<const TCITEMA*>(lp);
        if (!item) return -1;
        int n = static_cast<int>(s->tabs.size());
        int at = std::clamp(static_cast<int>(static_cast<INT_PTR>(wp)), 0, n);
        Tab t;
        if ((item->mask & TCIF_TEXT) && item->pszText) t.text = item->pszText;
        if (item->mask & TCIF_PARAM) t.param = item->lParam;
        s->tabs.insert(s->tabs.begin() + at, t);
        // The first tab becomes the selected one. After that the selection stays with its tab:
        // inserting at 0 while 1 is selected makes it 2. The owner gets no notification.
        if (s->cur < 0) s->cur = 0;
        else if (s->cur >= at && n > 0) ++s->cur;
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case TCM_GETITEMA: {
        auto* item = reinterpret_cast<TCITEMA*>(lp);
        int k = static_cast<int>(static_cast<INT_PTR>(wp));
        if (!item || k < 0 || k >= static_cast<int>(s->tabs.size())) return FALSE;
        const Tab& t = s->tabs[static_cast<size_t>(k)];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // One place is kept for the terminator, which std::string::copy does not write:
            // "Options" into a buffer of 5 gives "Opti".
            size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
            t.text.copy(item->pszText, n);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_PARAM) item->lParam = t.param;
        return TRUE;
    }
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(s->tabs.size());
    case TCM_DELETEALLITEMS:
        s->tabs.clear();
        s->cur = -1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL: return s->cur;
    case TCM_SETCURSEL: {
        int old = s->cur;
        int k = static_cast<int>(static_cast<INT_PTR>(wp));
        // A bad index leaves the selection as it was.
        if (k < 0 || k >= static_cast<int>(s->tabs.size())) return -1;
        s->cur = k;  // no notification for the program's own change
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT: {
        int k = static_cast<int>(static_cast<INT_PTR>(wp));
        if (!lp || k < 0 || k >= static_cast<int>(s->tabs.size())) return FALSE;
        *reinterpret_cast<RECT*>(lp) = tabRect(h, *s, k);
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r) return 0;
        // TRUE: from the display area to the window's; FALSE: the other way.
        int top = rowHeight(h);
        // The two directions undo each other. With a row of 19, the window area (0, 0, 200, 100)
        // becomes the display area (2, 21, 198, 98), and TRUE turns that back.
        if (wp) {
            r->top -= top;
            InflateRect(r, 2, 2);
        } else {
            r->top += top;
            InflateRect(r, -2, -2);
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        for (int k = 0; k < static_cast<int>(s->tabs.size()); ++k) {
            RECT t = tabRect(h, *s, k);
            // PtInRect leaves out the right edge, so a point on the border of two tabs belongs to
            // the second.
            if (PtInRect(&t, p)) {
                if (GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP) SetFocus(h);
                choose(h, *s, k);
                break;
            }
        }
        return 0;
    }
    case WM_KEYDOWN:
        // At either end the index falls outside the tabs and choose ignores it, so the selection
        // does not wrap round.
        if (wp == VK_LEFT) choose(h, *s, s->cur - 1);
        if (wp == VK_RIGHT) choose(h, *s, s->cur + 1);
        return 0;
    case WM_NCDESTROY: states.erase(h); return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace win32::controls
