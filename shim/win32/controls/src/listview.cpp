// The list view in report form without a header: rows of column texts with their
// data and state, scrolled by whole rows. With LVS_OWNERDRAWFIXED the parent
// draws every visible row (WM_DRAWITEM, after one WM_MEASUREITEM for the height).
#include <algorithm>
#include <string>
#include <vector>

#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// Keeps a ListState for each window in states and answers list view messages from it. listViewProc
// looks the state up, then edits the rows or hands over to a helper. A state change on a stored
// row goes through setState, which repaints that row and notifies; clicks and keys reach it by way
// of selectOnly. Painting, hit testing and scrolling all rest on rowHeight, whose cached value
// stays until a WM_SETFONT clears it.
struct Row {
    // Indexed by column. It may be shorter than the column list, since setText grows it only as
    // far as the column written.
    std::vector<std::string> texts;
    LPARAM param = 0;
    UINT state = 0;
};

struct ListState {
    std::vector<int> columns;  // widths
    std::vector<Row> rows;
    // Index of the first row drawn. rowRect measures from it, so rows above it get negative y
    // values.
    int top = 0;
    int height = 0;  // of a row, 0 until known
};
StateMap<ListState> states;

bool ownerDrawn(HWND h)
{
    return (GetWindowLongA(h, GWL_STYLE) & LVS_OWNERDRAWFIXED) != 0;
}

// The default is stored before the parent is asked, so a message the parent sends back while
// handling WM_MEASUREITEM finds a height instead of asking again. With a font height of 13 the
// default is 15; an owner that leaves itemHeight alone or sets it to 0 keeps that.
int rowHeight(HWND h, ListState& s)
{
    if (s.height > 0) return s.height;
    int bx = 0, by = 0;
    fontBaseUnits(fontOf(h), bx, by);
    s.height = by + 2;
    if (ownerDrawn(h)) {
        MEASUREITEMSTRUCT m{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID(h)), 0, 0, static_cast<UINT>(s.height), 0};
        if (HWND parent = GetParent(h)) SendMessageA(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
        if (m.itemHeight > 0) s.height = static_cast<int>(m.itemHeight);
    }
    return s.height;
}

// Counts whole rows only: a client height of 100 with rows of 15 gives 6. The floor of 1 keeps
// ensureVisible working in a window lower than one row.
int perPage(HWND h, ListState& s)
{
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, static_cast<int>(r.bottom) / rowHeight(h, s));
}

// With top 3 and a row height of 15, item 5 spans y 30 to 45. The item is not range checked, and
// the result may lie outside the client area.
RECT rowRect(HWND h, ListState& s, int item)
{
    RECT r;
    GetClientRect(h, &r);
    int y = (item - s.top) * rowHeight(h, s);
    return RECT{0, y, r.right, y + rowHeight(h, s)};
}

// Changes only the bits in mask: state 3 with state 0 and mask 2 becomes 1. The item must be a
// valid index. When nothing changes it returns early, so neither a repaint nor LVN_ITEMCHANGED
// follows.
void setState(HWND h, ListState& s, int item, UINT state, UINT mask)
{
    Row& row = s.rows[static_cast<size_t>(item)];
    UINT old = row.state;
    row.state = (row.state & ~mask) | (state & mask);
    if (row.state == old) return;
    RECT r = rowRect(h, s, item);
    InvalidateRect(h, &r, TRUE);
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.uNewState = row.state;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = row.param;
    notifyCode(h, LVN_ITEMCHANGED, &nm.hdr);
}

// Clears the other rows before setting the chosen one, so the parent hears of the deselection
// first. Rows already in the wanted state send nothing, because setState drops them.
void selectOnly(HWND h, ListState& s, int item)
{
    for (int k = 0; k < static_cast<int>(s.rows.size()); ++k)
        if (k != item) setState(h, s, k, 0, LVIS_SELECTED | LVIS_FOCUSED);
    setState(h, s, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Moves top by the least that shows the item whole. With 6 rows a page and top 0, item 8 gives top
// 3, so rows 3 to 8 show; an item above top becomes the top row itself.
void ensureVisible(HWND h, ListState& s, int item)
{
    int page = perPage(h, s);
    int top = s.top;
    if (item < top) top = item;
    if (item >= top + page) top = item - page + 1;
    if (top != s.top) {
        s.top = std::max(0, top);
        InvalidateRect(h, nullptr, TRUE);
    }
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    auto s = states.get(h);
    RECT client;
    GetClientRect(h, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(dc, fontOf(h));
    SetBkMode(dc, TRANSPARENT);
    bool focused = GetFocus() == h;
    // Without focus the selection is drawn only under LVS_SHOWSELALWAYS. This holds for the rows
    // drawn here; an owner gets ODS_SELECTED either way and decides for itself.
    bool showSel = focused || (GetWindowLongA(h, GWL_STYLE) & LVS_SHOWSELALWAYS);
    for (int k = s->top; k < static_cast<int>(s->rows.size()); ++k) {
        RECT r = rowRect(h, *s, k);
        // Stops at the first row that starts below the client area, so a row cut by the bottom
        // edge is still drawn.
        if (r.top >= client.bottom) break;
        const Row& row = s->rows[static_cast<size_t>(k)];
        if (ownerDrawn(h)) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_LISTVIEW;
            di.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
            di.itemID = static_cast<UINT>(k);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = ((row.state & LVIS_SELECTED) ? ODS_SELECTED : 0)
                | ((row.state & LVIS_FOCUSED) && focused ? ODS_FOCUS : 0);
            di.hwndItem = h;
            di.hDC = dc;
            di.rcItem = r;
            di.itemData = static_cast<ULONG_PTR>(row.param);
            if (HWND parent = GetParent(h)) SendMessageA(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
            continue;
        }
        bool selected = (row.state & LVIS_SELECTED) && showSel;
        if (selected) FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetTextColor(dc, selected ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
        int x = 2;
        // The floor of 1 lets the first text show even before a column has been inserted. Texts
        // beyond the last column are kept in the row but not drawn.
        for (size_t c = 0; c < row.texts.size() && c < std::max<size_t>(s->columns.size(), 1); ++c) {
            const std::string& t = row.texts[c];
            TextOutA(dc, x, r.top + 1, t.data(), static_cast<int>(t.size()));
            x += c < s->columns.size() ? s->columns[c] : client.right;
        }
    }
    // The DC must get its own font back before EndPaint, as the list's font is not the DC's to
    // keep.
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

// Writing column 2 of a row with one text grows it to three, leaving column 1 empty. A null text
// is stored as empty, and a negative column is ignored.
void setText(Row& row, int sub, const char* text)
{
    if (sub < 0) return;
    if (row.texts.size() <= static_cast<size_t>(sub)) row.texts.resize(static_cast<size_t>(sub) + 1);
    row.texts[static_cast<size_t>(sub)] = text ? text : "";
}

// Returns the characters copied, without the terminator: "Hello" into a buffer of 4 gives "Hel"
// and 3. A column the row lacks reads as empty text.
int copyText(const Row& row, LVITEMA* item)
{
    if (!item->pszText || item->cchTextMax <= 0) return 0;
    std::string t = item->iSubItem >= 0 && static_cast<size_t>(item->iSubItem) < row.texts.size()
        ? row.texts[static_cast<size_t>(item->iSubItem)] : "";
    size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax - 1));
    t.copy(item->pszText, n);
    item->pszText[n] = 0;
    return static_cast<int>(n);
}

}  // namespace

LRESULT CALLBACK listViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    // Must come before commonMessage, which may answer the message and return at once.
    if (msg == WM_SETFONT) states.get(h)->height = 0;  // measured again with the new font
    if (commonMessage(h, msg, wp, lp, result)) return result;
    auto s = states.get(h);
    int count = static_cast<int>(s->rows.size());
    // Going through INT_PTR keeps the sign, so a wParam of -1 arrives as -1, which
    // LVM_SETITEMSTATE and LVM_GETNEXTITEM rely on.
    int index = static_cast<int>(static_cast<INT_PTR>(wp));
    bool valid = index >= 0 && index < count;
    switch (msg) {
    case WM_PAINT: paint(h); return 0;
    // Claims the erase as done because paint fills the whole client area itself, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case LVM_INSERTCOLUMNA: {
        auto* col = reinterpret_cast<const LVCOLUMNA*>(lp);
        int at = std::clamp(index, 0, static_cast<int>(s->columns.size()));
        // A column without LVCF_WIDTH gets a width of 50. Row texts are not moved: text k is drawn
        // in whichever column now stands at k.
        s->columns.insert(s->columns.begin() + at, col && (col->mask & LVCF_WIDTH) ? col->cx : 50);
        return at;
    }
    case LVM_SETCOLUMNWIDTH:
        if (index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
        s->columns[static_cast<size_t>(index)] = static_cast<int>(lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_INSERTITEMA: {
        auto* item = reinterpret_cast<const LVITEMA*>(lp);
        if (!item || item->iSubItem != 0) return -1;
        // A position past the end appends; a negative one inserts at the front.
        int at = std::clamp(item->iItem, 0, count);
        Row row;
        if (item->mask & LVIF_TEXT) setText(row, 0, item->pszText);
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        // The state is set directly rather than through setState, so inserting a row sends no
        // LVN_ITEMCHANGED.
        if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
        s->rows.insert(s->rows.begin() + at, row);
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case LVM_SETITEMTEXTA: {
        auto* item = reinterpret_cast<const LVITEMA*>(lp);
        if (!valid || !item) return FALSE;
        setText(s->rows[static_cast<size_t>(index)], item->iSubItem, item->pszText);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lp);
        return valid && item ? copyText(s->rows[static_cast<size_t>(index)], item) : 0;
    }
    case LVM_SETITEMA:
    case LVM_GETITEMA: {
        auto* item = reinterpret_cast<LVITEMA*>(lp);
        // These two messages name the row in the structure's iItem, unlike the text and state
        // messages, which take it from wParam.
        if (!item || item->iItem < 0 || item->iItem >= count) return FALSE;
        Row& row = s->rows[static_cast<size_t>(item->iItem)];
        if (msg == LVM_GETITEMA) {
            if (item->mask & LVIF_TEXT) copyText(row, item);
            if (item->mask & LVIF_PARAM) item->lParam = row.param;
            if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
            return TRUE;
        }
        if (item->mask & LVIF_TEXT) setText(row, item->iSubItem, item->pszText);
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        // Comes after the text and param, so the parent's LVN_ITEMCHANGED handler is given the new
        // lParam.
        if (item->mask & LVIF_STATE) setState(h, *s, item->iItem, item->state, item->stateMask);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMA*>(lp);
        if (!item) return FALSE;
        // An index of -1 applies the change to every row, with one notification for each row that
        // really changes.
        if (index == -1) {
            for (int k = 0; k < count; ++k) setState(h, *s, k, item->state, item->stateMask);
            return TRUE;
        }
        if (!valid) return FALSE;
        setState(h, *s, index, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_DELETEITEM:
        if (!valid) return FALSE;
        s->rows.erase(s->rows.begin() + index);
        // Keeps top on an existing row: with 10 rows and top 9, a deletion leaves 9 rows and top
        // 8. An empty list gives 0.
        s->top = std::min(s->top, std::max(0, static_cast<int>(s->rows.size()) - 1));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_DELETEALLITEMS:
        s->rows.clear();
        s->top = 0;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETITEMCOUNT: return count;
    case LVM_GETNEXTITEM:
        // The search starts after index, so -1 begins at row 0. Of the flags only LVNI_SELECTED is
        // looked at; without it the next row is returned whatever its state.
        for (int k = index + 1; k < count; ++k)
            if (!(LOWORD(lp) & LVNI_SELECTED) || (s->rows[static_cast<size_t>(k)].state & LVIS_SELECTED)) return k;
        return -1;
    case LVM_ENSUREVISIBLE:
        if (!valid) return FALSE;
        ensureVisible(h, *s, index);
        return TRUE;
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE: return perPage(h, *s);
    case LVM_GETITEMRECT:
        if (!valid || !lp) return FALSE;
        *reinterpret_cast<RECT*>(lp) = rowRect(h, *s, index);
        return TRUE;
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        // With top 3 and rows of 15, a click at y 40 hits row 5. A click below the last row leaves
        // the selection alone but still sends NM_CLICK.
        int item = s->top + GET_Y_LPARAM(lp) / rowHeight(h, *s);
        if (item >= 0 && item < count) selectOnly(h, *s, item);
        notifyCode(h, NM_CLICK);
        return 0;
    }
    case WM_KEYDOWN: {
        int cur = -1;
        for (int k = 0; k < count; ++k)
            if (s->rows[static_cast<size_t>(k)].state & LVIS_FOCUSED) cur = k;
        // Here -2 stands for a key the list does not handle. With no focused row cur is -1, so
        // Down lands on row 0.
        int next = wp == VK_DOWN ? cur + 1 : wp == VK_UP ? cur - 1 : wp == VK_HOME ? 0 : wp == VK_END ? count - 1 : -2;
        if (next == -2 || count == 0) return 0;
        // At either end the arrow keys stay on the last or first row instead of wrapping.
        next = std::clamp(next, 0, count - 1);
        selectOnly(h, *s, next);
        ensureVisible(h, *s, next);
        return 0;
    }
    case WM_SETFOCUS:
    // The selection and focus marks depend on who has the focus, so the rows need drawing again.
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_NCDESTROY: states.erase(h); return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace win32::controls
