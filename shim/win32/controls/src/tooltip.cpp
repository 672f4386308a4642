// Tool tips: tools are windows (TTF_IDISHWND) or rectangles of a window; with
// TTF_SUBCLASS the tip sees the tool window's mouse messages through a procedure
// put in front of the tool's own. A pointer resting on a tool for the initial delay
// shows the tip, a pop-up with the text, below the pointer.
#include <algorithm>
#include <string>
#include <vector>

#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

constexpr UINT_PTR kShowTimer = 1;

// A place that has a tip. For a whole window, window and id hold the same handle; otherwise id is
// a number of the owner's and rect marks the area.
struct Tool {
    HWND window;   // the window whose messages count
    UINT_PTR id;
    bool isWindow;
    RECT rect;     // in window's client pixels, when not the whole window
    std::string text;
};

// The state of one tip window. pending and shown are indexes into tools, or -1, so they have to be
// reset before a tool is removed. pending is set when the pointer enters a tool and stays set
// while the tip shows; at is that entry point in screen coordinates.
struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    UINT delay = 500;
    int pending = -1;  // the tool the pointer rests on
    int shown = -1;
    POINT at{};
};
StateMap<TipState> states;

// Tool windows watched: their procedure before ours, and the tips watching them.
std::mutex watchLock;
// One entry for each tool window, however many tips watch it, so watchProc is put in front only
// once. watchLock guards the map.
std::map<HWND, std::pair<WNDPROC, std::vector<HWND>>> watched;

// The first match in the order of adding wins where tools overlap. A whole-window tool is measured
// now, so it follows a change of size.
int toolAt(TipState& s, HWND window, POINT client)
{
    for (size_t k = 0; k < s.tools.size(); ++k) {
        const Tool& t = s.tools[k];
        if (t.window != window) continue;
        RECT r = t.rect;
        if (t.isWindow) GetClientRect(window, &r);
        if (PtInRect(&r, client)) return static_cast<int>(k);
    }
    return -1;
}

void hide(HWND tip, TipState& s)
{
    KillTimer(tip, kShowTimer);
    s.pending = -1;
    if (s.shown >= 0) {
        s.shown = -1;
        ShowWindow(tip, SW_HIDE);
    }
}

void show(HWND tip, TipState& s)
{
    if (s.pending < 0 || !s.active) return;
    // pending is left as it is, so that further moves over the same tool are seen as no change.
    s.shown = s.pending;
    const std::string& text = s.tools[static_cast<size_t>(s.shown)].text;
    SetWindowTextA(tip, text.c_str());
    HDC dc = GetDC(tip);
    HGDIOBJ old = SelectObject(dc, fontOf(tip));
    int w = textWidth(dc, text) + 8;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(tip, dc);
    // The extra 8 and 4 match the margins in paint, 4 on each side and 2 above and below: text 60
    // wide and 13 high gives 68 by 17. SWP_NOACTIVATE leaves the focus with the program.
    SetWindowPos(tip, HWND_TOPMOST, s.at.x, s.at.y + 20, w, tm.tmHeight + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
}

// A mouse message of a tool window, as the tip takes it.
void relay(HWND tip, const MSG& m)
{
    auto s = states.get(tip);
    if (m.message == WM_MOUSEMOVE) {
        POINT client{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        int k = toolAt(*s, m.hwnd, client);
        // Moves within one tool do nothing, so the delay runs from entering the tool and the tip
        // does not follow the pointer.
        if (k != s->pending && k != s->shown) {
            hide(tip, *s);
            s->pending = k;
            if (k >= 0) {
                s->at = client;
                ClientToScreen(m.hwnd, &s->at);
                SetTimer(tip, kShowTimer, s->delay, nullptr);
            }
        } else if (k < 0) {
            // Leaving a tool before the tip shows ends here: -1 equals shown, so the branch above
            // is skipped, and the waiting timer has to be stopped.
            hide(tip, *s);
        }
    } else if (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONDBLCLK) {
        hide(tip, *s);
    }
}

// Stands in front of a tool window's own procedure: the tips see mouse messages first, and then
// the old procedure gets every message it would have had.
LRESULT CALLBACK watchProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    WNDPROC next = nullptr;
    std::vector<HWND> tips;
    {
        // Both values are copied and the lock released before other code runs. A tip or the old
        // procedure could lead back to watch, which takes the same lock and would block.
        std::lock_guard lock(watchLock);
        auto it = watched.find(h);
        if (it == watched.end()) return DefWindowProcA(h, msg, wp, lp);
        next = it->second.first;
        tips = it->second.second;
        // The last message of the window. The entry goes, but next is already copied, so the old
        // procedure still receives it.
        if (msg == WM_NCDESTROY) watched.erase(it);
    }
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        MSG m{h, msg, wp, lp, 0, {}};
        for (HWND tip : tips)
            if (IsWindow(tip)) relay(tip, m);
    }
    return CallWindowProcA(next, h, msg, wp, lp);
}

void watch(HWND tool, HWND tip)
{
    std::lock_guard lock(watchLock);
    auto it = watched.find(tool);
    if (it != watched.end()) {
        // A tip listed twice would be given each mouse message twice.
        if (std::find(it->second.second.begin(), it->second.second.end(), tip) == it->second.second.end())
            it->second.second.push_back(tip);
        return;
    }
    // Done under the lock, so a message that reaches watchProc on another thread waits until the
    // entry with the old procedure is there.
    auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(tool, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchProc)));
    watched[tool] = {old, {tip}};
}

// Takes the tip off the lists but keeps the entries, even empty ones: watchProc stays in front of
// those windows and still needs the procedure to call next.
void unwatchAll(HWND tip)
{
    std::lock_guard lock(watchLock);
    for (auto& [tool, entry] : watched) {
        auto& tips = entry.second;
        tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    }
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    RECT r;
    GetClientRect(h, &r);
    HBRUSH ground = CreateSolidBrush(RGB(255, 255, 225));
    FillRect(dc, &r, ground);
    DeleteObject(ground);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HGDIOBJ old = SelectObject(dc, fontOf(h));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    std::string text = windowText(h);
    TextOutA(dc, 4, 2, text.data(), static_cast<int>(text.size()));
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK toolTipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (commonMessage(h, msg, wp, lp, result)) return result;
    auto s = states.get(h);
    switch (msg) {
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case TTM_ADDTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        if (!ti || !ti->hwnd) return FALSE;
        bool isWindow = (ti->uFlags & TTF_IDISHWND) != 0;
        Tool t{isWindow ? reinterpret_cast<HWND>(ti->uId) : ti->hwnd, ti->uId, isWindow, ti->rect,
               ti->lpszText ? ti->lpszText : ""};
        // With TTF_IDISHWND the handle comes from uId, so it is checked before anything is stored
        // or watched.
        if (!IsWindow(t.window)) return FALSE;
        s->tools.push_back(t);
        if (ti->uFlags & TTF_SUBCLASS) watch(t.window, h);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        if (!ti) return 0;
        // Hiding resets pending and shown, which could point at the wrong tool once the erase
        // moves the later ones down.
        hide(h, *s);
        s->tools.erase(std::remove_if(s->tools.begin(), s->tools.end(),
                                      [&](const Tool& t) { return t.id == ti->uId; }),
                       s->tools.end());
        return 0;
    }
    case TTM_UPDATETIPTEXTA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        if (!ti) return 0;
        for (Tool& t : s->tools)
            if (t.id == ti->uId) t.text = ti->lpszText ? ti->lpszText : "";
        return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_ACTIVATE:
        s->active = wp != 0;
        if (!s->active) hide(h, *s);
        return 0;
    case TTM_SETDELAYTIME:
        // Only the initial delay is kept, at least 1 millisecond; the other kinds are ignored.
        if (wp == TTDT_INITIAL) s->delay = static_cast<UINT>(std::max<LPARAM>(LOWORD(lp), 1));
        return 0;
    case TTM_POP: hide(h, *s); return 0;
    case WM_TIMER:
        if (wp == kShowTimer) {
            // A window timer repeats until it is killed, and the tip is to be shown once.
            KillTimer(h, kShowTimer);
            show(h, *s);
        }
        return 0;
    case WM_NCDESTROY:
        // The tip leaves the watch lists before its state goes, so that tool windows stop passing
        // it messages.
        unwatchAll(h);
        states.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace win32::controls
