// The window layer's link to a display: told whenever a top-level window's pixels,
// position or visibility change. The display module installs itself; without one
// the screen is only the composed buffer (win32::composeScreen).
#pragma once

#include "base/geometry.h"

namespace win32 {

namespace gdi {
struct Surface;
}

class DisplaySink {
public:
    virtual ~DisplaySink() = default;
    // Any thread; hwnd is a top-level window of this process (or one just destroyed),
    // null when what the screen overlay shows changed.
    virtual void topLevelChanged(HWND hwnd) = 0;
    // Any thread: the program put the pointer at a screen point (SetCursorPos).
    virtual void pointerSet(POINT) {}
};

void setDisplaySink(DisplaySink* sink);

// What the display shows over the windows without its being in their pixels (a
// video overlay): it changes a copy of screen pixels whose (0, 0) lies at `origin`.
// The display's windows and its `save screen` capture pass through it; GDI reads
// of windows and the screen never do.
class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    virtual void merge(gdi::Surface& pixels, POINT origin) = 0;
};
void setScreenOverlay(ScreenOverlay* overlay);
void mergeScreenOverlay(gdi::Surface& pixels, POINT origin);
// Any thread: the overlay's picture changed, the display brings itself up to date.
void screenOverlayChanged();
void displayPointerSet(POINT screen);
// Tells the display of a change of the window's top-level window.
void displayChanged(HWND hwnd);
// True when no thread of this process has a message waiting, a send being served
// or a window to paint.
bool allQueuesIdle();

}  // namespace win32
