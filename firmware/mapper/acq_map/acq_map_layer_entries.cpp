// The acquisition block's map layers that are not built yet: their entries exist so
// that the start-up script names every layer; a layer's hookup moves to its own
// folder when the layer arrives.
#include "mapper/acq_mapper.h"
#include "shellSym.h"

void autosetMapHookup() {}
void timeSyncMapInit() {}
void timeSyncMapHookup() {}
void timeSyncMapStartup() {}

SHELL_FUNC(autosetMapHookup);
SHELL_FUNC(timeSyncMapInit);
SHELL_FUNC(timeSyncMapHookup);
SHELL_FUNC(timeSyncMapStartup);
