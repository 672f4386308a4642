// The vertical bandwidth steps: 12 decades (1 Hz to 900 GHz) times 15 mantissas,
// 180 steps. A range code holds the decade in bits 8-11 and the mantissa index
// (0-14) in bits 0-3; the steps' enumerators are bandwidthEnums in code order
// (decade * 15 + mantissa index).
#pragma once
#include <cstdint>

#define VERT_BW_NUM_MANTISSAS 15
#define VERT_BW_NUM_DECADES 12
#define VERT_BW_NUM_STEPS (VERT_BW_NUM_MANTISSAS * VERT_BW_NUM_DECADES)
#define VERT_BW_NUM_BREAKPOINTS 14

extern const float vertBWMantissas[VERT_BW_NUM_MANTISSAS];
// Mantissa * 1000 at the geometric mean of neighbouring steps.
extern const int16_t BwBreakpoints[VERT_BW_NUM_BREAKPOINTS];
extern const uint32_t bandwidthEnums[VERT_BW_NUM_STEPS];

// The code of the nearest step; hertz is first clamped to [1, 9e11].
uint16_t vertBWRangeForFloat(double hertz);
uint32_t vertEnumForBWRange(uint16_t code);
// Code of the enumerator's position; 0xC00 (position 180) for one that is no step.
uint16_t vertRangeForEnumBW(uint32_t enumerator);
float vertFloatBWforRange(uint16_t code);
uint32_t vertEnumForFloatBW(double hertz);
// The nearest step, in hertz.
float vertDetentBW(double hertz);
float vertFloatForEnumBW(uint32_t enumerator);
