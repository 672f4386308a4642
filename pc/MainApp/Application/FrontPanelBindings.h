// The main program's long-lived parameter objects: made once at start-up, in a
// fixed order, used by the knobs, keys, LEDs, menus and view, released at shutdown.
#pragma once

#include <array>

#include "ErrorDisplay.h"
#include "param_base.h"
#include "typed_params.h"

class CFrontPanelBindings {
public:
    static constexpr int kFixedCount = 79;
    static constexpr int kModelCount = 11;
    // The fixed list in binding order ("measMgr_snapshot" twice), then the model's.
    static const char* const kFixedNames[kFixedCount];
    static const char* const kModelNames[kModelCount];

    CFrontPanelBindings();
    ~CFrontPanelBindings();
    // The program's bindings (the last made), null when there are none.
    static CFrontPanelBindings* Current();
    CFrontPanelBindings(const CFrontPanelBindings&) = delete;
    CFrontPanelBindings& operator=(const CFrontPanelBindings&) = delete;

    int AddErrorTarget();
    // False at the first parameter that cannot be bound; those bound so far stay.
    bool Bind();
    bool BindModelSpecific();
    void AttachTargets();
    void DetachTargets();
    void Release();

    // The object of the fixed list's entry, or of the first entry of that name; null when not bound.
    CParamBase* Fixed(int k) const { return m_fixed[k]; }
    CParamBase* Get(const char* name) const;

    CParamFloatList gainRequest;
    ErrorDisplayTarget errorTarget;
    bool bindingsComplete = false;
    bool targetsAttached = false;

private:
    static CParamBase* bindOne(const char* name);
    std::array<CParamBase*, kFixedCount> m_fixed{};
    std::array<CParamBase*, kModelCount> m_model{};
};

// The program's bindings are complete: set once by the application after they all
// bound, read by whoever draws only then (the status line).
bool ProgramBindingsComplete();
void SetProgramBindingsComplete(bool complete);
