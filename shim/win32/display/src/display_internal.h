// Between the display thread, the test socket and the library's start.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry.h"

namespace win32::display {

// Starts SDL's thread when DISPLAY names a server; false without one, and once
// the program is ending.
bool startDisplayThread();
// Called on the thread that loads the library: when that is the main thread, its
// end (the program's end) stops the display thread before anything else goes.
// Notes the process too: a forked child stops nothing of its parent's.
void watchMainThreadEnd();
// Tells the display thread to bring its windows up to date.
void postChange(bool awaited = true);
// Whether the server shows every awaited change told so far (true without SDL).
bool displayUpToDate();
// Tells the display thread to put the server's pointer at a screen point.
void postWarp(POINT screen);
// The SDL event type carrying an injected InputEvent (0 before SDL starts).
std::uint32_t injectedEvent();
void setInjectedEvent(std::uint32_t type);
// This process's top-level windows, hidden ones included.
std::vector<HWND> localTopLevels();
void startTestSocket();
// Stops the test socket's thread (idempotent): a command being answered is
// finished first.
void stopTestSocket();
// Registers the program-end stop of the display and the test socket as an exit
// handler (for an end that comes by exit() from another thread than main).
void stopAtExit();
// Button and key events handed to the window layer so far (from SDL or the socket).
unsigned pressesHandled();
// The screen point of an X pointer event (SDL's SDL_SYSWMEVENT before the mouse
// event it becomes); false for any other event.
bool x11RootPoint(const union SDL_Event& ev, int& x, int& y);
// The pointer's screen point as the server has it now; false without X.
bool x11PointerRoot(struct SDL_Window* window, int& x, int& y);
// An X protocol error (a request on a window the server has just taken down) is
// logged instead of ending the program from the display thread, as Xlib's own
// handler does; a lost connection still ends it.
void x11KeepErrorsNonFatal();

}  // namespace win32::display
