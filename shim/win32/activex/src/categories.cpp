// The component-category manager on the registry: HKCR\Component Categories\{catid}
// with one description per locale (hexadecimal name), and a class's
// Implemented Categories.
#include <atomic>
#include <cstdio>

#include "activex/oleifaces.h"
#include "base/text.h"
#include "registry/registry.h"

namespace {

// The number is written in lower-case hexadecimal without prefix or leading zeros, so locale
// 0x0409 gives the value name "409".
std::string lcidName(LCID lcid)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(lcid));
    return buf;
}

// Opens the key if it exists already, so registering the same thing twice succeeds. A caller that
// passes out owns the handle and must close it; without out it is closed here.
bool createKey(const std::string& path, HKEY* out = nullptr)
{
    HKEY k;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != 0)
        return false;
    if (out) *out = k;
    else RegCloseKey(k);
    return true;
}

bool hasSubkeys(const std::string& path)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != 0) return false;
    char name[256];
    DWORD n = sizeof name;
    // Asking for index 0 is enough to know whether there is one. A key that cannot be opened
    // counts as having none.
    bool any = RegEnumKeyExA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr) == 0;
    RegCloseKey(k);
    return any;
}

struct CatRegister final : ICatRegister {
    // Starts at 1: that is the reference AfxCreateCatRegister hands to its caller.
    std::atomic<ULONG> refs{1};
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ICatRegister)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        ULONG n = --refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT RegisterCategories(ULONG count, CATEGORYINFO info[]) override
    {
        for (ULONG i = 0; i < count; ++i) {
            HKEY k;
            // A failure ends the loop at once; the categories written before it stay registered.
            if (!createKey("Component Categories\\" + win32::guidText(info[i].catid), &k)) return E_FAIL;
            std::u16string w(info[i].szDescription);
            if (w.size() > 127) w.resize(127);
            std::string d = win32::narrow(w);
            // The locale is the value's name, so a second locale adds a description beside the
            // first. The size counts the terminating null, which REG_SZ data includes.
            LONG r = RegSetValueExA(k, lcidName(info[i].lcid).c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(d.c_str()), static_cast<DWORD>(d.size() + 1));
            RegCloseKey(k);
            if (r != 0) return E_FAIL;
        }
        return S_OK;
    }
    HRESULT UnRegisterCategories(ULONG count, CATID ids[]) override
    {
        // Results are not looked at, so a category that is not there does not fail the call.
        for (ULONG i = 0; i < count; ++i)
            RegDeleteKeyA(HKEY_CLASSES_ROOT, ("Component Categories\\" + win32::guidText(ids[i])).c_str());
        return S_OK;
    }
    HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID ids[]) override
    {
        std::string base = "CLSID\\" + win32::guidText(clsid) + "\\Implemented Categories";
        // RegCreateKeyExA makes the missing keys of the path too, so base needs no step of its
        // own.
        for (ULONG i = 0; i < count; ++i)
            if (!createKey(base + "\\" + win32::guidText(ids[i]))) return E_FAIL;
        return S_OK;
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID ids[]) override
    {
        std::string base = "CLSID\\" + win32::guidText(clsid) + "\\Implemented Categories";
        for (ULONG i = 0; i < count; ++i) RegDeleteKeyA(HKEY_CLASSES_ROOT, (base + "\\" + win32::guidText(ids[i])).c_str());
        // The parent key goes with its last category; while another is left it stays.
        if (!hasSubkeys(base)) RegDeleteKeyA(HKEY_CLASSES_ROOT, base.c_str());
        return S_OK;
    }
};

}  // namespace

HRESULT AfxCreateCatRegister(ICatRegister** pp)
{
    if (!pp) return E_POINTER;
    *pp = new CatRegister;
    return S_OK;
}
