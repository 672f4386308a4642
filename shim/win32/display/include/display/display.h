// The display: one thread per process owns SDL2 and shows each visible top-level
// window as a borderless SDL window at its screen position, copying the window's
// pixels; SDL input goes the path of real input (win32::inject*). Without DISPLAY no
// SDL is started and the screen is the composed buffer. The test socket
// (MVL_TEST_SOCKET) lets a test list windows, inject input, wait for idle and save
// PNG captures. Both start when the library loads and stop when the program ends,
// before the libraries are torn down.
#pragma once

#include <string>

#include "base/types.h"

namespace win32::display {

// One input event as the display thread handles it, in screen pixels: the SDL
// events and the test socket's commands both come this way.
struct InputEvent {
    enum Kind { Move, Button, Wheel, Key } kind;
    int x = 0;
    int y = 0;
    int button = 0;  // 0 left, 1 right, 2 middle
    bool down = false;
    int delta = 0;   // wheel, WHEEL_DELTA units
    UINT vk = 0;
};
void handleInput(const InputEvent& e);

// Answers one test-socket command line (without its line break); the answer ends
// with "end" or is one "ok"/"error ..." line.
std::string testCommand(const std::string& line);
// A program's own test commands: lines the socket does not know go to the handler
// (on the socket's thread); false leaves them unknown.
using TestCommandHandler = bool (*)(const std::string& line, std::string& answer);
void setTestCommandHandler(TestCommandHandler handler);
// A library's own test commands, asked after the program's handler (up to 8).
void addTestCommandHandler(TestCommandHandler handler);

// Whether SDL is showing the windows (a DISPLAY was there).
bool onScreen();

}  // namespace win32::display
