// The acquisition block's map layers that are not built yet: their entries exist so
// that the start-up script names every layer; a layer's hookup moves to its own
// folder when the layer arrives.
#include "mapper/acq_mapper.h"
#include "shellSym.h"

void trevanishMapInit() {}
void trevanishMapHookup() {}
void trevanishMapStartup() {}
void zvhMapHookup() {}
void vertMapHookup() {}
void autosetMapHookup() {}
void timeSyncMapInit() {}
void timeSyncMapHookup() {}
void timeSyncMapStartup() {}
void horizMapInit() {}
void horizMapHookup() {}
void horizMapStartup() {}

SHELL_FUNC(trevanishMapInit);
SHELL_FUNC(trevanishMapHookup);
SHELL_FUNC(trevanishMapStartup);
SHELL_FUNC(zvhMapHookup);
SHELL_FUNC(vertMapHookup);
SHELL_FUNC(autosetMapHookup);
SHELL_FUNC(timeSyncMapInit);
SHELL_FUNC(timeSyncMapHookup);
SHELL_FUNC(timeSyncMapStartup);
SHELL_FUNC(horizMapInit);
SHELL_FUNC(horizMapHookup);
SHELL_FUNC(horizMapStartup);
