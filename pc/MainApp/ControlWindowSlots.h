// The control-window slots of the main program; created with the application
// object, deleted at shutdown. The slot manager proper comes later: here are the
// calls the frame makes into it.
#pragma once

#include "base/types.h"

class ControlWindowSlots {
public:
    ControlWindowSlots();
    virtual ~ControlWindowSlots();
    ControlWindowSlots(const ControlWindowSlots&) = delete;
    ControlWindowSlots& operator=(const ControlWindowSlots&) = delete;

    // The program's slots, null when there are none.
    static ControlWindowSlots* Current();
    // Marks a slot's window (-1: every one) for closing.
    void MarkForClose(int slot);
    void OnRecalcLayout();
    void OnBarCloseEvent(WPARAM wParam, LPARAM lParam);
};
