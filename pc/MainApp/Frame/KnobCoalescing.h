// Knob steps queued for the frame are taken together: the front panel sends a
// message per detent, and the instrument should see one step per turn.
#pragma once

#include <functional>

#include "base/types.h"

// From a knob message (knob, count) on: while further knob messages wait in the
// window's queue they are taken out and summed per knob run; each run, in queue
// order, is handled once. wParam of a knob message is the negated knob number.
void CoalesceKnobMessages(HWND window, UINT knobMessage, int knob, int count,
                          const std::function<void(int knob, int count)>& handle);
