// Control classes, fonts and colours shared by every control.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/journal.h"
#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// Guards fonts. The mutex is not recursive, so code that holds it must not call fontOf or setFont.
std::mutex fontsLock;
// Holds handles only and deletes no font, so whoever sends WM_SETFONT must keep the font alive
// while the control uses it.
std::map<HWND, HFONT> fonts;

// The constructor of one static object registers the classes, so they can be created by name
// without a start-up call.
struct Classes {
    Classes()
    {
        auto add = [](const char* name, WNDPROC proc, UINT style) {
            WNDCLASSA c{};
            c.style = style;
            c.lpfnWndProc = proc;
            c.lpszClassName = name;
            c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            RegisterClassA(&c);
        };
        add(WC_STATICA, staticProc, 0);
        add(WC_BUTTONA, buttonProc, 0);
        add(WC_EDITA, editProc, 0);
        add(WC_COMBOBOXA, comboProc, 0);
        add(kComboListClass, comboListProc, 0);
        add(WC_SCROLLBARA, scrollBarProc, 0);
        add(WC_TABCONTROLA, tabProc, 0);
        add(WC_LISTVIEWA, listViewProc, 0);
        add(RICHEDIT_CLASSA, richEditProc, 0);
        add(ANIMATE_CLASSA, animateProc, 0);
        add(TOOLTIPS_CLASSA, toolTipProc, 0);
        // createDialog makes its windows from this class, so DefDlgProcA receives their messages
        // and hands them to the dialog's own procedure.
        add(WC_DIALOG, DefDlgProcA, 0);
    }
} classes;

}  // namespace

// Adds half the divisor before dividing, so positive divisors round to nearest, halves away from
// zero: 8 * 96 / 72 is (768 + 36) / 72 = 11, and -8 gives -11. The product is 64-bit; a zero
// divisor gives -1.
int mulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(q);
}

std::string windowText(HWND h)
{
    int n = GetWindowTextLengthA(h);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    // The count really copied replaces the first estimate; the resize then drops the terminator
    // and any surplus.
    n = GetWindowTextA(h, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

void notifyParent(HWND ctl, UINT code)
{
    HWND parent = GetParent(ctl);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ctl), code), reinterpret_cast<LPARAM>(ctl));
}

// A caller whose notification carries more data passes the NMHDR at its start, and the three
// common fields are filled in here. The local header suffices otherwise, since SendMessageA
// returns only after the parent has answered.
LRESULT notifyCode(HWND ctl, UINT code, NMHDR* hdr)
{
    NMHDR own{};
    if (!hdr) hdr = &own;
    hdr->hwndFrom = ctl;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(ctl));
    hdr->code = code;
    HWND parent = GetParent(ctl);
    return parent ? SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

HBRUSH controlColors(HWND ctl, HDC dc, UINT msg)
{
    bool edit = msg == WM_CTLCOLOREDIT;
    // Set before the parent is asked, so a parent that only returns a brush still gets the system
    // colours.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND parent = GetParent(ctl);
    if (parent) {
        auto b = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl)));
        if (b) return b;
    }
    // Set again, because a parent that returned no brush may still have changed the DC.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_BTNFACE));
    return GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_BTNFACE);
}

HFONT fontOf(HWND h)
{
    std::lock_guard lock(fontsLock);
    auto it = fonts.find(h);
    return it != fonts.end() && it->second ? it->second : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void setFont(HWND h, HFONT font)
{
    std::lock_guard lock(fontsLock);
    fonts[h] = font;
}

bool commonMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_SETFONT:
        setFont(h, reinterpret_cast<HFONT>(wp));
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        result = 0;
        return true;
    case WM_GETFONT: {
        std::lock_guard lock(fontsLock);
        auto it = fonts.find(h);
        // Reports 0 when no font was set, unlike fontOf, which falls back to the GUI font for
        // drawing.
        result = it != fonts.end() ? reinterpret_cast<LRESULT>(it->second) : 0;
        return true;
    }
    case WM_GETTEXT:
        result = GetWindowTextA(h, reinterpret_cast<LPSTR>(lp), static_cast<int>(wp));
        return true;
    case WM_NCDESTROY: {
        std::lock_guard lock(fontsLock);
        fonts.erase(h);
        result = 0;
        return false;  // the class forgets its own state too
    }
    default: return false;
    }
}

void drawEdge(HDC dc, RECT r, bool sunken)
{
    HBRUSH dark = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    HBRUSH light = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HBRUSH tl = sunken ? dark : light;
    HBRUSH br = sunken ? light : dark;
    RECT top{r.left, r.top, r.right, r.top + 1};
    RECT left{r.left, r.top, r.left + 1, r.bottom};
    // Right and bottom are exclusive, hence the -1. These two edges are filled last, so they own
    // the corners they share with the top and left.
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    RECT right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &top, tl);
    FillRect(dc, &left, tl);
    FillRect(dc, &bottom, br);
    FillRect(dc, &right, br);
}

}  // namespace win32::controls

BOOL MessageBeep(UINT uType)
{
    char detail[16];
    std::snprintf(detail, sizeof detail, "0x%X", uType);
    win32::journal("MessageBeep", detail);
    return TRUE;
}

BOOL Beep(DWORD dwFreq, DWORD dwDuration)
{
    win32::journal("Beep", std::to_string(dwFreq) + " " + std::to_string(dwDuration));
    return TRUE;
}

namespace win32::controls {

int textWidth(HDC dc, const std::string& s)
{
    SIZE size{};
    if (!s.empty()) GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &size);
    return size.cx;
}

// Works in two passes: the text is split into lines, each with its offset in the stripped text,
// then each line is measured, aligned and drawn. The offset lets the one underline position be
// found again after wrapping.
void drawLines(HDC dc, const std::string& raw, const RECT& r, UINT align, bool wrap, bool prefix)
{
    // The prefixes go first: the lines are measured as they show.
    PrefixedText shown = prefix ? stripPrefix(raw.data(), static_cast<int>(raw.size())) : PrefixedText{raw, -1};
    const std::string& text = shown.text;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int width = r.right - r.left;
    struct Line {
        size_t start;  // in text
        std::string s;
    };
    std::vector<Line> lines;
    size_t start = 0;
    // The test includes the end of the text, so "ab\n" gives a second, empty line and empty text
    // gives one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (!wrap) {
            lines.push_back({start, para});
        } else {
            std::string line;
            size_t lineStart = start;
            size_t p = 0;
            while (p < para.size()) {
                size_t q = para.find(' ', p);
                std::string word = para.substr(p, q == std::string::npos ? std::string::npos : q - p);
                std::string candidate = line.empty() ? word : line + " " + word;
                // A line breaks only when it already holds something, so a word wider than the
                // rectangle stays whole on its own line.
                if (!line.empty() && textWidth(dc, candidate) > width) {
                    lines.push_back({lineStart, line});
                    line = word;
                    lineStart = start + p;
                } else {
                    line = candidate;
                }
                if (q == std::string::npos) break;
                p = q + 1;
            }
            lines.push_back({lineStart, line});
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int y = r.top;
    for (const Line& line : lines) {
        int w = textWidth(dc, line.s);
        int x = (align & DT_CENTER) ? r.left + (width - w) / 2 : (align & DT_RIGHT) ? r.right - w : r.left;
        if (!line.s.empty()) TextOutA(dc, x, y, line.s.data(), static_cast<int>(line.s.size()));
        int u = shown.underline - static_cast<int>(line.start);
        if (shown.underline >= 0 && u >= 0 && u < static_cast<int>(line.s.size()))
            drawPrefixUnderline(dc, x, y, line.s, u);
        y += tm.tmHeight;
    }
}

}  // namespace win32::controls
