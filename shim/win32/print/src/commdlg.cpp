// The print dialog's record without the dialog: the default printer's blocks.
#include "print/commdlg.h"

#include <cstring>

#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/global_memory.h"
#include "printers.h"

namespace {

// Kept per thread, so CommDlgExtendedError answers for the calling thread's own last PrintDlgA.
// PrintDlgA clears it on entry, so it reads 0 after a success.
thread_local DWORD lastDialogError = 0;

}  // namespace

namespace win32::print {

// Builds one movable block: the DEVNAMES header, then driver, device and port, each with its
// terminator. The offsets count from the block's start. For "MvlScope PDF=MvlPdf,LPT1:" and an
// 8-byte header they are 8, 15 and 28, and 34 bytes are needed. The caller owns the handle; null
// means an unknown printer or no memory.
HGLOBAL makeDevNames(LPCSTR printerName)
{
    auto p = printerName ? findPrinter(printerName) : std::nullopt;
    if (!p)
        return nullptr;
    auto all = printers();
    bool isDefault = !all.empty() && all.front().name == p->name;
    size_t size = sizeof(DEVNAMES) + p->driver.size() + 1 + p->name.size() + 1 + p->port.size() + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (h == nullptr)
        return nullptr;
    auto* b = static_cast<BYTE*>(GlobalLock(h));
    DEVNAMES dn{};
    size_t at = sizeof(DEVNAMES);
    dn.wDriverOffset = static_cast<WORD>(at);
    std::memcpy(b + at, p->driver.c_str(), p->driver.size() + 1);
    at += p->driver.size() + 1;
    dn.wDeviceOffset = static_cast<WORD>(at);
    std::memcpy(b + at, p->name.c_str(), p->name.size() + 1);
    at += p->name.size() + 1;
    dn.wOutputOffset = static_cast<WORD>(at);
    std::memcpy(b + at, p->port.c_str(), p->port.size() + 1);
    dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    // The header goes in last, once all three offsets are known.
    std::memcpy(b, &dn, sizeof dn);
    GlobalUnlock(h);
    return h;
}

HGLOBAL makeDevMode(LPCSTR printerName)
{
    auto p = printerName ? findPrinter(printerName) : std::nullopt;
    if (!p)
        return nullptr;
    std::vector<BYTE> dm = storedDefaults(*p);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dm.size());
    if (h == nullptr)
        return nullptr;
    std::memcpy(GlobalLock(h), dm.data(), dm.size());
    GlobalUnlock(h);
    return h;
}

// Only the device name is taken from devNames; driver and port are not passed on. A null devMode
// leaves the DC with the printer's stored defaults.
HDC printerDcFrom(HGLOBAL devNames, HGLOBAL devMode)
{
    if (devNames == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* names = static_cast<const BYTE*>(GlobalLock(devNames));
    DEVNAMES dn;
    std::memcpy(&dn, names, sizeof dn);
    // Copied into a string because the pointer must not be used after the unlock below.
    std::string device(reinterpret_cast<const char*>(names + dn.wDeviceOffset));
    GlobalUnlock(devNames);
    const DEVMODEA* dm = devMode ? static_cast<const DEVMODEA*>(GlobalLock(devMode)) : nullptr;
    // The devMode block stays locked across this call, which reads the settings through dm.
    HDC dc = CreateDCA(nullptr, device.c_str(), nullptr, dm);
    if (devMode)
        GlobalUnlock(devMode);
    return dc;
}

}  // namespace win32::print

BOOL PrintDlgA(LPPRINTDLGA pd)
{
    lastDialogError = 0;
    if (pd == nullptr || pd->lStructSize != sizeof(PRINTDLGA)) {
        lastDialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Both handles must come in null, since this function allocates them and hands them to the
    // caller.
    if ((pd->Flags & PD_RETURNDEFAULT) == 0 || pd->hDevMode != nullptr || pd->hDevNames != nullptr) {
        // Only the no-dialog form is served here.
        lastDialogError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    auto all = win32::print::printers();
    if (all.empty()) {
        lastDialogError = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    // The first configured printer is the default one, the same rule makeDevNames uses for
    // DN_DEFAULTPRN.
    pd->hDevNames = win32::print::makeDevNames(all.front().name.c_str());
    pd->hDevMode = win32::print::makeDevMode(all.front().name.c_str());
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC))
        pd->hDC = win32::print::printerDcFrom(pd->hDevNames, pd->hDevMode);
    return TRUE;
}

DWORD CommDlgExtendedError()
{
    return lastDialogError;
}
