// The 1-2-5 sequence and gain clicks.
//
// A step number n names powersOfThousands[(n + 63) / 9] * {1, 2, 5, 10, ... 500}[(n + 63) % 9]:
// step 0 is 1.0, step 3 is 10, step -9 is 0.001; steps run from -63 to 63.
// A gain click is a gain as a 32-bit word: the signed step in the high half, the fine
// clicks above that step, in percent of it, in the low half. Signed comparison of two
// words orders them by gain.
#pragma once
#include <cstdint>

// The value of a step (clamped to -63 .. 63).
double oneTwoFiveFor(int32_t step);
// The step at or just below x; x a few parts per million below a 1-2-5 value still
// takes that value. Single precision, as the gains are.
int32_t fastOneTwoFive(float x);
// fastOneTwoFive of x clamped to 1e-21 .. 1e21.
int32_t whichOneTwoFive(float x);

// Fine clicks that fill a step: 150 from a 2 (up to the 5), else 100.
int32_t clixInRange(int32_t step);
// The word of a gain (clamped to 1e-21 .. 1e21); a gain 0.2 % below a 1-2-5 value
// still takes that value's step.
int32_t floatToGainClick(double gain);
// (fine + 100) percent of the step's value.
double gainClickToFloat(int32_t click);

// The halves of a word and the word of two halves.
inline int16_t gainClickCoarse(int32_t click) { return static_cast<int16_t>(static_cast<uint32_t>(click) >> 16); }
inline int16_t gainClickFine(int32_t click) { return static_cast<int16_t>(static_cast<uint32_t>(click) & 0xFFFFu); }
inline int32_t makeGainClick(int32_t coarse, int32_t fine)
{
    return static_cast<int32_t>((static_cast<uint32_t>(coarse) << 16) | (static_cast<uint32_t>(fine) & 0xFFFFu));
}
