// Gain clicks: a gain as a 32-bit word, the signed coarse index into the 1-2-5
// sequence in the high half (index 0 is 1.0, -3 is 0.1) and the fine steps above
// that coarse value, in percent of it, in the low half. Signed comparison of two
// words orders them by gain.
#pragma once
#include <cstdint>

// Fine steps that fill the coarse step above the index: 150 from a 2, else 100.
int32_t clixInRange(int32_t coarseIndex);
// The word of a gain (clamped to 1e-21 .. 1e21); a gain 0.2 % below a 1-2-5 value
// still takes that value's coarse index.
int32_t floatToGainClick(double gain);
// (1 + fine / 100) times the 1-2-5 value of the coarse index (clamped to -63 .. 63).
double gainClickToFloat(int32_t click);

// The halves of a word and the word of two halves.
inline int16_t gainClickCoarse(int32_t click) { return static_cast<int16_t>(static_cast<uint32_t>(click) >> 16); }
inline int16_t gainClickFine(int32_t click) { return static_cast<int16_t>(static_cast<uint32_t>(click) & 0xFFFFu); }
inline int32_t makeGainClick(int32_t coarse, int32_t fine)
{
    return static_cast<int32_t>((static_cast<uint32_t>(coarse) << 16) | (static_cast<uint32_t>(fine) & 0xFFFFu));
}
