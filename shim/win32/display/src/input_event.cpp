// Input events reach the window layer here, from SDL or the test socket alike.
#include <atomic>

#include "display/display.h"
#include "display_internal.h"
#include "user/input.h"

namespace win32::display {

namespace {

std::atomic<unsigned> pressesTaken{0};

}  // namespace

unsigned pressesHandled()
{
    return pressesTaken.load();
}

void handleInput(const InputEvent& e)
{
    POINT p{e.x, e.y};
    if (e.kind == InputEvent::Button || e.kind == InputEvent::Key)
        ++pressesTaken;
    switch (e.kind) {
    case InputEvent::Move: injectMouseMove(p); break;
    case InputEvent::Button: injectMouseButton(e.button, e.down, p); break;
    case InputEvent::Wheel: injectMouseWheel(e.delta, p); break;
    case InputEvent::Key: injectKey(e.vk, e.down); break;
    }
}

}  // namespace win32::display
