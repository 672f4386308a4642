// Procedural access to waveform sets held as opaque facade handles.
#pragma once
#include <cstdint>

class WfmFacade;

// The waveform's vertical position (explicit dimension 0 of record 0).
double wfmGetVerticalPosition(const WfmFacade* f);
void wfmSetVerticalPosition(WfmFacade* f, double position);
