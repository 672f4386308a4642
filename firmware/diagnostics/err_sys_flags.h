// Switches of the error system that the constraint functions read.
#pragma once
#include <cstdint>

// Non-zero: channel overloads are cleared without being reported (while a
// procedure that overdrives the inputs on purpose runs).
extern uint8_t ErrSysIgnoreNotifiers;
