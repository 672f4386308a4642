// The edit control: single and multi-line text with a caret and a selection,
// centred or left, scrolled to keep the caret in view, read-only, a length limit,
// digits only, and tab stops for multi-line text.
#include <algorithm>
#include <string>
#include <vector>

#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// Runs an edit control whose characters live in the window text, while a per-window EditState
// holds only offsets, scrolling and options. editProc receives the messages; typing goes through
// onChar or onKey to replaceSelection, which applies the limit, stores the result with setText and
// then notifies the parent. Painting and hit testing split the text into lines again each time and
// measure them with runWidth, so there is no layout to keep in step. richEditProc marks the state
// as rich, answers a few messages of its own and hands the rest to editProc.
constexpr int kMargin = 2;
constexpr int kDefaultLimit = 30000;

// Offsets count bytes of the window text, with a line break stored as the two bytes CR LF. The
// state is kept apart from the text, so code that uses the offsets has to allow for a text that
// has become shorter.
struct EditState {
    // May lie on either side of the caret: anchor 5 and caret 2 select the bytes 2 to 4. Equal
    // values mean no selection.
    int anchor = 0;  // the selection runs from anchor to caret
    int caret = 0;
    int limit = kDefaultLimit;
    int scrollX = 0;  // pixels scrolled left (single line)
    // Index of the top line shown in multi-line text; painting cuts it to the last line there is.
    int firstLine = 0;
    bool focused = false;
    std::vector<int> tabStops;  // dialog units; empty: every 32
    bool rich = false;  // a rich edit: its own background, no colour question
    COLORREF background = RGB(255, 255, 255);
};
StateMap<EditState> states;

DWORD styleOf(HWND h)
{
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

// Together with selMax this puts the two ends in order, since a selection made leftwards has its
// caret before its anchor.
int selMin(const EditState& s)
{
    return std::min(s.anchor, s.caret);
}
int selMax(const EditState& s)
{
    return std::max(s.anchor, s.caret);
}

// Tab stops in pixels from the control font's average width.
std::vector<int> tabPixels(HWND h, const EditState& s)
{
    int bx = 0, by = 0;
    fontBaseUnits(fontOf(h), bx, by);
    std::vector<int> stops;
    // A horizontal dialog unit is a quarter of the average character width, so 32 units at a width
    // of 8 make a stop every 64 pixels.
    if (s.tabStops.empty()) stops.push_back(mulDiv(32, bx, 4));
    else
        for (int t : s.tabStops) stops.push_back(mulDiv(t, bx, 4));
    return stops;
}

// Width of text drawn from x0 with tab expansion; with dc/y set it is drawn.
int runWidth(HDC dc, const std::string& text, int x0, const std::vector<int>& stops, int y = 0, bool draw = false)
{
    int x = x0;
    size_t p = 0;
    // The test includes p equal to the size, so a tab at the very end is followed by one empty
    // piece and the loop then leaves through the break.
    while (p <= text.size()) {
        size_t t = text.find('\t', p);
        std::string seg = text.substr(p, t == std::string::npos ? std::string::npos : t - p);
        if (draw && !seg.empty()) TextOutA(dc, x, y, seg.data(), static_cast<int>(seg.size()));
        x += textWidth(dc, seg);
        if (t == std::string::npos) break;
        // The next stop after x (relative to x0); past the last given stop, its spacing repeats.
        int rel = x - x0;
        // Stays -1 when the given stops are used up, or when there is only one, which stands for
        // an even spacing.
        int next = -1;
        if (stops.size() > 1) {
            for (int st : stops)
                if (st > rel) {
                    next = st;
                    break;
                }
        }
        if (next < 0) {
            // One stop of 64 repeats from zero, so a tab at 70 goes to 128. Stops 40 and 100 go on
            // by their last gap of 60, so a tab at 130 goes to 160.
            int step = stops.size() == 1 ? stops[0] : (stops.size() > 1 ? stops.back() - stops[stops.size() - 2] : 1);
            int base = stops.size() > 1 ? stops.back() : 0;
            // Equal or falling stops would give a step that never gets past rel, and the loop
            // below would not end.
            if (step <= 0) step = 1;
            next = base;
            while (next <= rel) next += step;
        }
        x = x0 + next;
        p = t + 1;
    }
    return x - x0;
}

// One line as shown, without its line break, so start plus the text length is the offset just
// before the CR LF.
struct Line {
    int start;  // offset of the line's first character
    std::string text;
};

std::vector<Line> linesOf(const std::string& text, bool multi)
{
    std::vector<Line> lines;
    if (!multi) {
        lines.push_back({0, text});
        return lines;
    }
    size_t p = 0;
    // "ab\r\ncd" gives "ab" at 0 and "cd" at 4. Empty text gives one empty line and a final line
    // break gives an empty last line, so the result always has a first element.
    while (true) {
        size_t e = text.find('\n', p);
        std::string t = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
        // The CR is dropped from the shown text only; the next start is counted from the LF in the
        // full text and stays right.
        if (!t.empty() && t.back() == '\r') t.pop_back();
        lines.push_back({static_cast<int>(p), t});
        if (e == std::string::npos) break;
        p = e + 1;
    }
    return lines;
}

void notify(HWND h)
{
    notifyParent(h, EN_UPDATE);
    notifyParent(h, EN_CHANGE);
}

// Keeps the caret inside the visible width (single line, ES_AUTOHSCROLL).
void scrollToCaret(HWND h, EditState& s)
{
    DWORD style = styleOf(h);
    // Multi-line text scrolls by whole lines instead, in EM_SCROLLCARET.
    if (style & ES_MULTILINE) return;
    HDC dc = GetDC(h);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, fontOf(h));
    std::string text = windowText(h);
    int caretX = textWidth(dc, text.substr(0, static_cast<size_t>(s.caret)));
    // The old font goes back before the DC is released, so that the control's font is not left
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    RECT r;
    GetClientRect(h, &r);
    int visible = std::max(1, static_cast<int>(r.right) - 2 * kMargin);
    // Centred text, or text without ES_AUTOHSCROLL, is placed without an offset, so an earlier
    // scroll is cleared.
    if (!(style & ES_AUTOHSCROLL) || (style & ES_CENTER)) {
        s.scrollX = 0;
        return;
    }
    // Moves just far enough to bring the caret to the nearer edge: with 96 pixels visible and the
    // caret at 150, scrollX becomes 54; a later caret at 30 pulls it back to 30.
    if (caretX - s.scrollX > visible) s.scrollX = caretX - visible;
    if (caretX < s.scrollX) s.scrollX = caretX;
}

// Drops the selection and puts both ends at the caret, which the caller must give as an offset
// within the new text. It sends no notification; callers do that afterwards.
void setText(HWND h, EditState& s, const std::string& text, int caret)
{
    SetWindowTextA(h, text.c_str());
    s.anchor = s.caret = caret;
    scrollToCaret(h, s);
    InvalidateRect(h, nullptr, TRUE);
}

// Replaces the selection with text, cut to the limit; false when nothing fits.
bool replaceSelection(HWND h, EditState& s, std::string text)
{
    std::string cur = windowText(h);
    // The stored offsets are cut to the present text, so that replace is not called with a
    // position past its end.
    int a = std::min(selMin(s), static_cast<int>(cur.size()));
    int b = std::min(selMax(s), static_cast<int>(cur.size()));
    // The selected bytes are about to go and so count as free: limit 10, length 8 and 3 selected
    // leave room for 10 - (8 - 3) = 5.
    int room = s.limit - (static_cast<int>(cur.size()) - (b - a));
    if (room < static_cast<int>(text.size())) {
        // Room is negative when the limit was set below the present length; it then counts as
        // none.
        text.resize(static_cast<size_t>(std::max(room, 0)));
        notifyParent(h, EN_MAXTEXT);
        // With a selection the work goes on even when no new text fits, and the selected part is
        // still removed.
        if (text.empty() && a == b) return false;
    }
    if (!(styleOf(h) & ES_MULTILINE)) {
        // A single line keeps no line breaks.
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    }
    cur.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), text);
    // The caret lands behind the inserted text, counted after the cut and the removal of line
    // breaks.
    setText(h, s, cur, a + static_cast<int>(text.size()));
    notify(h);
    return true;
}

void onChar(HWND h, EditState& s, char c)
{
    DWORD style = styleOf(h);
    // Read-only is tested here and for the Delete key, not in replaceSelection, so EM_REPLACESEL
    // still changes a read-only control.
    if (style & ES_READONLY) return;
    std::string cur = windowText(h);
    if (c == '\b') {
        if (selMin(s) == selMax(s)) {
            if (s.caret == 0) return;
            int back = 1;
            // CR LF goes as one character, so that Backspace leaves no lone CR behind.
            if (s.caret >= 2 && cur[s.caret - 1] == '\n' && cur[s.caret - 2] == '\r') back = 2;
            // Backspace without a selection first selects what stands before the caret, so that
            // replaceSelection can do the removal.
            s.anchor = s.caret - back;
        }
        replaceSelection(h, s, "");
        return;
    }
    if (c == '\r') {
        if (style & ES_MULTILINE) replaceSelection(h, s, "\r\n");
        return;
    }
    if (c == '\t') {
        if (style & ES_MULTILINE) replaceSelection(h, s, "\t");
        return;
    }
    // Drops the remaining control characters, such as those made by Ctrl with a letter. The
    // unsigned cast lets bytes from 0x80 up through, which would be negative as signed char.
    if (static_cast<unsigned char>(c) < 0x20) return;
    if ((style & ES_NUMBER) && (c < '0' || c > '9')) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    // Only the letters a to z are changed; other bytes stay as they are.
    if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    replaceSelection(h, s, std::string(1, c));
}

void onKey(HWND h, EditState& s, UINT vk)
{
    std::string cur = windowText(h);
    int len = static_cast<int>(cur.size());
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int caret = s.caret;
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key with a selection only collapses it to the end on that side;
        // the caret takes no further step.
        if (!shift && selMin(s) != selMax(s)) caret = selMin(s);
        else if (caret > 0) caret -= (caret >= 2 && cur[caret - 1] == '\n' && cur[caret - 2] == '\r') ? 2 : 1;
        break;
    case VK_RIGHT:
        if (!shift && selMin(s) != selMax(s)) caret = selMax(s);
        else if (caret < len) caret += (cur[caret] == '\r' && caret + 1 < len && cur[caret + 1] == '\n') ? 2 : 1;
        break;
    // Home and End go to the ends of the whole text, in multi-line controls too.
    case VK_HOME: caret = 0; break;
    case VK_END: caret = len; break;
    case VK_DELETE:
        if (styleOf(h) & ES_READONLY) return;
        if (selMin(s) == selMax(s)) {
            if (caret >= len) return;
            // Delete selects forward by moving the anchor, the mirror of Backspace, and again
            // takes CR LF together.
            s.anchor = caret + ((cur[caret] == '\r' && caret + 1 < len && cur[caret + 1] == '\n') ? 2 : 1);
        }
        replaceSelection(h, s, "");
        // replaceSelection has already set the caret and repainted; the code after the switch
        // would put back the old caret.
        return;
    default: return;
    }
    s.caret = caret;
    // With Shift held the anchor stays, and so the selection grows or shrinks with the caret.
    if (!shift) s.anchor = caret;
    scrollToCaret(h, s);
    InvalidateRect(h, nullptr, TRUE);
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    auto s = states.get(h);
    DWORD style = styleOf(h);
    bool multi = (style & ES_MULTILINE) != 0;
    RECT r;
    GetClientRect(h, &r);
    // Read-only and disabled controls ask the parent for the colours of a static control instead
    // of an edit.
    bool greyed = (style & ES_READONLY) || !IsWindowEnabled(h);
    if (s->rich) {
        HBRUSH own = CreateSolidBrush(s->background);
        FillRect(dc, &r, own);
        DeleteObject(own);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    } else {
        FillRect(dc, &r, controlColors(h, dc, greyed ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
    }
    // Read after the background step, which may set the text colour, and needed to restore it
    // after each selected run.
    COLORREF textColor = GetTextColor(dc);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(h));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    std::string text = windowText(h);
    std::vector<int> stops = tabPixels(h, *s);
    bool showSel = s->focused || (style & ES_NOHIDESEL);
    int a = selMin(*s), z = selMax(*s);
    int y = kMargin;
    auto lines = linesOf(text, multi);
    // The text may have become shorter since the last scroll, so the first line is cut to the last
    // one present; linesOf gives at least one, which keeps the index from going below zero.
    for (size_t li = static_cast<size_t>(std::min<int>(s->firstLine, static_cast<int>(lines.size()) - 1));
         li < lines.size() && y < r.bottom; ++li) {
        const Line& line = lines[li];
        int full = runWidth(dc, line.text, 0, stops);
        int x0 = (style & ES_CENTER) ? (r.right - full) / 2 : (style & ES_RIGHT) ? r.right - kMargin - full
                                                                                 : kMargin - s->scrollX;
        // The whole line is drawn first in the normal colour; the selected part is then painted
        // over it in white on black.
        runWidth(dc, line.text, x0, stops, y, true);
        int end = line.start + static_cast<int>(line.text.size());
        // The selection has to overlap this line. In multi-line text one that begins at the line's
        // end covers only the break and shows nothing here.
        if (showSel && a != z && z > line.start && a < end + (multi ? 0 : 1)) {
            // Both ends are cut to this line and made relative to it: a selection from 2 to 9 on a
            // line from 4 to 12 gives 0 and 5.
            int sa = std::max(a, line.start) - line.start;
            int sz = std::min(z, end) - line.start;
            int xa = x0 + runWidth(dc, line.text.substr(0, static_cast<size_t>(sa)), 0, stops);
            int xz = x0 + runWidth(dc, line.text.substr(0, static_cast<size_t>(sz)), 0, stops);
            RECT sel{xa, y, xz, y + tm.tmHeight};
            FillRect(dc, &sel, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            SetTextColor(dc, RGB(255, 255, 255));
            std::string part = line.text.substr(static_cast<size_t>(sa), static_cast<size_t>(sz - sa));
            runWidth(dc, part, xa, stops, y, true);
            SetTextColor(dc, textColor);
        }
        // The caret is a filled bar one pixel wide, drawn with the text, so moving it takes a
        // repaint.
        if (s->focused && s->caret >= line.start && s->caret <= end) {
            int cx = x0 + runWidth(dc, line.text.substr(0, static_cast<size_t>(s->caret - line.start)), 0, stops);
            RECT caret{cx, y, cx + 1, y + tm.tmHeight};
            FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        y += tm.tmHeight;
    }
    SelectObject(dc, oldFont);
    if (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE || (style & WS_BORDER)) drawEdge(dc, r, true);
    EndPaint(h, &ps);
}

// The character offset nearest to a client x in the first line shown.
int offsetAt(HWND h, EditState& s, int x)
{
    std::string text = windowText(h);
    DWORD style = styleOf(h);
    HDC dc = GetDC(h);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, fontOf(h));
    std::vector<int> stops = tabPixels(h, s);
    auto lines = linesOf(text, (style & ES_MULTILINE) != 0);
    const Line& line = lines.front();
    RECT r;
    GetClientRect(h, &r);
    int full = runWidth(dc, line.text, 0, stops);
    int x0 = (style & ES_CENTER) ? (r.right - full) / 2 : kMargin - s.scrollX;
    int best = 0, bestDist = 1 << 30;
    // Measures each prefix and keeps the closest: with characters 8 pixels wide, x0 at 2 and a
    // click at 15, the distances are 13, 5, 3 and 11, so the offset is 2. On a tie the smaller
    // offset stays.
    for (size_t k = 0; k <= line.text.size(); ++k) {
        int d = std::abs(x0 + runWidth(dc, line.text.substr(0, k), 0, stops) - x);
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(k);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return line.start + best;
}

}  // namespace

LRESULT CALLBACK editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    // Messages answered here do not reach the switch below.
    if (commonMessage(h, msg, wp, lp, result)) return result;
    auto s = states.get(h);
    switch (msg) {
    case WM_CREATE: {
        std::string text = windowText(h);
        s->anchor = s->caret = 0;
        (void)text;
        return 0;
    }
    case WM_PAINT: paint(h); return 0;
    // paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
        std::string text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        // Text set by the program is cut to the limit without EN_MAXTEXT, unlike text that goes
        // through replaceSelection.
        if (static_cast<int>(text.size()) > s->limit) text.resize(static_cast<size_t>(s->limit));
        setText(h, *s, text, 0);
        notify(h);
        return TRUE;
    }
    case WM_GETTEXTLENGTH: return GetWindowTextLengthA(h);
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        auto* m = reinterpret_cast<const MSG*>(lp);
        // Enter is claimed only when lParam carries that very key press, so IsDialogMessageA
        // passes it on as a new line while Tab and Escape still work the dialog.
        if ((styleOf(h) & ES_MULTILINE) && (styleOf(h) & ES_WANTRETURN) && m && m->message == WM_KEYDOWN
            && m->wParam == VK_RETURN)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_CHAR: onChar(h, *s, static_cast<char>(wp)); return 0;
    case WM_KEYDOWN: onKey(h, *s, static_cast<UINT>(wp)); return 0;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(h, nullptr, TRUE);
        notifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        InvalidateRect(h, nullptr, TRUE);
        notifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(h);
        s->anchor = s->caret = offsetAt(h, *s, GET_X_LPARAM(lp));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case EM_GETSEL: {
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(selMin(*s));
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(selMax(*s));
        // The packed result has 16 bits for each end, so an offset of 70000 is returned as 65535;
        // the pointers receive the full values.
        return MAKELONG(std::min(selMin(*s), 0xFFFF), std::min(selMax(*s), 0xFFFF));
    }
    case EM_SETSEL: {
        int len = GetWindowTextLengthA(h);
        // The sign has to survive the unsigned WPARAM, as a start of -1 means no selection.
        int start = static_cast<int>(static_cast<INT_PTR>(wp));
        int end = static_cast<int>(lp);
        if (start < 0) {
            s->anchor = s->caret;  // only takes the selection away
        } else {
            // An end of -1 stands for the end of the text, so 0 and -1 select everything, as
            // focusControl does. A start behind the end is allowed and leaves the caret first.
            if (end < 0 || end > len) end = len;
            start = std::min(start, len);
            s->anchor = start;
            s->caret = end;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL:
        replaceSelection(h, *s, lp ? reinterpret_cast<LPCSTR>(lp) : "");
        return 0;
    case EM_SCROLLCARET:
        scrollToCaret(h, *s);
        if (styleOf(h) & ES_MULTILINE) {
            std::string text = windowText(h);
            // The line breaks before the caret give its line index, with the caret cut to the text
            // length to keep the range valid.
            int line = static_cast<int>(std::count(text.begin(), text.begin() + std::min<size_t>(static_cast<size_t>(s->caret), text.size()), '\n'));
            HDC dc = GetDC(h);
            HGDIOBJ old = SelectObject(dc, fontOf(h));
            TEXTMETRICA tm{};
            GetTextMetricsA(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(h, dc);
            RECT r;
            GetClientRect(h, &r);
            int visible = std::max(1, static_cast<int>((r.bottom - 2 * kMargin) / std::max<LONG>(tm.tmHeight, 1)));
            if (line < s->firstLine) s->firstLine = line;
            if (line >= s->firstLine + visible) s->firstLine = line - visible + 1;
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case EM_LINESCROLL: {
        // lParam lines down (up when negative), never above the first line nor
        // past the last; single-line controls do not scroll so.
        if (!(styleOf(h) & ES_MULTILINE)) return FALSE;
        int count = static_cast<int>(linesOf(windowText(h), true).size());
        long long first = static_cast<long long>(s->firstLine) + static_cast<int>(lp);
        s->firstLine = static_cast<int>(std::clamp<long long>(first, 0, std::max(count - 1, 0)));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETFIRSTVISIBLELINE: return s->firstLine;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(linesOf(windowText(h), (styleOf(h) & ES_MULTILINE) != 0).size());
    // Zero asks for the largest limit. The cap keeps the value positive as an int, and text
    // already longer than the new limit is not cut.
    case EM_LIMITTEXT: s->limit = wp == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wp, 0x7FFFFFFE)); return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_SETREADONLY: {
        LONG style = GetWindowLongA(h, GWL_STYLE);
        SetWindowLongA(h, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~ES_READONLY));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETTABSTOPS: {
        // A call without stops leaves the list empty, which brings back the default spacing.
        s->tabStops.clear();
        auto* stops = reinterpret_cast<const int*>(lp);
        for (WPARAM k = 0; stops && k < wp; ++k) s->tabStops.push_back(stops[k]);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    // The state goes with the window, so that a later window with the same handle does not inherit
    // it.
    case WM_NCDESTROY: states.erase(h); return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

// Shares the state and behaviour of the plain edit. The rich flag is set on every message, so it
// is in place before paint chooses the background.
LRESULT CALLBACK richEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    auto s = states.get(h);
    s->rich = true;
    switch (msg) {
    case EM_EXGETSEL: {
        auto* range = reinterpret_cast<CHARRANGE*>(lp);
        if (range) {
            range->cpMin = selMin(*s);
            range->cpMax = selMax(*s);
        }
        return 0;
    }
    case EM_EXSETSEL: {
        auto* range = reinterpret_cast<const CHARRANGE*>(lp);
        if (!range) return 0;
        // Goes through EM_SETSEL, so the same rules hold: cpMax of -1 reaches the end of the text
        // and cpMin of -1 removes the selection.
        editProc(h, EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(range->cpMin)), range->cpMax);
        return selMax(*s);
    }
    case EM_EXLIMITTEXT: return editProc(h, EM_LIMITTEXT, static_cast<WPARAM>(lp), 0);
    case EM_SETBKGNDCOLOR: {
        COLORREF old = s->background;
        // A nonzero wParam picks the system window colour and ignores lParam; the colour used
        // before is returned.
        s->background = wp ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lp);
        InvalidateRect(h, nullptr, TRUE);
        return static_cast<LRESULT>(old);
    }
    default: return editProc(h, msg, wp, lp);
    }
}

}  // namespace win32::controls
