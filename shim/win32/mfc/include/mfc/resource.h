// The framework's resource chain: the resource handle (the program unless
// AfxSetResourceHandle names another module), then every extension module in the
// order they joined, each with its own ids. Strings, pictures and dialog templates
// are looked up along it.
#pragma once

#include "mfc/object.h"
#include "mfc/wnd.h"

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

// Records the extension module's handle (a library loaded with LoadLibrary).
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);

// While it lives, the module's resources are part of the chain.
class CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state);
    ~CDynLinkLibrary() override;
    HMODULE m_hModule;
    HMODULE m_hResource;
};

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// The first module of the chain holding that resource; null when none has it.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
// The string along the chain, cut to the buffer; 0 when no module has it.
int AfxLoadString(UINT nIDS, LPSTR lpszBuf, UINT nMaxBuf = 256);
