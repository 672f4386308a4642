// Pixmap waveforms on the screen. Least form until pixmap rendering is built: a
// pixmap draw is counted in the display's call log (dsy_draw.h) and draws nothing.
#pragma once
#include <cstdint>

class WfmFacade;
struct DsyTraceSetup;
struct DsyTxEntry;

void dsyCookPixmap(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry* entry, int32_t zoom);
