// The resource chain.
#include "mfc/resource.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "kernel/module.h"
#include "mfc/gdi.h"
#include "mfc/string.h"
#include "resources/image.h"

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

namespace {

std::mutex chainLock;
HINSTANCE resourceHandle = nullptr;
std::vector<CDynLinkLibrary*> libraries;

std::vector<HINSTANCE> chain()
{
    std::lock_guard lock(chainLock);
    std::vector<HINSTANCE> out{resourceHandle ? resourceHandle : ::GetModuleHandleA(nullptr)};
    for (CDynLinkLibrary* l : libraries) out.push_back(l->m_hResource);
    return out;
}

}  // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = hModule != nullptr;
    return state.bInitialized;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state) : m_hModule(state.hModule), m_hResource(state.hResource)
{
    std::lock_guard lock(chainLock);
    libraries.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    std::lock_guard lock(chainLock);
    libraries.erase(std::remove(libraries.begin(), libraries.end(), this), libraries.end());
}

HINSTANCE AfxGetResourceHandle()
{
    std::lock_guard lock(chainLock);
    return resourceHandle ? resourceHandle : ::GetModuleHandleA(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    std::lock_guard lock(chainLock);
    resourceHandle = hInstResource;
}

HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType)
{
    for (HINSTANCE h : chain())
        if (::FindResourceA(h, lpszName, lpszType) != nullptr)
            return h;
    return nullptr;
}

int AfxLoadString(UINT nIDS, LPSTR lpszBuf, UINT nMaxBuf)
{
    if (lpszBuf == nullptr || nMaxBuf == 0)
        return 0;
    lpszBuf[0] = 0;
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEA(nIDS), RT_STRING);
    return h == nullptr ? 0 : ::LoadStringA(h, nIDS, lpszBuf, static_cast<int>(nMaxBuf));
}

BOOL CString::LoadString(UINT nID)
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEA(nID), RT_STRING);
    if (h == nullptr)
        return FALSE;
    HRSRC r = ::FindResourceA(h, MAKEINTRESOURCEA(nID), RT_STRING);
    DWORD size = ::SizeofResource(h, r);
    const char* data = static_cast<const char*>(::LockResource(::LoadResource(h, r)));
    *this = CString(data, static_cast<int>(size));
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEA(nIDResource), RT_BITMAP);
    HBITMAP b = h != nullptr ? ::LoadBitmapA(h, MAKEINTRESOURCEA(nIDResource)) : nullptr;
    return b != nullptr && Attach(b);
}
