// The display side of the mask test: applying a trace of the mask source to the
// mask. A vector trace is rendered into the mask template first and counted only
// when the hardware saw it touch the mask; a pixel map is counted directly. An
// acquisition that added hits is a violation, handed to the running test. No
// autofit yet. The display executor's task only.
#pragma once
#include <cstdint>

class WfmFacade;
struct DsyTraceSetup;

void dsyApplyWfmToMask(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* hShift, double* vShift,
                       const WfmFacade* second);
void dsyApplyPixmapToMask(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* hShift, double* vShift);
