// The dialog keyboard interface: Tab order through nested child dialogs, arrows
// inside a group, Enter and Escape.
#include <algorithm>
#include <vector>

#include "controls_internal.h"

using namespace win32::controls;

namespace {

// Turns key-down messages for a dialog into focus moves and WM_COMMAND messages, and passes other
// messages on to normal dispatch. IsDialogMessageA asks the control with the key, through
// WM_GETDLGCODE, which keys it keeps for itself, then moves the focus with GetNextDlgTabItem or
// GetNextDlgGroupItem. Both searches gather their list afresh from the window tree, so no state is
// kept between keys. firstTabItemOnShow uses the same flattened list for a dialog that may still
// be hidden.
DWORD styleOf(HWND h)
{
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

// Shown and enabled; with a dialog, shown as far as the dialog, which may not show yet.
bool usable(HWND h, HWND dialog = nullptr)
{
    if (!IsWindowEnabled(h)) return false;
    if (!dialog) return IsWindowVisible(h) != FALSE;
    // IsWindowVisible also needs visible ancestors, so it would refuse the controls of a hidden
    // dialog. This walk tests only the WS_VISIBLE bits below the dialog.
    for (HWND w = h; w && w != dialog; w = GetParent(w))
        if (!(styleOf(w) & WS_VISIBLE)) return false;
    return true;
}

// Every control of hDlg in template order; a child dialog (WS_EX_CONTROLPARENT)
// stands for its own controls.
void flatten(HWND parent, std::vector<HWND>& out, HWND dialog = nullptr)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            // A hidden or disabled child dialog drops out with all its controls; usable looks at
            // the enabled state of one window only.
            if (usable(c, dialog)) flatten(c, out, dialog);
        } else {
            out.push_back(c);
        }
    }
}

// Tab into a radio group lands on its checked button.
HWND checkedInGroup(HWND hDlg, HWND h)
{
    // A control that is no radio button, or is already checked, is its own answer.
    if (!(SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) || SendMessageA(h, BM_GETCHECK, 0, 0)) return h;
    for (HWND c = GetNextDlgGroupItem(hDlg, h, FALSE); c && c != h; c = GetNextDlgGroupItem(hDlg, c, FALSE))
        if ((SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) && SendMessageA(c, BM_GETCHECK, 0, 0)) return c;
    return h;
}

}  // namespace

HWND win32::controls::firstTabItemOnShow(HWND hDlg)
{
    std::vector<HWND> all;
    flatten(hDlg, all, hDlg);
    for (HWND h : all)
        if ((styleOf(h) & WS_TABSTOP) && usable(h, hDlg)) return h;
    return nullptr;
}

void win32::controls::focusControl(HWND h)
{
    SetFocus(h);
    // Selects the whole text, so that the next character typed replaces it.
    if (SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(h, EM_SETSEL, 0, -1);
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> all;
    flatten(hDlg, all);
    if (all.empty()) return nullptr;
    auto tabbable = [](HWND h) { return (styleOf(h) & WS_TABSTOP) && usable(h); };
    auto at = hCtl ? std::find(all.begin(), all.end(), hCtl) : all.end();
    size_t n = all.size();
    // An unknown start is placed so that the first step lands on an end of the list: with 5
    // controls, forward starts at 4 and tries (4 + 1) % 5 = 0, backward starts at 0 and tries (0 +
    // 5 - 1) % 5 = 4.
    size_t start = at == all.end() ? (bPrevious ? 0 : n - 1) : static_cast<size_t>(at - all.begin());
    for (size_t step = 1; step <= n; ++step) {
        size_t k = bPrevious ? (start + n - step) % n : (start + step) % n;
        if (tabbable(all[k])) return all[k];
    }
    return hCtl;
}

HWND GetNextDlgGroupItem(HWND, HWND hCtl, BOOL bPrevious)
{
    // The siblings come from the control's own parent, so arrows stay inside a nested child
    // dialog.
    HWND parent = GetParent(hCtl);
    if (!parent) return nullptr;
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
    auto at = std::find(siblings.begin(), siblings.end(), hCtl);
    if (at == siblings.end()) return nullptr;
    // The group runs from the WS_GROUP control at or before hCtl up to the next one.
    auto first = at;
    while (first != siblings.begin() && !(styleOf(*first) & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != siblings.end() && !(styleOf(*last) & WS_GROUP)) ++last;
    // With siblings A, B, C, D and WS_GROUP on A and D, a call for C gives the group A, B, C:
    // forward wraps to A, backward goes to B.
    std::vector<HWND> group(first, last);
    size_t n = group.size();
    size_t start = static_cast<size_t>(std::find(group.begin(), group.end(), hCtl) - group.begin());
    for (size_t step = 1; step < n; ++step) {
        size_t k = bPrevious ? (start + n - step) % n : (start + step) % n;
        if (usable(group[k])) return group[k];
    }
    return hCtl;
}

BOOL IsDialogMessageA(HWND hDlg, LPMSG m)
{
    // FALSE leaves the message to the caller's loop; past this point it is handled or dispatched
    // here.
    if (!hDlg || !m || !m->hwnd || (m->hwnd != hDlg && !IsChild(hDlg, m->hwnd))) return FALSE;
    if (m->message == WM_KEYDOWN) {
        HWND focus = m->hwnd;
        // The message goes along in lParam so that a control can answer for this one key, as the
        // multi-line edit does for Enter.
        auto code = static_cast<UINT>(SendMessageA(focus, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)));
        if (!(code & DLGC_WANTALLKEYS)) {
            switch (m->wParam) {
            case VK_TAB:
                // A break leads to the normal dispatch below, while returning TRUE skips
                // TranslateMessage, so the key makes no WM_CHAR.
                if (code & DLGC_WANTTAB) break;
                if (HWND next = GetNextDlgTabItem(hDlg, focus, (GetKeyState(VK_SHIFT) & 0x8000) != 0))
                    focusControl(checkedInGroup(hDlg, next));
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS) break;
                bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
                HWND next = GetNextDlgGroupItem(hDlg, focus, back);
                if (next && next != focus) {
                    focusControl(next);
                    // The click checks the radio button as the focus reaches it, so the arrows
                    // move the choice too.
                    if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            case VK_RETURN: {
                int id;
                HWND button;
                // A push button with the focus takes Enter itself; from elsewhere it goes to the
                // default id, or IDOK when the dialog reports none.
                if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                    button = focus;
                    id = GetDlgCtrlID(focus);
                } else {
                    auto def = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
                    id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                    button = GetDlgItem(hDlg, id);
                }
                // A disabled button swallows the key. With no such button the command still goes
                // out, with a null handle.
                if (button && !IsWindowEnabled(button)) return TRUE;
                SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            case VK_ESCAPE: {
                HWND cancel = GetDlgItem(hDlg, IDCANCEL);
                if (cancel && !IsWindowEnabled(cancel)) return TRUE;
                SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
                return TRUE;
            }
            default: break;
            }
        }
    }
    TranslateMessage(m);
    DispatchMessageA(m);
    return TRUE;
}
