// The save-options dialog: one compressor to choose, full frames.
#include <cstring>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "kernel/resource.h"
#include "vfw/vfw.h"

namespace {

// Shows a modal dialog with a single compressor entry and, on OK, fills the caller's options for
// uncompressed frames. The dialog procedure ends the dialog with the id of the button, and
// AVISaveOptions treats any result but IDOK as a refusal that leaves the options untouched.
constexpr int kDialog = 1600;
constexpr int kCompressors = 1601;

INT_PTR CALLBACK optionsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dlg, kCompressors, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>("Full Frames (Uncompressed)"));
        SendDlgItemMessageA(dlg, kCompressors, CB_SETCURSEL, 0, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, LOWORD(wp));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

BOOL AVISaveOptions(HWND owner, UINT, int streams, PAVISTREAM* stream, LPAVICOMPRESSOPTIONS* options)
{
    if (streams != 1 || stream == nullptr || options == nullptr || options[0] == nullptr)
        return FALSE;
    // The dialog template is looked up in the module that contains optionsProc, not in the calling
    // program.
    HMODULE self = win32::moduleOfAddress(reinterpret_cast<const void*>(&optionsProc));
    INT_PTR r = DialogBoxParamA(self, MAKEINTRESOURCEA(kDialog), owner, optionsProc, 0);
    if (r != IDOK)
        return FALSE;
    AVICOMPRESSOPTIONS& o = *options[0];
    // Earlier contents are dropped, pointers included; the handler set below is one
    // AVIMakeCompressedStream accepts.
    std::memset(&o, 0, sizeof o);
    o.fccType = streamtypeVIDEO;
    o.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
    return TRUE;
}
