// The system initialisation process ("sysInitializationProc"): passes each
// start-up phase to the acquisition, display, math and utility net managers in
// that order, waits for their four completions and acknowledges the phase to the
// start-up script; it stops after the startup phase.
#pragma once
#include "sdt.h"

extern xProcessType systemInitProcType;
extern const xInstanceSet sysInitializationProcSet;

// Its gates to the net managers, in the order the phases go out.
constexpr const char* SYSINIT_ACQ_GATE = "ACQ_GATE";
constexpr const char* SYSINIT_DSY_GATE = "DSY_GATE";
constexpr const char* SYSINIT_MATH_GATE = "MATH_GATE";
constexpr const char* SYSINIT_UTIL_GATE = "UTIL_GATE";
constexpr int SYSINIT_PHASE_COMPLETIONS = 4;
