// Internal: the time interpolators' side of the simulated board.
#pragma once
#include <cstdint>

namespace acqboard {
// Attaches FEDGEWR (GTL word 0x7A); once.
void tiInterpSimInstall();
// Latches the interpolator counts (13 bits) and their metastability bits into the
// acquisition side's count words (demux_acq_sim.cpp).
void acqSideSetTiCounts(uint32_t main, uint32_t delayed, bool mainMetastable, bool delayedMetastable);
}  // namespace acqboard
