// The shell's service entries read the current record of a waveform slot
// through a read grant of the slot manager, as an executor does.
#pragma once
#include <functional>

class WfmFacade;

// Calls use with the slot's waveform while the grant holds it; false, after a
// line that begins with who, when the slot granted no waveform.
bool mathmeasDbgWithSlotRecord(const char* who, int slot, const std::function<void(WfmFacade*)>& use);
