// Critical section for hardware-update code that also detects interrupt handlers
// touching the protected hardware while a task holds it. Interrupt handlers are
// not excluded: they only leave a mark that the holder reports when it lets go.
#pragma once
#include <cstdint>
#include "platform/crit_section.h"

class AccessMutex : public CritSection {
public:
    // 0 idle, 2 armed (a task holds access); bit 0 set by an interrupt while armed.
    uint32_t collisionState = 0;
};

// The handle is a static of the caller, null until the first task obtains access.
void obtainAccess(AccessMutex** handle);
void relinquishAccess(AccessMutex* mutex);
void restartCollisionDetectorOf(AccessMutex* mutex);
// Reads and clears the state; true when an interrupt collided since it was armed.
bool interruptCollidedWith(AccessMutex* mutex);
