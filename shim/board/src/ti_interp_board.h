// Internal: the time interpolators' side of the simulated board.
#pragma once
#include <cstdint>

namespace acqboard {
// Attaches FEDGEWR (GTL word 0x7A); once.
void tiInterpSimInstall();
// The end of an ACQINIT pulse, with GTL word 0x45 as it now reads: with FEDGESEL
// REFOSC/8 or REFOSC/16 the reference oscillator's edge fires the interpolators.
void tiInterpAcqInit(uint32_t acqControlWord);
// Latches the interpolator counts (13 bits) and their metastability bits into the
// acquisition side's count words (demux_acq_sim.cpp).
void acqSideSetTiCounts(uint32_t main, uint32_t delayed, bool mainMetastable, bool delayedMetastable);
}  // namespace acqboard
