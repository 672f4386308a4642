#include "UpdateTargets.h"

// The watchers have no updaters yet: nothing to refresh, attach or detach.
void RefreshFrontPanelLeds() {}
void AttachFrontPanelTargets(CFrontPanelBindings&) {}
void DetachFrontPanelTargets(CFrontPanelBindings&) {}
void AttachMaskDisplayTarget(CFrontPanelBindings&) {}
