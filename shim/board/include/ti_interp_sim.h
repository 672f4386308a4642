// The simulated board's two time interpolators (main and delayed). A store to GTL
// FEDGEWR (word 0x7A) with bit 0 set fires both: each draws where the trigger fell
// within one clock interval and gives the 13-bit count offset + floor(u x span),
// u uniform in [0, 1), read through MTICOUNTL/H and DTICOUNTL/H (words 0x40-0x43),
// and the done bits MTIDONE and DTIDONE (GTL 0x44 bits 3 and 4) are set. The span
// follows the interpolator's TISlowRamp DAC (chain index 47 main, 45 delayed):
// span = gain x 820 x exp(0.0013195 x (DAC - 1750)), so the power-on gains put a DAC
// of 1750 near 820 counts and one of 550 near 168, with the slopes there that the
// calibration's loop gains expect (about 1.1 and 0.22 counts a code). About one firing in a thousand is metastable:
// its interpolator's metastability bit in BTL STATUSREG (word 27: bit 1 main, bit 2
// delayed) and MMETADET/DMETADET are set, and nothing else in it may be trusted.
// With FEDGESEL REFOSC/8 or REFOSC/16 (GTL 0x45 bits 5-6) the end of each ACQINIT
// pulse fires them instead, as the reference oscillator's next edge would.
// The draws come from a fixed seed, so a run repeats.
#pragma once
#include <cstdint>

// Back door, interpolator 0 main, 1 delayed; each returns 0, -1 for another number.
// True gain and offset (counts) of the span (power-on: main 1.03 and 150, delayed
// 0.97 and 160).
int tiInterpSimSetTrue(int interpolator, double gain, int offset);
// Every firing metastable (on != 0), or only the occasional one again.
int tiInterpSimSetMetastable(int interpolator, int on);
// The count stuck at count (0 to 8191), or drawn again (count < 0).
int tiInterpSimSetStuck(int interpolator, int count);
// Firings since the reset.
int64_t tiInterpSimFirings();
// Power-on state, the random draws restarted.
void tiInterpSimReset();
