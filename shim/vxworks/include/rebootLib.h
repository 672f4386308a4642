// Reboot hooks: routines the board runs, in the order they were added, before it
// goes down in an orderly way (the firmware's power-off path).
#pragma once
#include "vxWorks.h"

typedef void (*REBOOT_HOOK)(int startType);

// Adds a hook; ERROR only for a null routine.
STATUS rebootHookAdd(REBOOT_HOOK hook);
