// The texts of statics, buttons, check boxes and group boxes: a mnemonic prefix
// shows as its letter underlined, never as "&", unless the static asks for none.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "gdi/surface.h"
#include "user/paint.h"

namespace {

using Ink = std::set<std::pair<int, int>>;

// Runs the thread's queue until it is empty. WM_PAINT comes only after other messages, so when the
// loop ends the invalid areas have been painted and a capture shows the current text.
void paintPending()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The black pixels (the text colour) of a control, in its own coordinates.
Ink inkOf(HWND dlg, HWND ctl)
{
    paintPending();
    // The capture covers the whole dialog, so the control's rectangle is moved from screen to
    // dialog coordinates and cut to the picture's size. If there is no capture the set is empty.
    auto cap = win32::captureWindow(dlg);
    Ink ink;
    if (!cap) return ink;
    RECT r, w;
    GetWindowRect(ctl, &r);
    GetWindowRect(dlg, &w);
    OffsetRect(&r, -w.left, -w.top);
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, cap->height); ++y)
        for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, cap->width); ++x)
            if ((cap->row(y)[x] & 0xFFFFFF) == 0) ink.insert({x - r.left, y - r.top});
    return ink;
}

// Invalidating after the new text makes sure that the pixels read are those of this text.
Ink inkWith(HWND dlg, HWND ctl, const char* text)
{
    SetWindowTextA(ctl, text);
    InvalidateRect(ctl, nullptr, TRUE);
    return inkOf(dlg, ctl);
}

// The width is measured in the control's own font, so it can be compared with what the control
// drew.
int extent(HWND ctl, const char* text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(ctl, WM_GETFONT, 0, 0)));
    SIZE s{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::char_traits<char>::length(text)), &s);
    SelectObject(dc, old);
    DeleteDC(dc);
    return s.cx;
}

// Each control is painted with and without the prefix, and the added pixels are examined. They
// have to form one unbroken row as wide as the "N", and none of the plain text's pixels may go
// missing, which also shows that the prefix takes no room and does not shift the letters.
TEST(ControlText, MnemonicsAreUnderlinedLettersInEveryTextControl)
{
    HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(350), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    struct Case {
        const char* what;
        const char* className;
        DWORD style;
    } cases[] = {
        {"static", WC_STATICA, SS_LEFT},          {"centred static", WC_STATICA, SS_CENTER},
        {"push button", WC_BUTTONA, BS_PUSHBUTTON}, {"check box", WC_BUTTONA, BS_AUTOCHECKBOX},
        {"radio button", WC_BUTTONA, BS_AUTORADIOBUTTON}, {"group box", WC_BUTTONA, BS_GROUPBOX},
    };
    for (const Case& c : cases) {
        HWND ctl = CreateWindowExA(0, c.className, "", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 150, 24, dlg, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(ctl, nullptr) << c.what;
        // A control made by hand gets the dialog's font, so drawing and measuring use the same
        // one.
        SendMessageA(ctl, WM_SETFONT, SendMessageA(dlg, WM_GETFONT, 0, 0), FALSE);
        Ink plain = inkWith(dlg, ctl, "Name:");
        Ink marked = inkWith(dlg, ctl, "&Name:");
        ASSERT_FALSE(plain.empty()) << c.what;
        // The same letters, and one row more under the "N": nothing of an "&".
        Ink extra;
        for (const auto& p : marked)
            if (!plain.count(p)) extra.insert(p);
        for (const auto& p : plain) EXPECT_TRUE(marked.count(p)) << c.what << " " << p.first << "," << p.second;
        ASSERT_FALSE(extra.empty()) << c.what << ": no underline";
        // left starts beyond the control's width of 150 and right before its first column, so the
        // first pixel replaces both.
        int row = extra.begin()->second, left = 1000, right = -1;
        for (const auto& [x, y] : extra) {
            EXPECT_EQ(y, row) << c.what;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        // The pixels share one row, so their number equals the span only without gaps: columns 0
        // to 7 need 8 pixels, and a hole at 4 would leave 7.
        EXPECT_EQ(static_cast<int>(extra.size()), right - left + 1) << c.what;
        EXPECT_EQ(right - left + 1, extent(ctl, "N")) << c.what;
        // The next control takes the same place, so this one has to go first.
        DestroyWindow(ctl);
    }
    DestroyWindow(dlg);
}

// Checks SS_NOPREFIX in two ways: against a prefixed static whose "&&" stands for one "&", and by
// the shape of what a leading "&" adds.
TEST(ControlText, AStaticWithoutPrefixesShowsTheAmpersand)
{
    HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(350), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    auto make = [&](DWORD style) {
        HWND c = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, 24, dlg, nullptr,
                                 nullptr, nullptr);
        SendMessageA(c, WM_SETFONT, SendMessageA(dlg, WM_GETFONT, 0, 0), FALSE);
        return c;
    };
    HWND raw = make(SS_LEFT | SS_NOPREFIX);
    HWND cooked = make(SS_LEFT);
    Ink both = inkWith(dlg, raw, "Tom & Jerry");
    // As written: the same pixels as the doubled prefix (one "&", no underline) in a
    // prefixed static.
    EXPECT_EQ(both, inkWith(dlg, cooked, "Tom && Jerry"));
    Ink plain = inkWith(dlg, raw, "Name:");
    Ink marked = inkWith(dlg, raw, "&Name:");
    // Only the rows count here: an underline would add a single one, while a drawn "&" and the
    // letters it pushes to the right add pixels over the height of the text.
    std::set<int> rows;
    for (const auto& p : marked)
        if (!plain.count(p)) rows.insert(p.second);
    EXPECT_GT(rows.size(), 3u);  // a glyph, not an underline
    // The two statics are children of the dialog and are destroyed with it.
    DestroyWindow(dlg);
}

}  // namespace
