// Resolution-bandwidth factor of the spectral windows: resolution bandwidth x
// gate duration, in bins of the gate.
#pragma once
#include <cstdint>

// The factor for a window type enumerator (spectral_windowType), or 0.0 for any
// other value: the enumeration's list holds only the windows below, so callers
// treat 0.0 as a value that cannot be a window and refuse it instead of dividing.
double windowBinWidth(uint32_t windowType);
