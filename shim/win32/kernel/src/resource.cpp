// Resource tables by module: a table is keyed by the loader's record of the module
// holding it (its link map), which a module handle also leads to.
#include "kernel/resource.h"

#include <dlfcn.h>
#include <link.h>
#include <map>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/text.h"
#include "kernel/module.h"

namespace win32 {

namespace {

struct Tables {
    std::mutex m;
    std::map<const void*, const ResourceTable*> byModule;
};

Tables& tables()
{
    static auto* t = new Tables;
    return *t;
}

const void* linkMapOfAddress(const void* address)
{
    Dl_info info;
    void* extra = nullptr;
    if (!::dladdr1(address, &info, &extra, RTLD_DL_LINKMAP)) return nullptr;
    return extra;
}

const void* linkMapOfHandle(HMODULE h)
{
    static void* program = ::dlopen(nullptr, RTLD_NOW);
    void* handle = h ? static_cast<void*>(h) : program;
    link_map* lm = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &lm) != 0) return nullptr;
    return lm;
}

// "#N" for a numeric resource, else the text.
std::string key(LPCSTR r)
{
    if (IS_INTRESOURCE(r)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(r));
    return r;
}

const ResourceEntry* find(HMODULE h, LPCSTR name, LPCSTR type)
{
    const void* lm = linkMapOfHandle(h);
    if (!lm) return nullptr;
    std::string n = key(name), t = key(type);
    Tables& ts = tables();
    std::lock_guard lk(ts.m);
    auto it = ts.byModule.find(lm);
    if (it == ts.byModule.end()) return nullptr;
    const ResourceTable* table = it->second;
    for (DWORD i = 0; i < table->count; ++i) {
        const ResourceEntry& e = table->entries[i];
        if (::strcasecmp(e.type, t.c_str()) == 0 && ::strcasecmp(e.name, n.c_str()) == 0) return &e;
    }
    return nullptr;
}

}  // namespace

void registerModuleResources(const ResourceTable* table)
{
    const void* lm = linkMapOfAddress(table);
    Tables& ts = tables();
    std::lock_guard lk(ts.m);
    ts.byModule[lm] = table;
}

void unregisterModuleResources(const ResourceTable* table)
{
    Tables& ts = tables();
    std::lock_guard lk(ts.m);
    for (auto it = ts.byModule.begin(); it != ts.byModule.end(); ++it)
        if (it->second == table) {
            ts.byModule.erase(it);
            return;
        }
}

HMODULE moduleOfAddress(const void* address)
{
    Dl_info info;
    if (!::dladdr(address, &info) || !info.dli_fname) return nullptr;
    // A module this process loaded by name answers to its own handle; RTLD_NOLOAD
    // gives that handle without loading anything (and its count is given back).
    static void* self = ::dlopen(nullptr, RTLD_NOW);
    if (linkMapOfAddress(address) == linkMapOfHandle(reinterpret_cast<HMODULE>(self)))
        return reinterpret_cast<HMODULE>(self);
    void* h = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!h) return nullptr;
    ::dlclose(h);
    return reinterpret_cast<HMODULE>(h);
}

}  // namespace win32

using namespace win32;

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    if (!lpName || !lpType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const ResourceEntry* e = find(hModule, lpName, lpType);
    if (!e) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<unsigned char*>(reinterpret_cast<const ResourceEntry*>(hResInfo)->data);
}

LPVOID LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    return hResInfo ? reinterpret_cast<const ResourceEntry*>(hResInfo)->size : 0;
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0) return 0;
    const ResourceEntry* e = find(hInstance, MAKEINTRESOURCEA(uID), RT_STRING);
    if (!e) {
        lpBuffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    int n = static_cast<int>(e->size) < cchBufferMax - 1 ? static_cast<int>(e->size) : cchBufferMax - 1;
    std::memcpy(lpBuffer, e->data, n);
    lpBuffer[n] = 0;
    return n;
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0) return 0;
    const ResourceEntry* e = find(hInstance, MAKEINTRESOURCEA(uID), RT_STRING);
    if (!e) {
        lpBuffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    std::u16string w = widen(std::string_view(reinterpret_cast<const char*>(e->data), e->size));
    int n = static_cast<int>(w.size()) < cchBufferMax - 1 ? static_cast<int>(w.size()) : cchBufferMax - 1;
    std::memcpy(lpBuffer, w.data(), n * sizeof(WCHAR));
    lpBuffer[n] = 0;
    return n;
}
