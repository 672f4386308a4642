/*
 * Fixes the frame's place, size, style and class name after the base class has filled in its own.
 */
#include "MainFrame.h"

#include "user/geometry.h"

const char* const kMainFrameClass = "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}";

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The instrument's 640 x 480 screen, scaled to the screen there is.
    cs.x = 0;
    cs.y = 0;
    // Multiplying before dividing keeps the integer result exact: 640 * 1280 / 640 is 1280.
    cs.cx = 640 * GetSystemMetrics(SM_CXSCREEN) / 640;
    cs.cy = 480 * GetSystemMetrics(SM_CYSCREEN) / 480;
    cs.style = WS_POPUP | WS_VISIBLE;
    cs.dwExStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
    cs.lpszClass = kMainFrameClass;
    return TRUE;
}
