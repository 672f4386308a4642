/*
 * Divides the primary screen's size by the design grid, ignoring later resolution changes.
 */
#include "ScreenScale.h"

#include "user/geometry.h"

double ScreenScaleX()
{
    static const double s = GetSystemMetrics(SM_CXSCREEN) / 640.0;
    return s;
}

double ScreenScaleY()
{
    static const double s = GetSystemMetrics(SM_CYSCREEN) / 480.0;
    return s;
}
