// The keyboard and key pad dialogs: an edit box and keys that type into it.
#include "outside/core.h"

#include "controls/controls.h"
#include "controls/dialog.h"

namespace outside {

namespace {

// Runs a modal text editor whose buttons type into an edit box. editDialog puts the text and the
// wanted selection into an EditState on its stack and passes it to editProc, which fills the
// controls, turns button ids into edit messages and stores the text back on OK. While open, the
// dialog is listed under its group, so that endOpenDialogs can end it from another thread.
constexpr int kKeyboardEdit = 201;
constexpr int kPadEdit = 301;

// Lives in editDialog for as long as the dialog runs. group is kept as a bare pointer, so the
// caller's string must outlast the dialog.
struct EditState {
    std::string caption;
    std::string text;
    int from;
    int to;
    const char* group;
    int editId;
};

// The text a key button types ("" for the editing keys).
std::string keyText(HWND dlg, int id)
{
    if (id == 202)
        return " ";
    // These buttons type their own label, up to 7 characters, so changing a label in the template
    // changes what the key types.
    if (id >= 310 && id <= 328) {
        char buf[8] = "";
        GetDlgItemTextA(dlg, id, buf, sizeof buf);
        return buf;
    }
    return "";
}

INT_PTR CALLBACK editProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Null until WM_INITDIALOG has stored it, which is why WM_DESTROY tests it.
    auto* st = reinterpret_cast<EditState*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    switch (m) {
    case WM_INITDIALOG: {
        st = reinterpret_cast<EditState*>(l);
        SetWindowLongPtrA(h, GWLP_USERDATA, l);
        SetWindowTextA(h, st->caption.c_str());
        SetDlgItemTextA(h, st->editId, st->text.c_str());
        HWND edit = GetDlgItem(h, st->editId);
        SetFocus(edit);
        int len = static_cast<int>(st->text.size());
        // Negative or too large positions become the end. For "abc", -1 to 10 gives 3 to 3, a
        // caret behind the "c".
        int from = st->from < 0 || st->from > len ? len : st->from;
        int to = st->to < 0 || st->to > len ? len : st->to;
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(from), to);
        addOpenDialog(st->group, h);
        return FALSE;
    }
    case WM_COMMAND: {
        int id = LOWORD(w);
        HWND edit = GetDlgItem(h, st->editId);
        if (id == IDOK) {
            char buf[1024] = "";
            GetDlgItemTextA(h, st->editId, buf, sizeof buf);
            // Only OK writes to the state; every other way out leaves it as it was.
            st->text = buf;
            EndDialog(h, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(h, IDCANCEL);
            return TRUE;
        }
        std::string typed = keyText(h, id);
        if (!typed.empty()) {
            // Replaces the selected part, or inserts at the caret when nothing is selected.
            SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
        } else if (id == 203 || id == 329) {  // Back
            // The start of the selection is in the low 16 bits, the end in the high 16 bits.
            DWORD sel = static_cast<DWORD>(SendMessageA(edit, EM_GETSEL, 0, 0));
            int a = LOWORD(sel);
            int b = HIWORD(sel);
            // With a bare caret, Back first selects the character before it: at 3 it selects 2 to
            // 3 and then deletes that. An existing selection is deleted as it is, and at position
            // 0 nothing happens.
            if (a == b && a > 0)
                SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(a - 1), b);
            if (a != b || a > 0)
                SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
        } else if (id == 204) {  // Clear
            SetWindowTextA(edit, "");
        } else {
            // Also the way out for the edit box's own notifications, which arrive as WM_COMMAND
            // too.
            return FALSE;
        }
        // Clicking a key moved the focus to its button; the edit box needs it back to show the
        // caret and take typing.
        SetFocus(edit);
        return TRUE;
    }
    case kCloseWith: EndDialog(h, static_cast<INT_PTR>(w)); return TRUE;
    case WM_DESTROY:
        if (st)
            removeOpenDialog(st->group, h);
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR editDialog(int templateId, HWND owner, const std::string& caption, std::string& text, int from, int to,
                   const char* group)
{
    // Template 300 has its edit box under another id; any other template is taken to use the
    // keyboard's.
    EditState st{caption, text, from, to, group, templateId == 300 ? kPadEdit : kKeyboardEdit};
    INT_PTR r = DialogBoxParamA(coreModule(), MAKEINTRESOURCEA(templateId), owner, &editProc,
                                reinterpret_cast<LPARAM>(&st));
    if (r == IDOK)
        text = st.text;
    return r;
}

}  // namespace outside
