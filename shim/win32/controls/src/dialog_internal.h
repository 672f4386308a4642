// A dialog's own state, kept by the dialog manager beside its window.
#pragma once

#include <memory>

#include "controls/dialog.h"

namespace win32::dialogformat {
struct Template;
}

namespace win32::controls {

struct Dialog {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    int baseX = 0;
    int baseY = 0;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    int defId = 0;
    LRESULT msgResult = 0;
    HWND savedFocus = nullptr;
    bool activeX = false;  // it holds ActiveX items, which the container lets go of with it
};

std::shared_ptr<Dialog> dialogOf(HWND h);
HWND createDialog(HINSTANCE inst, const dialogformat::Template& t, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR runModal(HINSTANCE inst, const dialogformat::Template& t, HWND parent, DLGPROC proc, LPARAM param);

}  // namespace win32::controls
