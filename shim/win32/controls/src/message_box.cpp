// Message boxes: a modal dialog made from the text, sized to it, with the buttons
// of the type; an id that is none of its buttons (IDCANCEL from Escape in a box
// without Cancel) does nothing.
#include <algorithm>
#include <vector>

#include "controls_internal.h"
#include "dialog_format.h"
#include "dialog_internal.h"

namespace {

// The ids of the buttons on offer, filled by MessageBoxA on its own stack and handed to boxProc
// through the dialog's lParam. The modal call returns only when the dialog has ended, so the
// pointer stays valid while boxProc uses it.
struct Box {
    std::vector<int> buttons;
};

INT_PTR CALLBACK boxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(h, GWLP_USERDATA, lp);
        return TRUE;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        auto* box = reinterpret_cast<Box*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        int id = LOWORD(wp);
        // The pointer is null until WM_INITDIALOG has stored it. EndDialog makes id the result of
        // DialogBoxIndirectParamA, so this check keeps MessageBoxA from returning an answer the
        // box did not offer.
        if (box && std::find(box->buttons.begin(), box->buttons.end(), id) != box->buttons.end()) EndDialog(h, id);
        return TRUE;
    }
    return FALSE;
}

const char* labelOf(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
    }
}

}  // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    using win32::dialogformat::Item;
    Box box;
    switch (uType & MB_TYPEMASK) {
    case MB_OKCANCEL: box.buttons = {IDOK, IDCANCEL}; break;
    case MB_YESNOCANCEL: box.buttons = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: box.buttons = {IDYES, IDNO}; break;
    // A type not named above gets a single OK button.
    default: box.buttons = {IDOK}; break;
    }
    std::string text = lpText ? lpText : "";
    win32::dialogformat::Template t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.caption = lpCaption ? lpCaption : "Error";
    t.font = "MS Sans Serif";
    t.pointSize = 8;
    // Size the box from the text in the box's own font (dialog units: 4 per average width, 8 per line).
    HFONT font = win32::createDialogFont(t.font.c_str(), t.pointSize);
    int bx = 0, by = 0;
    win32::fontBaseUnits(font, bx, by);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    int widest = 0, lines = 0;
    size_t p = 0;
    while (true) {
        // A newline at the end counts as one more, empty line, so "a\n" makes two. Empty text
        // still makes one line.
        size_t e = text.find('\n', p);
        widest = std::max(widest, win32::controls::textWidth(dc, text.substr(p, e == std::string::npos ? e : e - p)));
        ++lines;
        if (e == std::string::npos) break;
        p = e + 1;
    }
    // The old font goes back first, because a GDI object must not be deleted while a device
    // context holds it.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    bool icon = (uType & MB_ICONMASK) != 0;
    int textX = icon ? 40 : 10;
    // Pixels become dialog units: 120 pixels at a base width of 6 give 120 * 4 / 6 = 80, and 4 to
    // spare make 84. Short text is widened to 60, and the inner max prevents a division by zero.
    int textCx = std::max(win32::controls::mulDiv(widest, 4, std::max(bx, 1)) + 4, 60);
    int textCy = lines * 8;
    // A button takes 50 units and a gap of 6, less the gap after the last: three need 3 * 56 - 6 =
    // 162, so their box is at least 182 wide.
    int buttonsCx = static_cast<int>(box.buttons.size()) * 56 - 6;
    t.cx = static_cast<std::int16_t>(std::max(textX + textCx + 10, buttonsCx + 20));
    int bodyCy = std::max(textCy, icon ? 20 : 0);
    // One line without an icon gives 10 + 8 + 10 + 14 + 8 = 50, which puts the buttons at y = 28.
    t.cy = static_cast<std::int16_t>(10 + bodyCy + 10 + 14 + 8);
    if (icon) {
        Item i;
        i.id = 20;
        i.className = WC_STATICA;
        i.style = WS_VISIBLE | SS_ICON;
        i.x = 10;
        i.y = 10;
        i.cx = 20;
        i.cy = 20;
        t.items.push_back(i);
    }
    Item label;
    label.id = 0xFFFF;
    label.className = WC_STATICA;
    label.text = text;
    label.style = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;  // the message shows as written
    label.x = static_cast<std::int16_t>(textX);
    label.y = 10;
    label.cx = static_cast<std::int16_t>(textCx);
    label.cy = static_cast<std::int16_t>(textCy);
    t.items.push_back(label);
    // A box with one button keeps it as the default even when the second is asked for.
    size_t def = (uType & MB_DEFBUTTON2) && box.buttons.size() > 1 ? 1 : 0;
    int x = (t.cx - buttonsCx) / 2;
    for (size_t k = 0; k < box.buttons.size(); ++k) {
        Item b;
        b.id = static_cast<std::uint16_t>(box.buttons[k]);
        b.className = WC_BUTTONA;
        b.text = labelOf(box.buttons[k]);
        b.style = WS_VISIBLE | WS_TABSTOP | (k == 0 ? WS_GROUP : 0) | (k == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        b.x = static_cast<std::int16_t>(x + static_cast<int>(k) * 56);
        b.y = static_cast<std::int16_t>(t.cy - 8 - 14);
        b.cx = 50;
        b.cy = 14;
        t.items.push_back(b);
    }
    if (uType & MB_TOPMOST) t.exStyle |= WS_EX_TOPMOST;
    return static_cast<int>(DialogBoxIndirectParamA(nullptr, &t, hWnd, boxProc, reinterpret_cast<LPARAM>(&box)));
}
