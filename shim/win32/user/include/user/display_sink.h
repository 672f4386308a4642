// The window layer's link to a display: told whenever a top-level window's pixels,
// position or visibility change. The display module installs itself; without one
// the screen is only the composed buffer (win32::composeScreen).
#pragma once

#include "base/geometry.h"

namespace win32 {

class DisplaySink {
public:
    virtual ~DisplaySink() = default;
    // Any thread; hwnd is a top-level window of this process (or one just destroyed).
    virtual void topLevelChanged(HWND hwnd) = 0;
    // Any thread: the program put the pointer at a screen point (SetCursorPos).
    virtual void pointerSet(POINT) {}
};

void setDisplaySink(DisplaySink* sink);
void displayPointerSet(POINT screen);
// Tells the display of a change of the window's top-level window.
void displayChanged(HWND hwnd);
// True when no thread of this process has a message waiting, a send being served
// or a window to paint.
bool allQueuesIdle();

}  // namespace win32
