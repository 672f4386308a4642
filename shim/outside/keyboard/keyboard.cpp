// The on-screen keyboard library.
#include "outside/keyboard.h"

#include "controls/dialog.h"
#include "outside/core.h"

using namespace outside;

// Answers a keyboard call from the script or by running the modal edit dialog, and records it with
// the text before and after. Both functions must use the same group name, "keyboard", or the
// closing call would not find the dialog.
UINT ShowKeyBoard(CWnd* parent, CString title, CString& text, DWORD selection)
{
    // Built before the edit, so the record keeps the old text. A selection of 0x00050002 is
    // written as 2..5.
    std::vector<std::string> args{arg(parent), arg(LPCSTR(title)), arg(LPCSTR(text)),
                                  arg(long(LOWORD(selection))) + ".." + arg(long(HIWORD(selection)))};
    Answer a;
    if (scripted("ShowKeyBoard", a)) {
        if (a.result == 1)
            text = a.text.c_str();
        record("ShowKeyBoard", args, std::to_string(a.result) + " " + arg(LPCSTR(text)), true);
        return static_cast<UINT>(a.result);
    }
    std::string edited = LPCSTR(text);
    INT_PTR r = editDialog(200, hwndOf(parent), LPCSTR(title), edited, LOWORD(selection), HIWORD(selection), "keyboard");
    UINT result = r == IDOK ? 1 : 0;
    if (result == 1)
        text = edited.c_str();
    record("ShowKeyBoard", args, std::to_string(result) + " " + arg(LPCSTR(text)), false);
    return result;
}

void EndKeyBoardDlg()
{
    record("EndKeyBoardDlg", {}, "done", false);
    endOpenDialogs("keyboard", IDCANCEL);
}
