// The video overlay: the instrument's acquisition picture comes in through the
// video port and shows wherever the view paints the key colour 16/16/16. One
// overlay for the program, on the user-interface thread.
#pragma once

#include "ddraw/ddraw.h"
#include "gdi/gdi.h"

class CView;

// 0, or the failing step's result (the overlay then goes as far as it got). Without
// DirectDraw the program goes on without overlay and 0 is returned.
HRESULT StartVideoOverlay(CView* view, bool fullHeight);
// Stops the video and releases every DirectDraw object.
void StopVideoOverlay();
// At each view drawing: a lost surface is made again (full height for even layouts,
// half for odd ones) and an overlay hidden meanwhile shown in the stored mode.
// 1 without an overlay surface, else 0.
int RestoreVideoOverlay(CView* view, int layout);
// Source and destination of the overlay for mode 1 (405 lines) or 0 (203 lines).
void CalculateOverlay(CView* view, RECT* source, RECT* destination, int mode);
void SetOverlayColourKey(COLORREF colour);
// The pixel value of a colour on the screen the overlay is keyed on.
DWORD ColourToSurfaceValue(void* surface, COLORREF colour);
void SetChipRegister(CView* view, int index, int value);
void SetOverlayRegisters(CView* view, int mode);
// 1 on Windows 95/98 (and when the platform is not recognised), 0 on Windows NT.
int IsWindows9x();

// For tests: whether a surface exists, whether the overlay is shown, its mode.
bool VideoOverlayExists();
bool VideoOverlayShown();
int VideoOverlayMode();
// The overlay surface (null without one), whose picture the remote snapshot copies.
LPDIRECTDRAWSURFACE VideoOverlaySurface();
