// The control-window slots of the main program; created with the application
// object, deleted at shutdown.
#pragma once

class ControlWindowSlots {
public:
    ControlWindowSlots() = default;
    virtual ~ControlWindowSlots() = default;
};
