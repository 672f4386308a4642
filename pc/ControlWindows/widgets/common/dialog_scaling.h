// Fitting a panel's child dialog, designed at a fixed size, into the area its
// control has: placed, then every child scaled by the one horizontal ratio.
// Header code: every module that uses it compiles its own copy.
#pragma once

#include "controls/dialog.h"
#include "user/geometry.h"
#include "user/window.h"

// Layouts are designed for a 640 by 480 screen; fixed when the module loads.
inline const double g_horizontalScale = GetSystemMetrics(SM_CXSCREEN) * 0.0015625;
inline const double g_verticalScale = GetSystemMetrics(SM_CYSCREEN) / 480.0;

inline void ScaleChildWindows(HWND dialog, double factor)
{
    int n = 0;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child && n < 501; child = ::GetWindow(child, GW_HWNDNEXT), ++n) {
        RECT r;
        ::GetWindowRect(child, &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ::ScreenToClient(dialog, &tl);
        ::ScreenToClient(dialog, &br);
        const int left = static_cast<int>(factor * tl.x);
        const int top = static_cast<int>(factor * tl.y);
        const int width = static_cast<int>(factor * br.x) - left;
        const int height = static_cast<int>(factor * br.y) - top;
        ::SetWindowPos(child, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

inline int PlaceAndScaleDialog(HWND dialog, int left, int top, int right, int bottom)
{
    RECT r;
    ::GetWindowRect(dialog, &r);
    const int formerWidth = r.right - r.left;
    ::SetWindowPos(dialog, HWND_TOP, left, top, right, bottom, SWP_SHOWWINDOW);
    const double factor = formerWidth > 0 ? static_cast<double>(right - left) / formerWidth : 1.0;
    ScaleChildWindows(dialog, factor);
    return 1;
}
