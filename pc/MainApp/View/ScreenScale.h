// The design grid is 640 x 480; every geometry of the program is scaled by these
// factors of the primary screen (computed once) and truncated toward zero.
#pragma once

double ScreenScaleX();
double ScreenScaleY();
// n on the design grid in screen pixels, truncated toward zero.
inline int ScaleX(double n) { return static_cast<int>(n * ScreenScaleX()); }
inline int ScaleY(double n) { return static_cast<int>(n * ScreenScaleY()); }
