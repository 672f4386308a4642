// rescomp_render FILE.rsrc DIALOG_ID OUT.png: compiles the file and draws the dialog
// as the platform shows it (frame, caption and controls, without a display) into a
// PNG file. rescomp --render runs this program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "dialog_format.h"
#include "gdi/surface.h"
#include "rescomp.h"
#include "user/paint.h"

namespace {

// The controls are not loaded: an ActiveX item is a box naming its control.
bool namedBox(HWND dlg, const char*, const char* text, UINT id, DWORD style, DWORD exStyle, const RECT& r,
                 const BYTE*, size_t, HWND* created)
{
    *created = CreateWindowExA(exStyle, "STATIC", text, (style & (WS_VISIBLE | WS_CHILD)) | WS_BORDER | SS_CENTER,
                               r.left, r.top, r.right - r.left, r.bottom - r.top, dlg,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    return *created != nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    win32::setActiveXItemMaker(&namedBox, nullptr);
    if (argc != 4) {
        std::fprintf(stderr, "usage: rescomp --render FILE.rsrc DIALOG_ID OUT.png\n");
        return 2;
    }
    rescomp::Result r;
    std::string error;
    if (!rescomp::compile(argv[1], r, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    char* end = nullptr;
    unsigned long id = std::strtoul(argv[2], &end, 0);
    const rescomp::Resource* found = nullptr;
    for (const rescomp::Resource& res : r.resources)
        if (res.type == "#5" && res.id == id && end && *end == 0) found = &res;
    if (!found) {
        std::fprintf(stderr, "%s: error: no dialog %s\n", argv[1], argv[2]);
        return 1;
    }
    win32::dialogformat::Template t;
    if (!win32::dialogformat::read(found->data.data(), found->data.size(), t)) {
        std::fprintf(stderr, "%s: error: dialog %s cannot be read back\n", argv[1], argv[2]);
        return 1;
    }
    // A page (a child dialog) is drawn on its own, as a pop-up of its size.
    t.style = (t.style & ~static_cast<std::uint32_t>(WS_CHILD)) | WS_POPUP | WS_VISIBLE;
    HWND h = CreateDialogIndirectParamA(nullptr, &t, nullptr, nullptr, 0);
    if (!h) {
        std::fprintf(stderr, "%s: error: dialog %s cannot be made (a control of an unknown class?)\n", argv[1], argv[2]);
        return 1;
    }
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    auto picture = win32::captureWindow(h);
    if (!picture || !win32::gdi::writePng(*picture, argv[3])) {
        std::fprintf(stderr, "%s: error: cannot write the picture\n", argv[3]);
        return 1;
    }
    DestroyWindow(h);
    return 0;
}
