// The scroll bar control: a range, a page and a position; arrows, track and thumb
// tell the parent what the user asks (WM_HSCROLL / WM_VSCROLL), and the parent
// moves the position.
#include <algorithm>

#include "controls/commctrl.h"
#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// The values behind one scroll bar. setInfo keeps pos between min and maxPos, while a drag changes
// only trackPos, so pos stays where it was until the parent sets it. trackPos and dragOffset have
// a meaning only while dragging is true.
struct ScrollState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool dragging = false;
    int dragOffset = 0;
};
StateMap<ScrollState> states;

bool vertical(HWND h)
{
    return (GetWindowLongA(h, GWL_STYLE) & SBS_VERT) != 0;
}

// The last position that still shows a full page: 0 to 99 with a page of 10 ends at 99 - 9 = 90.
// Pages of 0 and 1 both leave the end at max. The result is never below min, which the std::clamp
// calls rely on.
int maxPos(const ScrollState& s)
{
    return std::max(s.min, s.max - std::max(static_cast<int>(s.page) - 1, 0));
}

// Lengths along the bar: the arrow boxes, the track, the thumb and where it starts.
struct Geometry {
    int length, arrow, thumb, thumbStart;
};

// Turns a position into pixels along the bar. For a bar 200 long and 16 thick, with range 0 to 99,
// page 10 and pos 45, the track is 168, the thumb 168 * 10 / 100 = 16, and its start 16 + 152 * 45
// / 90 = 92.
Geometry geometry(HWND h, const ScrollState& s, int pos)
{
    RECT r;
    GetClientRect(h, &r);
    bool v = vertical(h);
    Geometry g{};
    g.length = v ? r.bottom : r.right;
    // On a short bar the arrows share the length: 20 long and 16 thick gives two arrows of 10 and
    // no track.
    g.arrow = std::min(v ? r.right : r.bottom, g.length / 2);
    int track = std::max(g.length - 2 * g.arrow, 0);
    int range = s.max - s.min + 1;
    // Without a page the thumb has a size taken from the arrow. The product is made in 64 bits,
    // since a large page times the track could overflow an int.
    g.thumb = s.page > 0 && range > 0 ? std::max(8, static_cast<int>(static_cast<long long>(track) * s.page / range)) : std::min(track, 8 + g.arrow / 2);
    // The minimum of 8 can exceed a tiny track, so the thumb is cut to fit; with no track it
    // becomes 0 and is not drawn.
    g.thumb = std::min(g.thumb, track);
    int span = maxPos(s) - s.min;
    g.thumbStart = g.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(track - g.thumb) * (pos - s.min) / span) : 0);
    return g;
}

// The position travels in the high 16 bits of wParam, so a value outside a WORD arrives cut.
// During a drag the parent can read the full one with SIF_TRACKPOS.
void tell(HWND h, int code, int pos = 0)
{
    HWND parent = GetParent(h);
    if (parent)
        SendMessageA(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                     reinterpret_cast<LPARAM>(h));
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    auto s = states.get(h);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH track = controlColors(h, dc, WM_CTLCOLORSCROLLBAR);
    FillRect(dc, &r, track);
    bool v = vertical(h);
    // During a drag the thumb follows the pointer, even if the parent has not moved pos.
    Geometry g = geometry(h, *s, s->dragging ? s->trackPos : s->pos);
    auto box = [&](int from, int len) {
        RECT b = v ? RECT{0, from, r.right, from + len} : RECT{from, 0, from + len, r.bottom};
        FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
        drawEdge(dc, b, false);
    };
    box(0, g.arrow);
    box(g.length - g.arrow, g.arrow);
    if (g.thumb > 0 && s->max > s->min) box(g.thumbStart, g.thumb);
    EndPaint(h, &ps);
}

// The order matters: the page is limited by the new range, and the position by both. With range 0
// to 99 and page 10, a request for 95 ends at 90. The position is clamped even when only the range
// or the page was given, and the clamped value is the result.
int setInfo(HWND h, ScrollState& s, const SCROLLINFO& si, BOOL redraw)
{
    if (si.fMask & SIF_RANGE) {
        s.min = si.nMin;
        s.max = std::max(si.nMin, si.nMax);
    }
    if (si.fMask & SIF_PAGE) s.page = std::min<UINT>(si.nPage, static_cast<UINT>(s.max - s.min + 1));
    if (si.fMask & SIF_POS) s.pos = si.nPos;
    s.pos = std::clamp(s.pos, s.min, maxPos(s));
    if (redraw) InvalidateRect(h, nullptr, TRUE);
    return s.pos;
}

}  // namespace

LRESULT CALLBACK scrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (commonMessage(h, msg, wp, lp, result)) return result;
    auto s = states.get(h);
    switch (msg) {
    case WM_PAINT: paint(h); return 0;
    // paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case SBM_SETSCROLLINFO: return lp ? setInfo(h, *s, *reinterpret_cast<const SCROLLINFO*>(lp), static_cast<BOOL>(wp)) : 0;
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        if (!si) return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = s->min;
            si->nMax = s->max;
        }
        if (si->fMask & SIF_PAGE) si->nPage = s->page;
        if (si->fMask & SIF_POS) si->nPos = s->pos;
        if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->dragging ? s->trackPos : s->pos;
        return TRUE;
    }
    case SBM_SETPOS: {
        int old = s->pos;
        // The cast through INT_PTR brings back a negative position that SetScrollPos widened to
        // WPARAM.
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(static_cast<INT_PTR>(wp)), 0};
        setInfo(h, *s, si, static_cast<BOOL>(lp));
        return old;
    }
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE: {
        SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(static_cast<INT_PTR>(wp)), static_cast<int>(lp), 0, 0, 0};
        setInfo(h, *s, si, TRUE);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        int at = vertical(h) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
        Geometry g = geometry(h, *s, s->pos);
        // With the capture held, the moves and the release reach the bar even when the pointer has
        // left it.
        SetCapture(h);
        if (at < g.arrow) tell(h, SB_LINEUP);
        else if (at >= g.length - g.arrow) tell(h, SB_LINEDOWN);
        else if (at < g.thumbStart) tell(h, SB_PAGEUP);
        else if (at >= g.thumbStart + g.thumb) tell(h, SB_PAGEDOWN);
        else {
            s->dragging = true;
            // Keeps the grabbed point under the pointer: a press at 100 on a thumb that starts at
            // 92 stores 8, so the thumb does not jump on the first move.
            s->dragOffset = at - g.thumbStart;
            s->trackPos = s->pos;
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->dragging) {
            int at = vertical(h) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
            Geometry g = geometry(h, *s, s->pos);
            int track = g.length - 2 * g.arrow - g.thumb;
            int span = maxPos(*s) - s->min;
            // The inverse of geometry, rounded to the nearest position by adding half the track.
            // With the thumb at 92 to 107 and an offset of 8, a pointer at 101 gives (77 * 90 +
            // 76) / 152 = 46. With no room to move, the position is min.
            int pos = track > 0 ? s->min + static_cast<int>((static_cast<long long>(at - s->dragOffset - g.arrow) * span + track / 2) / track) : s->min;
            pos = std::clamp(pos, s->min, maxPos(*s));
            // Moves that stay within one position send nothing to the parent.
            if (pos != s->trackPos) {
                s->trackPos = pos;
                tell(h, SB_THUMBTRACK, pos);
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == h) ReleaseCapture();
        if (s->dragging) {
            // From here painting uses pos again, so the thumb springs back unless the parent takes
            // up the position sent next.
            s->dragging = false;
            tell(h, SB_THUMBPOSITION, s->trackPos);
        }
        tell(h, SB_ENDSCROLL);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_NCDESTROY: states.erase(h); return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace win32::controls

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
    // Only scroll bar controls are served; a request for a window's own bars changes nothing and
    // returns 0.
    if (nBar != SB_CTL || !lpsi) return 0;
    return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
    if (nBar != SB_CTL || !lpsi) return FALSE;
    return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    if (nBar != SB_CTL) return 0;
    return static_cast<int>(SendMessageA(hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
}

int GetScrollPos(HWND hWnd, int nBar)
{
    return nBar == SB_CTL ? static_cast<int>(SendMessageA(hWnd, SBM_GETPOS, 0, 0)) : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    if (nBar != SB_CTL) return FALSE;
    SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    // This goes through SetScrollInfo and not SBM_SETRANGE, because that message redraws
    // regardless of what the caller asked for.
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return TRUE;
}

void InitCommonControls() {}
