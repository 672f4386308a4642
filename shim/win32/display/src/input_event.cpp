// Input events reach the window layer here, from SDL or the test socket alike.
#include "display/display.h"
#include "user/input.h"

namespace win32::display {

void handleInput(const InputEvent& e)
{
    POINT p{e.x, e.y};
    switch (e.kind) {
    case InputEvent::Move: injectMouseMove(p); break;
    case InputEvent::Button: injectMouseButton(e.button, e.down, p); break;
    case InputEvent::Wheel: injectMouseWheel(e.delta, p); break;
    case InputEvent::Key: injectKey(e.vk, e.down); break;
    }
}

}  // namespace win32::display
