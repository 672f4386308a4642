// The parameter watchers that keep LEDs, menu marks and status in step with the
// instrument. Their updaters come with the watchers themselves; here the program
// has the calls it makes at start-up and shutdown.
#pragma once

class CFrontPanelBindings;

// The LED updaters in their fixed order (channel display ... trigger status).
void RefreshFrontPanelLeds();
void AttachFrontPanelTargets(CFrontPanelBindings& bindings);
void DetachFrontPanelTargets(CFrontPanelBindings& bindings);
void AttachMaskDisplayTarget(CFrontPanelBindings& bindings);

// Watches calibration and diagnostics for the main program.
class CCalDiagWatcher {
public:
    CCalDiagWatcher() = default;
    virtual ~CCalDiagWatcher() = default;
};
