// The paint cycle: update regions kept as rectangles of client pixels, WM_PAINT
// made when the thread's queue holds nothing else (one per window, covering every
// invalidation since the last paint), BeginPaint/EndPaint with WM_ERASEBKGND and
// the class brush, and DCs on windows (their children and the siblings above them
// clipped away) and on the screen.
#pragma once

#include <memory>

#include "gdi/surface.h"
#include "user/geometry.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

#define WM_PAINT 0x000F
#define WM_ERASEBKGND 0x0014

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400

// GetSysColor's fixed table (see docs/architecture.md); other indexes answer grey.
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_WINDOWTEXT 8
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// Null hWnd: every window of the calling process.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// The region's pixels (client coordinates) wait to be painted.
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
// FALSE when nothing waits to be painted; lpRect gets the bounding rectangle.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// Sends WM_PAINT at once when the window has something to paint.
BOOL UpdateWindow(HWND hWnd);
// A region, when given, takes the rectangle's place.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Inverts every other pixel of the rectangle's 1-pixel frame (those whose x + y is
// even in device units); drawn twice, it leaves the picture as it was.
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);
// Null: the screen (the composed top-level windows). The desktop window: a copy of
// the composed screen as it is at the call (this program's windows over the
// desktop's black; other programs' windows are not in it).
HDC GetDC(HWND hWnd);
HWND GetDesktopWindow();
int ReleaseDC(HWND hWnd, HDC hDC);
DWORD GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);

namespace win32 {

// The desktop's handle: no window of any program has it.
inline HWND desktopWindow()
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10000));
}

// The screen as the visible top-level windows of this process compose it, bottom
// to top (what the display shows, and what a capture saves).
std::shared_ptr<gdi::Surface> composeScreen();
// A copy of one window's pixels (its whole rectangle, frame included); null for no window.
std::shared_ptr<gdi::Surface> captureWindow(HWND hWnd);

}  // namespace win32
