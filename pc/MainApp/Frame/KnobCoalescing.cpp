/*
 * Sums consecutive queued messages of one knob and hands the run on when another knob's message or
 * an empty queue ends it, so turns A, B, A give three calls.
 */
#include "KnobCoalescing.h"

#include "user/message.h"

void CoalesceKnobMessages(HWND window, UINT knobMessage, int knob, int count,
                          const std::function<void(int, int)>& handle)
{
    MSG msg;
    while (PeekMessageA(&msg, window, knobMessage, knobMessage, PM_REMOVE)) {
        const int k = static_cast<int>(-static_cast<LPARAM>(msg.wParam));
        const int c = static_cast<int>(msg.lParam);
        if (k == knob) {
            count += c;
            continue;
        }
        handle(knob, count);
        knob = k;
        count = c;
    }
    handle(knob, count);
}
