#include "kernel/system.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/journal.h"
#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/handle.h"
#include "kernel/object.h"

namespace win32 {

namespace {

class TokenObject : public KernelObject {
public:
    explicit TokenObject(HANDLE process) : process(process) {}
    const char* kind() const override { return "token"; }
    HANDLE process;
};

std::string hex(ULONG_PTR v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(v));
    return buf;
}

// The privileges the journal can name; others are written by number.
struct Privilege {
    const char* name;
    DWORD luid;
};
constexpr Privilege kPrivileges[] = {
    {"SeShutdownPrivilege", 19},
    {"SeSystemtimePrivilege", 12},
    {"SeDebugPrivilege", 20},
    {"SeRemoteShutdownPrivilege", 24},
};

}  // namespace

}  // namespace win32

using namespace win32;

template <class Info>
static void fillVersion(Info* info)
{
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    const char* sp = "Service Pack 2";
    for (size_t i = 0; i <= std::strlen(sp); ++i)
        info->szCSDVersion[i] = sp[i];
}

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    if (lpVersionInformation == nullptr
        || (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)
            && lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    fillVersion(lpVersionInformation);
    if (lpVersionInformation->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
        auto* ex = static_cast<OSVERSIONINFOEXA*>(lpVersionInformation);
        ex->wServicePackMajor = 2;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = 1;  // workstation
        ex->wReserved = 0;
    }
    return TRUE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation)
{
    if (lpVersionInformation == nullptr
        || lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    fillVersion(lpVersionInformation);
    return TRUE;
}

BOOL ExitWindowsEx(UINT uFlags, DWORD dwReason)
{
    std::string what = (uFlags & EWX_POWEROFF) ? "power-off"
                       : (uFlags & EWX_REBOOT) ? "restart"
                       : (uFlags & EWX_SHUTDOWN) ? "shut-down"
                                                 : "log-off";
    if (uFlags & EWX_FORCE)
        what += " forced";
    journal("ExitWindowsEx", what + " flags=" + hex(uFlags) + " reason=" + hex(dwReason));
    return TRUE;
}

BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle)
{
    if (TokenHandle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    journal("OpenProcessToken", "process=" + hex(reinterpret_cast<ULONG_PTR>(ProcessHandle))
                                    + " access=" + hex(DesiredAccess));
    *TokenHandle = handleInsert(std::make_shared<TokenObject>(ProcessHandle));
    return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR, LPCSTR lpName, PLUID lpLuid)
{
    if (lpName == nullptr || lpLuid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const auto& p : kPrivileges) {
        if (std::strcmp(p.name, lpName) == 0) {
            *lpLuid = LUID{p.luid, 0};
            return TRUE;
        }
    }
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
}

BOOL AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                           DWORD, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength)
{
    if (!handleObjectAs<TokenObject>(TokenHandle))
        return FALSE;
    std::string what = DisableAllPrivileges ? "disable all" : "";
    if (NewState != nullptr && !DisableAllPrivileges) {
        for (DWORD i = 0; i < NewState->PrivilegeCount; ++i) {
            const auto& la = NewState->Privileges[i];
            std::string name = "luid " + std::to_string(la.Luid.LowPart);
            for (const auto& p : kPrivileges)
                if (p.luid == la.Luid.LowPart && la.Luid.HighPart == 0)
                    name = p.name;
            what += (what.empty() ? "" : ", ") + name
                    + ((la.Attributes & SE_PRIVILEGE_ENABLED) ? " enabled" : " disabled");
        }
    }
    journal("AdjustTokenPrivileges", what);
    if (PreviousState != nullptr)
        PreviousState->PrivilegeCount = 0;
    if (ReturnLength != nullptr)
        *ReturnLength = sizeof(DWORD);
    // Success is told by the last error: every privilege counts as assigned.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE ObjectType, SECURITY_INFORMATION SecurityInfo,
                      PSID psidOwner, PSID psidGroup, PACL pDacl, PACL)
{
    std::string what = "handle=" + hex(reinterpret_cast<ULONG_PTR>(handle))
                       + " type=" + std::to_string(ObjectType) + " info=" + hex(SecurityInfo);
    if (SecurityInfo & DACL_SECURITY_INFORMATION)
        what += pDacl == nullptr ? " null access list" : " access list";
    if (psidOwner != nullptr || psidGroup != nullptr)
        what += " owner/group";
    journal("SetSecurityInfo", what);
    return ERROR_SUCCESS;
}
