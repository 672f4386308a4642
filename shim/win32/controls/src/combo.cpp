// The drop-down list combo box: items with their data, kept sorted with CBS_SORT,
// one selected; arrows and letters choose, F4 or a click opens and closes the list.
// The open list is a pop-up below the box; the box holds the mouse capture while it
// is open, so a click on a row chooses it and a click anywhere else closes it.
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// Keeps a list of texts with a data value each and at most one selection, shown in a one-line
// field and, while open, in a separate pop-up window. comboProc handles all input, the pop-up's
// included, because the box captures the mouse; comboListProc only paints, finding the box through
// the pop-up's user data. User input goes through choose, which notifies the parent, while
// messages from the program go to select, which does not. showList is the usual way to open and
// close, and it is guarded against being entered again by the messages it causes.
struct Item {
    std::string text;
    LPARAM data = 0;
};

// cur is -1 or a valid index, and every insertion and removal has to keep it so. dropped can be
// true while list is null, as during CBN_DROPDOWN, so code that needs the pop-up tests list.
// rowHeight is a divisor in rowAt and never goes below 1.
struct ComboState {
    std::vector<Item> items;
    int cur = -1;
    bool dropped = false;
    bool focused = false;
    HWND list = nullptr;  // the open list's pop-up
    int rowHeight = 1;
    int hot = -1;         // the row under the pointer
};
StateMap<ComboState> states;

// Any index out of range clears the selection. The window text is kept equal to the selected item,
// and the open list is redrawn because its marked row may have moved.
void select(HWND h, ComboState& s, int index)
{
    s.cur = index >= 0 && index < static_cast<int>(s.items.size()) ? index : -1;
    SetWindowTextA(h, s.cur >= 0 ? s.items[static_cast<size_t>(s.cur)].text.c_str() : "");
    InvalidateRect(h, nullptr, TRUE);
    if (s.list) InvalidateRect(s.list, nullptr, TRUE);
}

// Ignoring bad indexes lets the key handlers pass neighbours unchecked: with 3 items and the last
// selected, Down asks for 3 and nothing happens. Choosing the current item again sends no
// CBN_SELCHANGE.
void choose(HWND h, ComboState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.items.size()) || index == s.cur) return;
    select(h, s, index);
    notifyParent(h, CBN_SELCHANGE);
}

void showList(HWND h, ComboState& s, bool show)
{
    if (s.dropped == show) return;
    // Set before anything else, so that a call made from inside, by a notification or a capture
    // change, sees the new state and returns at once.
    s.dropped = show;
    if (show) {
        notifyParent(h, CBN_DROPDOWN);  // the parent may still fill the list
        HDC dc = GetDC(h);
        HGDIOBJ old = SelectObject(dc, fontOf(h));
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(h, dc);
        s.rowHeight = std::max<int>(1, tm.tmHeight + 2);
        s.hot = -1;
        RECT r;
        GetWindowRect(h, &r);
        // An empty list still opens with the height of one row. Five rows of 18 make a window of
        // 92, the extra 2 being the frame's top and bottom lines.
        int rows = std::max<int>(1, static_cast<int>(s.items.size()));
        s.list = CreateWindowExA(WS_EX_TOPMOST, kComboListClass, "", WS_POPUP, r.left, r.bottom, r.right - r.left,
                                 rows * s.rowHeight + 2, h, nullptr, nullptr, nullptr);
        if (s.list) {
            // The pop-up is created hidden and learns its box before it is shown, since paintList
            // draws the items from the box's state.
            SetWindowLongPtrA(s.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(h));
            // Shown without activation: the focus must stay on the box, as losing it closes the
            // list.
            SetWindowPos(s.list, HWND_TOPMOST, r.left, r.bottom, r.right - r.left, rows * s.rowHeight + 2,
                         SWP_NOACTIVATE | SWP_SHOWWINDOW);
            SetCapture(h);
        }
    } else {
        // The handle is taken out of the state first, so messages sent while the capture is
        // released and the window destroyed find no list to work on.
        HWND list = s.list;
        s.list = nullptr;
        if (GetCapture() == h) ReleaseCapture();
        if (list) DestroyWindow(list);
        notifyParent(h, CBN_CLOSEUP);
    }
    InvalidateRect(h, nullptr, TRUE);
}

// The open list's row under a point of the box's client area; -1 outside the list.
int rowAt(HWND h, const ComboState& s, LPARAM lp)
{
    if (!s.list) return -1;
    // The mouse message is relative to the box, which holds the capture, while the list's
    // rectangle is in screen coordinates.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ClientToScreen(h, &p);
    RECT r;
    GetWindowRect(s.list, &r);
    if (!PtInRect(&r, p)) return -1;
    // The 1 skips the frame line. With the list's top at 100 and rows of 18, y = 137 gives 36 / 18
    // = row 2. The bottom frame line of a full list comes out one past the last row and yields -1.
    int k = (p.y - r.top - 1) / s.rowHeight;
    return k >= 0 && k < static_cast<int>(s.items.size()) ? k : -1;
}

void paintList(HWND list)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    if (!dc) return;
    HWND box = reinterpret_cast<HWND>(GetWindowLongPtrA(list, GWLP_USERDATA));
    RECT r;
    GetClientRect(list, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // The user data is still null if a paint comes before showList has stored the box.
    if (IsWindow(box)) {
        auto s = states.get(box);
        HGDIOBJ oldFont = SelectObject(dc, fontOf(box));
        SetBkMode(dc, TRANSPARENT);
        // The row under the pointer takes the mark from the selected one, so a single row is shown
        // as marked.
        int marked = s->hot >= 0 ? s->hot : s->cur;
        for (size_t k = 0; k < s->items.size(); ++k) {
            RECT row{r.left + 1, r.top + 1 + static_cast<int>(k) * s->rowHeight, r.right - 1,
                     r.top + 1 + static_cast<int>(k + 1) * s->rowHeight};
            bool on = static_cast<int>(k) == marked;
            if (on) FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            SetTextColor(dc, on ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
            const std::string& text = s->items[k].text;
            TextOutA(dc, row.left + 2, row.top + 1, text.data(), static_cast<int>(text.size()));
        }
        SelectObject(dc, oldFont);
    }
    HBRUSH frame = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(dc, &r, frame);
    EndPaint(list, &ps);
}

// Searches in a circle, ignoring case, from the item behind after, and looks at after itself last.
// With 4 items and after 2 the order is 3, 0, 1, 2; any negative after starts at 0.
int findExact(const ComboState& s, int after, const char* text)
{
    int n = static_cast<int>(s.items.size());
    for (int step = 1; step <= n; ++step) {
        int k = ((after < 0 ? -1 : after) + step) % n;
        if (::strcasecmp(s.items[static_cast<size_t>(k)].text.c_str(), text) == 0) return k;
    }
    return CB_ERR;
}

// Goes round in the same order as findExact but compares just the length of text, so an empty text
// matches the first item it looks at.
int findPrefix(const ComboState& s, int after, const char* text)
{
    int n = static_cast<int>(s.items.size());
    size_t len = std::strlen(text);
    for (int step = 1; step <= n; ++step) {
        int k = ((after < 0 ? -1 : after) + step) % n;
        if (::strncasecmp(s.items[static_cast<size_t>(k)].text.c_str(), text, len) == 0) return k;
    }
    return CB_ERR;
}

// The box is its selection field only, one line of text in its edge, whatever height
// it was made with (a template's height is the field and the dropped list together).
int fieldHeight(HWND h)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, fontOf(h));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // The text line plus 4 pixels above and below: 16 gives 24.
    return tm.tmHeight + 8;
}

// Resizing sends WM_SIZE, which may lead back here. The height then matches already, and that
// comparison ends the loop.
void fitField(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    int height = fieldHeight(h);
    if (r.bottom - r.top != height)
        SetWindowPos(h, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    auto s = states.get(h);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = controlColors(h, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &r, b);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(h));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The arrow button is at most 16 wide and no wider than the box is high.
    int button = std::min<int>(r.bottom, 16);
    RECT field{r.left + 2, r.top, r.right - button, r.bottom};
    if (s->cur >= 0) {
        const std::string& text = s->items[static_cast<size_t>(s->cur)].text;
        int y = (r.bottom - tm.tmHeight) / 2;
        // The selected text is shown inverted only while the box has the focus.
        if (s->focused) {
            RECT sel{field.left, y, field.left + textWidth(dc, text) + 2, y + tm.tmHeight};
            FillRect(dc, &sel, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            SetTextColor(dc, RGB(255, 255, 255));
        }
        TextOutA(dc, field.left + 1, y, text.data(), static_cast<int>(text.size()));
    }
    RECT arrow{r.right - button, r.top, r.right, r.bottom};
    FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
    drawEdge(dc, arrow, s->dropped);
    int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
    // Four rows 7, 5, 3 and 1 pixels wide form a triangle pointing down.
    for (int k = 0; k < 4; ++k) {
        RECT row{cx - 3 + k, cy + k - 1, cx + 4 - k, cy + k};
        FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    SelectObject(dc, oldFont);
    // Drawn last, so that neither the highlight nor the arrow button covers the box's edge.
    drawEdge(dc, r, true);
    EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK comboListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: paintList(h); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

LRESULT CALLBACK comboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    // WM_GETTEXT is kept from the common handling because it is answered from the selected item
    // below. A new font changes the line height, so the field is fitted again.
    if (msg != WM_GETTEXT && commonMessage(h, msg, wp, lp, result)) {
        if (msg == WM_SETFONT) fitField(h);
        return result;
    }
    auto s = states.get(h);
    DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    switch (msg) {
    case WM_CREATE: fitField(h); return 0;
    case WM_SIZE:
        if (HIWORD(lp) != fieldHeight(h)) fitField(h);
        return 0;
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lp);
        if (!buffer || wp == 0) return 0;
        std::string text = s->cur >= 0 ? s->items[static_cast<size_t>(s->cur)].text : "";
        // One place is kept for the terminator: a buffer of 4 turns "Hello" into "Hel" and the
        // answer is 3.
        size_t n = std::min(text.size(), static_cast<size_t>(wp) - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return s->cur >= 0 ? static_cast<LRESULT>(s->items[static_cast<size_t>(s->cur)].text.size()) : 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        auto* m = reinterpret_cast<const MSG*>(lp);
        // While the list is open, Enter and Escape belong to the box. Without this the dialog
        // would take them for its default button and IDCANCEL.
        if (s->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        Item item{lp ? reinterpret_cast<LPCSTR>(lp) : "", 0};
        int n = static_cast<int>(s->items.size());
        int at;
        if (msg == CB_ADDSTRING) {
            at = n;
            if (style & CBS_SORT) {
                // upper_bound puts a text behind its equals, so these keep the order they were
                // added in. "bee" added to "Ant", "Cat" goes to index 1, case being ignored.
                auto it = std::upper_bound(s->items.begin(), s->items.end(), item, [](const Item& a, const Item& b) {
                    return ::strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
                });
                at = static_cast<int>(it - s->items.begin());
            }
        } else {
            // An explicit position is used as given, even with CBS_SORT. A negative one appends,
            // and one past the end is an error.
            at = static_cast<int>(static_cast<INT_PTR>(wp));
            if (at < 0) at = n;
            if (at > n) return CB_ERR;
        }
        s->items.insert(s->items.begin() + at, item);
        // Keeps the same item selected: with cur 2, an insertion at 1 makes it 3. No selection,
        // -1, is below every position and stays.
        if (s->cur >= at) ++s->cur;
        return at;
    }
    case CB_DELETESTRING: {
        int k = static_cast<int>(static_cast<INT_PTR>(wp));
        if (k < 0 || k >= static_cast<int>(s->items.size())) return CB_ERR;
        s->items.erase(s->items.begin() + k);
        // Removing the selected item clears the selection without a CBN_SELCHANGE; removing one
        // before it moves cur down by one.
        if (s->cur == k) select(h, *s, -1);
        else if (s->cur > k) --s->cur;
        return static_cast<LRESULT>(s->items.size());
    }
    case CB_RESETCONTENT:
        s->items.clear();
        select(h, *s, -1);
        return 0;
    case CB_GETCOUNT: return static_cast<LRESULT>(s->items.size());
    case CB_GETCURSEL: return s->cur;
    case CB_SETCURSEL: {
        int k = static_cast<int>(static_cast<INT_PTR>(wp));
        select(h, *s, k);
        // Clearing with -1 also answers CB_ERR, though the selection has been cleared as asked.
        return k >= 0 && k < static_cast<int>(s->items.size()) ? k : CB_ERR;
    }
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        int k = static_cast<int>(static_cast<INT_PTR>(wp));
        if (k < 0 || k >= static_cast<int>(s->items.size())) return CB_ERR;
        const std::string& text = s->items[static_cast<size_t>(k)].text;
        // The message carries no buffer size. The caller must provide the length from
        // CB_GETLBTEXTLEN plus 1 for the terminator.
        if (msg == CB_GETLBTEXT && lp) std::memcpy(reinterpret_cast<LPSTR>(lp), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETITEMDATA:
    case CB_SETITEMDATA: {
        int k = static_cast<int>(static_cast<INT_PTR>(wp));
        if (k < 0 || k >= static_cast<int>(s->items.size())) return CB_ERR;
        if (msg == CB_GETITEMDATA) return s->items[static_cast<size_t>(k)].data;
        s->items[static_cast<size_t>(k)].data = lp;
        return TRUE;
    }
    case CB_FINDSTRINGEXACT:
        return lp && !s->items.empty() ? findExact(*s, static_cast<int>(static_cast<INT_PTR>(wp)), reinterpret_cast<LPCSTR>(lp)) : CB_ERR;
    case CB_SELECTSTRING: {
        // Matches by prefix, starting behind wParam. If nothing matches, the selection is left
        // alone.
        int k = lp && !s->items.empty() ? findPrefix(*s, static_cast<int>(static_cast<INT_PTR>(wp)), reinterpret_cast<LPCSTR>(lp)) : CB_ERR;
        if (k != CB_ERR) select(h, *s, k);
        return k;
    }
    case CB_SHOWDROPDOWN: showList(h, *s, wp != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case WM_KEYDOWN:
        switch (wp) {
        case VK_DOWN:
        // With no selection this is -1 + 1, so the first Down picks item 0.
        case VK_RIGHT: choose(h, *s, s->cur + 1); break;
        case VK_UP:
        // No selection is a case of its own: -2 would be ignored by choose, whereas 0 picks the
        // first item. From item 0 the result is -1 and nothing moves.
        case VK_LEFT: choose(h, *s, s->cur < 0 ? 0 : s->cur - 1); break;
        case VK_HOME: choose(h, *s, 0); break;
        case VK_END: choose(h, *s, static_cast<int>(s->items.size()) - 1); break;
        case VK_F4: showList(h, *s, !s->dropped); break;
        case VK_RETURN:
            if (s->dropped) {
                // The parent hears CBN_SELENDOK first and CBN_CLOSEUP from showList after it.
                notifyParent(h, CBN_SELENDOK);
                showList(h, *s, false);
            }
            break;
        // Only closes. Arrow keys choose at once even in the open list, and that choice is not
        // taken back.
        case VK_ESCAPE: showList(h, *s, false); break;
        default: break;
        }
        return 0;
    case WM_CHAR: {
        char text[2] = {static_cast<char>(wp), 0};
        // Enter, Escape and Tab also arrive as characters; those below 0x20 are no search text.
        if (static_cast<unsigned char>(text[0]) < 0x20 || s->items.empty()) return 0;
        // Starting behind the current item makes a repeated letter go round: in "Apple",
        // "Avocado", "Beet" with Apple selected, "a" gives Avocado, then Apple again.
        int k = findPrefix(*s, s->cur, text);
        if (k != CB_ERR) choose(h, *s, k);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // A press on a row does nothing yet, as the release chooses. One can therefore press on
        // the box, drag to a row and let go, while a release on the box leaves the list open.
        if (!s->dropped) {
            SetFocus(h);
            showList(h, *s, true);
        } else if (rowAt(h, *s, lp) < 0) {
            showList(h, *s, false);  // on the box itself or outside: closed unchanged
        }
        return 0;
    case WM_MOUSEMOVE: {
        int k = rowAt(h, *s, lp);
        // Redraws only when the row changes. Off the list the last row keeps its mark.
        if (s->dropped && k >= 0 && k != s->hot) {
            s->hot = k;
            InvalidateRect(s->list, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        int k = rowAt(h, *s, lp);  // the button let go on a row chooses it
        if (s->dropped && k >= 0) {
            // A new choice is reported as CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP, in that order.
            // Letting go on the row already selected leaves out the first.
            choose(h, *s, k);
            notifyParent(h, CBN_SELENDOK);
            showList(h, *s, false);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture. Losing it to another one closes the list,
        // which could no longer see clicks elsewhere. During showList's own release dropped is
        // already false, so nothing is done twice.
        if (s->dropped && reinterpret_cast<HWND>(lp) != h) showList(h, *s, false);
        return 0;
    case WM_DESTROY:
        // The pop-up goes with the box, without the CBN_CLOSEUP that showList would send. The
        // state is cleared first so that the capture change finds the list closed.
        if (s->list) {
            HWND list = s->list;
            s->list = nullptr;
            s->dropped = false;
            if (GetCapture() == h) ReleaseCapture();
            DestroyWindow(list);
        }
        return DefWindowProcA(h, msg, wp, lp);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        // An open list is closed before the focus change is reported, so CBN_CLOSEUP comes ahead
        // of CBN_KILLFOCUS.
        if (!s->focused) showList(h, *s, false);
        notifyParent(h, s->focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_NCDESTROY: states.erase(h); return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace win32::controls
