// Libraries through the host's dlopen. A module handle is the host's library handle,
// recorded here, so that a handle this process never loaded is refused.
#include "kernel/module.h"

#include <cstring>
#include <dlfcn.h>
#include <map>
#include <strings.h>
#include <mutex>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "base/text.h"
#include "process_internal.h"

namespace win32 {

namespace {

// The host path of a library and how many LoadLibrary calls are not yet matched by FreeLibrary.
// The host's loader keeps a count of its own, so each dlopen needs its dlclose.
struct Loaded {
    std::string path;
    int count = 0;
};

struct Modules {
    std::mutex m;
    std::map<void*, Loaded> byHandle;
};

Modules& modules()
{
    static auto* m = new Modules;
    return *m;
}

std::string selfPath()
{
    char buf[4096];
    // readlink writes no ending zero, so the string is built from the returned length. A failure
    // gives an empty path.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, n) : std::string();
}

// The handle of the program itself. It is not recorded in the table, so FreeLibrary refuses it,
// while pathOf knows it apart and GetProcAddress can search it.
void* mainHandle()
{
    static void* h = ::dlopen(nullptr, RTLD_NOW);
    return h;
}

std::string findLibrary(const std::string& name)
{
    // A host path (as GetModuleFileName gives it) names the file itself.
    if (!name.empty() && name[0] == '/') {
        std::string host = cp1252ToUtf8(name);
        return ::access(host.c_str(), R_OK) == 0 ? host : std::string();
    }
    // For "foo.dll" each folder of the program path is asked for libfoo.so and then foo.so; the
    // first folder that has either wins.
    std::string base = cp1252ToUtf8(dropSuffix(baseName(name), ".dll"));
    if (base.empty())
        return {};
    for (const auto& dir : programPath()) {
        for (const std::string& candidate : {"lib" + base + ".so", base + ".so"}) {
            std::string p = findInFolder(dir, candidate);
            if (!p.empty())
                return p;
        }
    }
    return {};
}

// Copies text into a caller's buffer by the GetModuleFileName rules: truncated and
// ERROR_INSUFFICIENT_BUFFER when it does not fit with its zero.
template <class Ch, class Str>
DWORD deliver(const Str& text, Ch* buf, DWORD size)
{
    if (buf == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    DWORD n = static_cast<DWORD>(text.size());
    // Sizes count characters with the ending zero. "abc" into a buffer of 3 does not fit: it gives
    // "ab" and a zero and returns 3. With a buffer of 4 it is whole and returns 3 as well, so only
    // the last error tells the two apart.
    if (n >= size) {
        std::memcpy(buf, text.data(), (size - 1) * sizeof(Ch));
        buf[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buf, text.data(), n * sizeof(Ch));
    buf[n] = 0;
    SetLastError(ERROR_SUCCESS);
    return n;
}

// Also serves as the test whether a handle is known: false means that it is neither the program
// nor a library loaded here. A null handle stands for the program.
bool pathOf(HMODULE h, std::string& path)
{
    if (h == nullptr || h == reinterpret_cast<HMODULE>(mainHandle())) {
        path = selfPath();
        return true;
    }
    Modules& ms = modules();
    std::lock_guard lk(ms.m);
    auto it = ms.byHandle.find(h);
    if (it == ms.byHandle.end())
        return false;
    path = it->second.path;
    return true;
}

}  // namespace

}  // namespace win32

using namespace win32;

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (lpLibFileName == nullptr || *lpLibFileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Searching before loading keeps two failures apart: no such file is ERROR_MOD_NOT_FOUND, a
    // file that dlopen rejects is ERROR_BAD_EXE_FORMAT.
    std::string path = findLibrary(lpLibFileName);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    Modules& ms = modules();
    std::lock_guard lk(ms.m);
    // dlopen returns the same handle for a library that is already loaded, so a second load finds
    // the entry and raises its count to 2.
    Loaded& l = ms.byHandle[h];
    l.path = path;
    ++l.count;
    return reinterpret_cast<HMODULE>(h);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    std::string n = lpLibFileName ? narrow(lpLibFileName) : std::string();
    return LoadLibraryA(n.c_str());
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    Modules& ms = modules();
    std::lock_guard lk(ms.m);
    auto it = ms.byHandle.find(hLibModule);
    // Looked up first because dlclose must not be given a pointer that did not come from dlopen.
    if (it == ms.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second.count == 0)
        ms.byHandle.erase(it);
    ::dlclose(hLibModule);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    std::string path;
    // The path is not used; pathOf only vouches for the handle. Null is refused separately, since
    // pathOf would take it for the program.
    if (hModule == nullptr || !pathOf(hModule, path)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An ordinal is a number in the pointer's low word.
    if (reinterpret_cast<ULONG_PTR>(lpProcName) <= 0xFFFF) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = ::dlsym(hModule, lpProcName);
    if (sym == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    std::string path;
    if (!pathOf(hModule, path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // Converted before it is measured, so the length and the truncation count characters of the
    // caller's encoding, not bytes of the UTF-8 path.
    return deliver(utf8ToCp1252(path), lpFilename, nSize);
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    std::string path;
    if (!pathOf(hModule, path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return deliver(utf8ToUtf16(path), lpFilename, nSize);
}

// Finds only libraries that LoadLibrary recorded, and does not raise their count, so the result is
// not to be given to FreeLibrary.
HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (lpModuleName == nullptr)
        return reinterpret_cast<HMODULE>(mainHandle());
    std::string wanted = dropSuffix(baseName(lpModuleName), ".dll");
    Modules& ms = modules();
    std::lock_guard lk(ms.m);
    for (auto& [h, l] : ms.byHandle) {
        // The reverse of findLibrary's naming: "foo.dll" matches a loaded libfoo.so as well as
        // foo.so, in any letter case.
        std::string b = dropSuffix(baseName(l.path), ".so");
        if (::strcasecmp(b.c_str(), wanted.c_str()) == 0
            || ::strcasecmp(b.c_str(), ("lib" + wanted).c_str()) == 0)
            return reinterpret_cast<HMODULE>(h);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
