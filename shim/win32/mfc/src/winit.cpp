// The framework's start for programs that run no application loop.
#include "mfc/winit.h"

#include "kernel/module.h"
#include "mfc/resource.h"

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    if (hInstance == nullptr)
        hInstance = GetModuleHandleA(nullptr);
    if (hInstance == nullptr)
        return FALSE;
    AfxSetResourceHandle(hInstance);
    if (CWinApp* app = AfxGetApp()) {
        app->m_hInstance = hInstance;
        app->m_lpCmdLine = lpCmdLine;
        app->m_nCmdShow = nCmdShow;
    }
    return TRUE;
}
