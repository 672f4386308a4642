// The button control: push and default push buttons, check boxes and radio
// buttons (automatic ones keep their own state and their group's), group boxes,
// push-like and multi-line forms.
#include <string>
#include <vector>

#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// Draws and runs the button kinds, told apart by the type bits of the window style. Mouse, Space
// and BM_CLICK all end in click, which updates automatic check and radio buttons through
// BM_SETCHECK and then sends the parent BN_CLICKED. The check, pushed and focus state is kept per
// window; handlers change it and invalidate, and paint turns it into pixels.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
};
StateMap<ButtonState> states;

// Read from the style on each call and not cached, so a type changed by BM_SETSTYLE counts from
// the next message on.
DWORD typeOf(HWND h)
{
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
}

// The class is compared as well because the same low style bits mean other things in other control
// classes. A longer class name is cut to fit the buffer and then does not match.
bool isRadio(HWND h)
{
    char cls[16] = {};
    GetClassNameA(h, cls, sizeof cls);
    DWORD t = typeOf(h);
    return std::string(cls) == WC_BUTTONA && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON);
}

// The other radio buttons of h's group lose their check.
void uncheckGroup(HWND h)
{
    HWND parent = GetParent(h);
    if (!parent) return;
    // Listing the siblings first allows walking back by index and keeps the messages sent below
    // from disturbing the walk.
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != h) ++at;
    // Goes back to the nearest window with WS_GROUP, h itself included, or to the first sibling if
    // there is none.
    size_t first = at;
    while (first > 0 && !(GetWindowLongA(siblings[first], GWL_STYLE) & WS_GROUP)) --first;
    // The group runs up to the next WS_GROUP. For siblings A (group), B, C (group), D and h = B,
    // the range is A and B; C ends it.
    for (size_t k = first; k < siblings.size(); ++k) {
        if (k > first && (GetWindowLongA(siblings[k], GWL_STYLE) & WS_GROUP)) break;
        // buttonProc answers BM_SETCHECK without notifying or touching the group, so the cleared
        // buttons report no click and nothing recurses.
        if (siblings[k] != h && isRadio(siblings[k])) SendMessageA(siblings[k], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Types that are not automatic keep their check as it is; setting it is left to the parent's
// BN_CLICKED handler. An automatic check box goes from checked to unchecked, and from any other
// state to checked.
void click(HWND h)
{
    auto s = states.get(h);
    switch (typeOf(h)) {
    case BS_AUTOCHECKBOX: SendMessageA(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        uncheckGroup(h);
        break;
    default: break;
    }
    // Sent after the check has changed, so the parent reads the new state. It is the last step
    // because the handler may destroy the button.
    notifyParent(h, BN_CLICKED);
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    auto s = states.get(h);
    DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    DWORD type = style & BS_TYPEMASK;
    bool pushLike = (style & BS_PUSHLIKE) != 0;
    // These types draw a mark beside their text unless BS_PUSHLIKE gives them the look of a push
    // button.
    bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    RECT r;
    GetClientRect(h, &r);
    // A group box asks as a static does and fills nothing but its title's ground:
    // its parent's background and the controls it frames show through it.
    const bool group = type == BS_GROUPBOX;
    HBRUSH b = controlColors(h, dc, (box && !pushLike) || group ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN);
    if (!group) FillRect(dc, &r, b);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(h));
    SetBkMode(dc, TRANSPARENT);
    std::string text = windowText(h);
    bool multi = (style & BS_MULTILINE) != 0;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    if (type == BS_GROUPBOX) {
        // The frame starts half a text line down so that its top edge runs through the middle of
        // the title: with a height of 16, at 8.
        RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
        drawEdge(dc, frame, true);
        PrefixedText shown = stripPrefix(text.data(), static_cast<int>(text.size()));
        // Filled after the edge is drawn, which opens the gap for the title. A title 40 pixels
        // wide gets the ground from 8 to 52 and its text at 10.
        RECT label{r.left + 8, r.top, r.left + 8 + textWidth(dc, shown.text) + 4, r.top + tm.tmHeight};
        FillRect(dc, &label, b);
        TextOutA(dc, label.left + 2, r.top, shown.text.data(), static_cast<int>(shown.text.size()));
        drawPrefixUnderline(dc, label.left + 2, r.top, shown.text, shown.underline);
    } else if (box && !pushLike) {
        const int size = 13;
        // Centred vertically: in a client height of 20 the mark spans 3 to 16, and the dot, inset
        // by 3, spans 6 to 13.
        RECT mark{r.left, r.top + (r.bottom - r.top - size) / 2, r.left + size, 0};
        mark.bottom = mark.top + size;
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        RECT dot{mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3};
        if (radio) {
            HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
            HGDIOBJ oldPen = SelectObject(dc, grey);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
            Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
            if (s->check == BST_CHECKED) {
                SelectObject(dc, GetStockObject(BLACK_PEN));
                SelectObject(dc, GetStockObject(BLACK_BRUSH));
                Ellipse(dc, dot.left, dot.top, dot.right, dot.bottom);
            }
            // The created pen must be out of the DC before it is deleted; the stock pens and
            // brushes are not ours to delete.
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(grey);
        } else {
            FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            drawEdge(dc, mark, true);
            if (s->check == BST_CHECKED) FillRect(dc, &dot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        RECT label{mark.right + 4, r.top, r.right, r.bottom};
        int lines = multi ? 2 : 1;
        // Multi-line text is centred as a block of two lines: height 40 with 16-pixel lines starts
        // at 4, where a single line starts at 12.
        label.top = r.top + (r.bottom - r.top - tm.tmHeight * lines) / 2;
        if (!multi) label.top = r.top + (r.bottom - r.top - tm.tmHeight) / 2;
        drawLines(dc, text, label, DT_LEFT, multi);
    } else {
        // A push-like check or radio button stays sunk while it is checked, not just while it is
        // held.
        bool down = s->pushed || (pushLike && s->check == BST_CHECKED);
        drawEdge(dc, r, down);
        if (type == BS_DEFPUSHBUTTON) FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT label{r.left + 2, r.top + (r.bottom - r.top - tm.tmHeight) / 2, r.right - 2, r.bottom};
        // The text moves with the face, one pixel right and down.
        if (down) OffsetRect(&label, 1, 1);
        drawLines(dc, text, label, DT_CENTER, multi);
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (commonMessage(h, msg, wp, lp, result)) return result;
    switch (msg) {
    case WM_CREATE:
        // A group box lies over the controls it frames without hiding them.
        if (typeOf(h) == BS_GROUPBOX)
            SetWindowLongA(h, GWL_EXSTYLE, GetWindowLongA(h, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return 0;
    case WM_NCHITTEST:
        // Passes the mouse on to the windows beneath, so the framed controls get their clicks.
        if (typeOf(h) == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT: paint(h); return 0;
    // Claims the erase as done: paint fills the ground itself, and a group box must leave its
    // parent's background alone.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT:
        SetWindowTextA(h, reinterpret_cast<LPCSTR>(lp));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_GETDLGCODE:
        // Tells the dialog manager which buttons can be the default, which form a radio group, and
        // that a group box is no stop for the keyboard.
        switch (typeOf(h)) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case BM_GETCHECK: return states.get(h)->check;
    case BM_SETCHECK: {
        auto s = states.get(h);
        // Two bits hold the check; higher bits of wParam are dropped, so 5 counts as 1.
        UINT check = static_cast<UINT>(wp) & 3;
        if (s->check != check) {
            s->check = check;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    case BM_GETSTATE: {
        auto s = states.get(h);
        return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        // Changes the look only: no capture is taken and no click follows.
        states.get(h)->pushed = wp != 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLongA(h, GWL_STYLE);
        // Replaces the low word, where the button styles are, and keeps the window styles above
        // it: 0x50010000 with type 1 gives 0x50010001, WS_TABSTOP intact.
        SetWindowLongA(h, GWL_STYLE, (style & ~0xFFFF) | static_cast<LONG>(wp & 0xFFFF));
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK: click(h); return 0;
    case WM_LBUTTONDOWN:
        SetFocus(h);
        // With the capture, the release arrives here even when the pointer has left the button.
        SetCapture(h);
        states.get(h)->pushed = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP: {
        auto s = states.get(h);
        // Remembered before it is cleared: a release without an earlier press must not click.
        bool was = s->pushed;
        s->pushed = false;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        RECT r;
        GetClientRect(h, &r);
        // The coordinates are signed, since a captured release left of or above the button is
        // negative. Letting go outside cancels the click.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (was && PtInRect(&r, p)) click(h);
        return 0;
    }
    case WM_CHAR:
        if (wp == ' ') click(h);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        states.get(h)->focused = msg == WM_SETFOCUS;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_NCDESTROY: states.erase(h); return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace win32::controls
