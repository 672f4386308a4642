// Dialogs from compiled templates: creation, dialog units, the default dialog
// procedure and the modal loop.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "base/last_error.h"
#include "controls_internal.h"
#include "dialog_format.h"
#include "dialog_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// Null until setActiveXItemMaker is called; until then a template with an ActiveX item cannot be
// created.
std::atomic<ActiveXItemMaker> activeXItemMaker{nullptr};
std::atomic<ActiveXDialogGone> activeXDialogGone{nullptr};

// Guards the map only, not the Dialog objects in it. It is released before messages are sent or
// callbacks run, because those can come back through dialogOf and the mutex is not recursive.
std::mutex dialogsLock;
std::map<HWND, std::shared_ptr<Dialog>> dialogs;

bool isColorMessage(UINT msg)
{
    return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
}

HWND firstTabItem(HWND hDlg)
{
    return GetNextDlgTabItem(hDlg, nullptr, FALSE);
}

// Climbs from a child control to the window that can own a dialog. It stops at the first window
// without WS_CHILD or without a parent; null stays null.
HWND topLevelOf(HWND h)
{
    while (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) && GetParent(h)) h = GetParent(h);
    return h;
}

}  // namespace

// The returned shared pointer keeps the state alive even if the window is destroyed while the
// caller still works with it.
std::shared_ptr<Dialog> dialogOf(HWND h)
{
    std::lock_guard lock(dialogsLock);
    auto it = dialogs.find(h);
    return it == dialogs.end() ? nullptr : it->second;
}

// Builds the window hidden, fits it around the client area, makes the controls in template order,
// then runs WM_INITDIALOG before anything shows. Returns null if the window or a control cannot be
// made, or if the dialog procedure destroys the dialog during WM_INITDIALOG.
HWND createDialog(HINSTANCE inst, const dialogformat::Template& t, HWND parent, DLGPROC proc, LPARAM param)
{
    auto d = std::make_shared<Dialog>();
    d->proc = proc;
    d->font = createDialogFont(t.font.empty() ? "MS Sans Serif" : t.font.c_str(), t.pointSize ? t.pointSize : 8);
    fontBaseUnits(d->font, d->baseX, d->baseY);
    // A horizontal unit is a quarter of baseX and a vertical one an eighth of baseY. With bases 6
    // and 13, 50 units across are 75 pixels and 14 units down are 23.
    auto px = [&](int v, bool vertical) { return mulDiv(v, vertical ? d->baseY : d->baseX, vertical ? 8 : 4); };

    bool child = (t.style & WS_CHILD) != 0;
    // Visibility is held back so that the controls exist and WM_INITDIALOG has run before the
    // dialog appears; the template's own flag is consulted again near the end.
    DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    DWORD exStyle = t.exStyle;
    if (t.style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
    int cx = px(t.cx, false), cy = px(t.cy, true);
    HWND owner = child ? parent : topLevelOf(parent);
    HWND h = CreateWindowExA(exStyle, WC_DIALOG, t.caption.c_str(), style, 0, 0, cx, cy, child ? parent : owner,
                             nullptr, inst, nullptr);
    if (!h) {
        // The state is not in the map yet, so WM_NCDESTROY cannot free the font. Once it is
        // registered, DestroyWindow is enough on the failure paths.
        DeleteObject(d->font);
        return nullptr;
    }
    {
        std::lock_guard lock(dialogsLock);
        // Registered only after CreateWindowExA returns, so messages sent during creation find no
        // Dialog and do not reach the dialog procedure. MapDialogRect and the WM_INITDIALOG
        // handler below need the entry.
        dialogs[h] = d;
    }
    // The template gives the client area; the frame and caption come around it.
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    // The difference between the window and client sizes is the frame. A wanted width of 300 whose
    // window has a 294-pixel client area becomes 300 + 300 - 294 = 306.
    int w = cx + (wr.right - wr.left) - cr.right;
    int hgt = cy + (wr.bottom - wr.top) - cr.bottom;
    int x = px(t.x, false), y = px(t.y, true);
    if (!child) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner) GetWindowRect(owner, &area);
        // Centres on the owner, or on the screen without one: a 306-pixel dialog on a 640-pixel
        // screen starts at 167. Without DS_CENTER the template position counts from the owner's
        // client origin.
        if (t.style & DS_CENTER) {
            x = area.left + ((area.right - area.left) - w) / 2;
            y = area.top + ((area.bottom - area.top) - hgt) / 2;
        } else if (owner) {
            POINT o{0, 0};
            ClientToScreen(owner, &o);
            x += o.x;
            y += o.y;
        }
    }
    SetWindowPos(h, nullptr, x, y, w, hgt, SWP_NOZORDER | SWP_NOACTIVATE);

    for (const dialogformat::Item& item : t.items) {
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(h, &r);
        if (!item.className.empty() && item.className[0] == '{') {
            // An ActiveX item: only the control container makes it.
            ActiveXItemMaker maker = activeXItemMaker.load();
            HWND c = nullptr;
            // Set before the maker runs, so the gone callback also fires when making the item
            // fails and the dialog is destroyed.
            d->activeX = true;
            if (!maker || !maker(h, item.className.c_str(), item.text.c_str(), item.id, item.style | WS_CHILD, item.exStyle, r,
                                 item.data.data(), item.data.size(), &c)) {
                DestroyWindow(h);
                return nullptr;
            }
            if (c != nullptr) setTemplateRect(c, r);
            continue;
        }
        HWND c = CreateWindowExA(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                 r.left, r.top, r.right - r.left, r.bottom - r.top, h,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), inst,
                                 item.data.empty() ? nullptr : const_cast<std::uint8_t*>(item.data.data()));
        if (!c) {
            DestroyWindow(h);
            return nullptr;
        }
        setTemplateRect(c, r);
        // All ordinary controls share the dialog's font; the dialog owns it and deletes it in
        // WM_NCDESTROY. FALSE asks for no repaint, as nothing is on screen yet.
        SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
    }
    HWND first = firstTabItem(h);
    BOOL setFocus = TRUE;
    if (proc) setFocus = static_cast<BOOL>(proc(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param));
    // The handler may have destroyed the dialog, and then the handle must not be used or returned.
    if (!IsWindow(h)) return nullptr;
    if (t.style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    // A FALSE answer to WM_INITDIALOG means the procedure placed the focus itself. The first tab
    // item is looked up again because the handler may have disabled, hidden or added controls.
    if (setFocus && (first = firstTabItem(h)) != nullptr) focusControl(first);
    return h;
}

bool templateOf(HINSTANCE inst, LPCSTR name, dialogformat::Template& t)
{
    HRSRC r = FindResourceA(inst, name, RT_DIALOG);
    if (!r) return false;
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(inst, r)));
    if (!dialogformat::read(data, SizeofResource(inst, r), t)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

// Disables the owner, creates the dialog and pumps messages until EndDialog marks it ended or the
// window is gone. The result is the value given to EndDialog, or -1 if creation failed or the loop
// stopped without it.
INT_PTR runModal(HINSTANCE inst, const dialogformat::Template& t, HWND parent, DLGPROC proc, LPARAM param)
{
    dialogformat::Template modal = t;
    bool visible = (modal.style & WS_VISIBLE) != 0;
    modal.style &= ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD);
    modal.style |= WS_POPUP;
    HWND owner = topLevelOf(parent);
    // Remembered so that only an owner disabled here is enabled again; with nested dialogs, the
    // inner one must not wake a window the outer one disabled.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    HWND h = createDialog(inst, modal, owner, proc, param);
    // This reference outlives the window, so ended and result can still be read after the dialog
    // has been destroyed.
    auto d = h ? dialogOf(h) : nullptr;
    if (!d) {
        if (ownerWasEnabled) EnableWindow(owner, TRUE);
        return -1;
    }
    d->modal = true;
    // EndDialog may already have been called from WM_INITDIALOG; then the dialog is neither shown
    // nor pumped, and its result is returned directly.
    if (!d->ended) {
        (void)visible;  // a modal dialog shows whatever its template says
        // The focus goes in first: a key pressed as soon as the box shows is its control's.
        HWND focus = GetFocus();
        // A focus that WM_INITDIALOG put inside the dialog is kept. Focus left anywhere else would
        // send keys to a window outside the dialog.
        if (!focus || (focus != h && !IsChild(h, focus))) {
            HWND first = firstTabItemOnShow(h);
            if (first) focusControl(first);
            else SetFocus(h);
        }
        // Tested again because moving the focus sends messages whose handlers may end or destroy
        // the dialog.
        if (!d->ended && IsWindow(h)) ShowWindow(h, SW_SHOW);
    }
    while (!d->ended && IsWindow(h)) {
        MSG m;
        BOOL r = GetMessageA(&m, nullptr, 0, 0);
        if (r == 0) {
            // The quit stays for the loop around this one.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (r < 0) break;
        // Offered to the dialog first, so that keys such as Tab, Enter and Escape act as dialog
        // keys; a message it handles must not be dispatched a second time.
        if (!IsDialogMessageA(h, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    INT_PTR result = d->ended ? d->result : -1;
    // The owner is enabled before the dialog is hidden, since a disabled window cannot take the
    // activation back.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (IsWindow(h)) {
        ShowWindow(h, SW_HIDE);
        DestroyWindow(h);
    }
    if (owner && IsWindow(owner) && ownerWasEnabled) SetActiveWindow(owner);
    return result;
}

}  // namespace win32::controls

using namespace win32::controls;

namespace win32 {

HFONT createDialogFont(const char* face, int pointSize)
{
    // A negative height asks for character height without internal leading. At 96 dots and 72
    // points to the inch, 8 points give -11.
    return CreateFontA(-mulDiv(pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

void fontBaseUnits(HFONT font, int& baseX, int& baseY)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The letters' width from the face's own advances: our stand-in faces hint a
    // little narrower on screen than the faces the templates were laid out for, and
    // at 10 points that loses a whole unit (321 units span the 640-pixel screen at 8).
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The 52 letters' total is divided by 26 and then halved with rounding, which gives the
    // average width: 312 gives (12 + 1) / 2 = 6, and 338 gives (13 + 1) / 2 = 7.
    const int cx = win32::designTextWidth(dc, kLetters, 52);
    // The font belongs to the caller, so it is taken out of the DC before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    baseX = (cx / 26 + 1) / 2;
    baseY = tm.tmHeight;
}

bool dialogBaseUnits(HWND hDlg, int& baseX, int& baseY)
{
    auto d = dialogOf(hDlg);
    if (!d) return false;
    baseX = d->baseX;
    baseY = d->baseY;
    return true;
}

}  // namespace win32

HWND CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    win32::dialogformat::Template t;
    if (!templateOf(hInstance, lpTemplateName, t)) return nullptr;
    return createDialog(hInstance, t, hWndParent, lpDialogFunc, dwInitParam);
}

HWND CreateDialogIndirectParamA(HINSTANCE hInstance, const void* lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam)
{
    if (!lpTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createDialog(hInstance, *static_cast<const win32::dialogformat::Template*>(lpTemplate), hWndParent,
                        lpDialogFunc, dwInitParam);
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    win32::dialogformat::Template t;
    if (!templateOf(hInstance, lpTemplateName, t)) return -1;
    return runModal(hInstance, t, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, const void* lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam)
{
    if (!lpTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return runModal(hInstance, *static_cast<const win32::dialogformat::Template*>(lpTemplate), hWndParent,
                    lpDialogFunc, dwInitParam);
}

// Only records the end: a modal dialog is destroyed later by runModal, while a modeless one is
// merely hidden and its creator must still destroy it. The result is stored before the loop is
// woken to read it.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    auto d = dialogOf(hDlg);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    d->ended = true;
    d->result = nResult;
    if (d->modal) {
        // Wakes the modal loop when the call came from outside its messages.
        PostMessageA(hDlg, WM_NULL, 0, 0);
    } else {
        ShowWindow(hDlg, SW_HIDE);
    }
    return TRUE;
}

// Gives the dialog procedure the first look and handles what it declines. A dialog procedure must
// return FALSE for default handling rather than call this function, which would call it again with
// the same message.
LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    auto d = dialogOf(hDlg);
    if (d && d->proc) {
        INT_PTR r = d->proc(hDlg, Msg, wParam, lParam);
        // For colour messages the return value is itself the brush. For the others it only says
        // the message was handled, and the answer is in msgResult.
        if (isColorMessage(Msg) && r) return r;
        if (r) return d->msgResult;
    }
    switch (Msg) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Sent to the dialog itself, so its procedure can choose the background brush; if it
        // declines, the colour case below supplies the system one.
        auto b = reinterpret_cast<HBRUSH>(SendMessageA(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        RECT r;
        GetClientRect(hDlg, &r);
        FillRect(dc, &r, b ? b : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // A child dialog passes the question on to its own parent.
        if (Msg != WM_CTLCOLORDLG && (GetWindowLongA(hDlg, GWL_STYLE) & WS_CHILD) && GetParent(hDlg))
            return SendMessageA(GetParent(hDlg), Msg, wParam, lParam);
        HDC dc = reinterpret_cast<HDC>(wParam);
        bool edit = Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case DM_GETDEFID: {
        // An id set by DM_SETDEFID wins. Otherwise the first child that reports itself as a
        // default push button counts, and 0 means there is none.
        if (d && d->defId) return MAKELONG(d->defId, DC_HASDEFID);
        for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID:
        if (d) d->defId = static_cast<int>(wParam);
        return TRUE;
    case WM_GETFONT: return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    case WM_CLOSE:
        // Closing acts like a click on Cancel and destroys nothing here, so the dialog procedure
        // decides how the dialog ends. The control handle is null when the dialog has no such
        // button.
        PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
        return 0;
    case WM_ACTIVATE:
        if (d && LOWORD(wParam) == WA_INACTIVE) {
            // Remembers the focused control for WM_SETFOCUS to restore; focus outside the dialog
            // leaves the earlier one in place.
            HWND f = GetFocus();
            if (f && IsChild(hDlg, f)) d->savedFocus = f;
        }
        return 0;
    case WM_SETFOCUS: {
        // The remembered control may have been destroyed since, in which case the first tab item
        // takes the focus.
        HWND target = d && d->savedFocus && IsWindow(d->savedFocus) ? d->savedFocus : GetNextDlgTabItem(hDlg, nullptr, FALSE);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProcA(hDlg, Msg, wParam, lParam);
        std::shared_ptr<Dialog> gone;
        {
            std::lock_guard lock(dialogsLock);
            auto it = dialogs.find(hDlg);
            if (it != dialogs.end()) {
                // The entry is moved out under the lock, and the font and callback are dealt with
                // after it is released. When the callback runs, dialogOf no longer finds this
                // dialog.
                gone = it->second;
                dialogs.erase(it);
            }
        }
        if (gone && gone->font) DeleteObject(gone->font);
        if (gone && gone->activeX)
            if (win32::ActiveXDialogGone g = win32::controls::activeXDialogGone.load()) g(hDlg);
        return r;
    }
    default: return DefWindowProcA(hDlg, Msg, wParam, lParam);
    }
}

BOOL MapDialogRect(HWND hDlg, LPRECT r)
{
    auto d = dialogOf(hDlg);
    if (!d || !r) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    r->left = mulDiv(r->left, d->baseX, 4);
    r->right = mulDiv(r->right, d->baseX, 4);
    r->top = mulDiv(r->top, d->baseY, 8);
    r->bottom = mulDiv(r->bottom, d->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    // Measured once, on the first call, from the system font; the low word is the horizontal base
    // and the high word the vertical one.
    static const LONG units = [] {
        int x = 0, y = 0;
        win32::fontBaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), x, y);
        return MAKELONG(x, y);
    }();
    return units;
}

// Follows parents upward for at most 64 levels. A window without WS_CHILD ends the search, because
// GetParent would give its owner, and an owned popup is not a child.
BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    for (int depth = 0; hWnd && depth < 64; ++depth) {
        if (!(GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) return FALSE;
        hWnd = GetParent(hWnd);
        if (hWnd == hWndParent) return hWnd != nullptr;
    }
    return FALSE;
}

// Looks at direct children only; when ids repeat, the first in window order is returned.
HWND GetDlgItem(HWND hDlg, int id)
{
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) == id) return c;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

LRESULT SendDlgItemMessageA(HWND hDlg, int id, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(hDlg, id);
    return c ? SendMessageA(c, Msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND hDlg, int id, LPCSTR text)
{
    HWND c = GetDlgItem(hDlg, id);
    return c ? static_cast<BOOL>(SendMessageA(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""))) : FALSE;
}

UINT GetDlgItemTextA(HWND hDlg, int id, LPSTR text, int cchMax)
{
    // Emptied first, so a missing control leaves an empty string in the buffer.
    if (text && cchMax > 0) text[0] = 0;
    HWND c = GetDlgItem(hDlg, id);
    return c ? static_cast<UINT>(SendMessageA(c, WM_GETTEXT, static_cast<WPARAM>(cchMax), reinterpret_cast<LPARAM>(text))) : 0;
}

BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL bSigned)
{
    std::string s = bSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(hDlg, id, s.c_str());
}

// Spaces at either end are ignored and the rest must be digits, with a leading minus only when
// signed: " -12 " gives -12 as a UINT. Failure returns 0, so only translated tells it from a real
// zero.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL bSigned)
{
    if (translated) *translated = FALSE;
    HWND c = GetDlgItem(hDlg, id);
    if (!c) return 0;
    std::string s = windowText(c);
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    if (a == std::string::npos) return 0;
    s = s.substr(a, b - a + 1);
    bool negative = bSigned && !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    // Ten digits are enough for any 32-bit value and keep strtoull far from overflow.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
    // The negative side reaches one further: "-2147483648" is accepted, but "2147483648" only when
    // unsigned.
    if (bSigned ? v > (negative ? 2147483648ull : 2147483647ull) : v > 0xFFFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check)
{
    HWND c = GetDlgItem(hDlg, id);
    if (!c) return FALSE;
    SendMessageA(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id)
{
    HWND c = GetDlgItem(hDlg, id);
    return c ? static_cast<UINT>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int first, int last, int check)
{
    // Both ends are included and ids without a control are skipped. A check value outside the
    // range clears the whole group.
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(hDlg, id)) SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

// Dialogs read these when they make an ActiveX item and when they are destroyed, so set both
// before creating such a dialog.
void win32::setActiveXItemMaker(ActiveXItemMaker maker, ActiveXDialogGone gone)
{
    win32::controls::activeXItemMaker.store(maker);
    win32::controls::activeXDialogGone.store(gone);
}
