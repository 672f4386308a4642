#include "ControlWindowSlots.h"

namespace {
ControlWindowSlots* s_current = nullptr;
}

ControlWindowSlots::ControlWindowSlots() { s_current = this; }

ControlWindowSlots::~ControlWindowSlots()
{
    if (s_current == this)
        s_current = nullptr;
}

ControlWindowSlots* ControlWindowSlots::Current() { return s_current; }

// No control window is hosted yet: nothing to mark, lay out or close.
void ControlWindowSlots::MarkForClose(int) {}
void ControlWindowSlots::OnRecalcLayout() {}
void ControlWindowSlots::OnBarCloseEvent(WPARAM, LPARAM) {}
