// Gain ranges (attenuation and step gain together) and the time skew a channel's
// vertical path adds in each.
#pragma once
#include <cstdint>

constexpr int GAIN_RANGES = 12;

struct GainRange {
    float low;          // volts per division served
    float high;
    uint8_t attenuation;
    uint8_t step;
    uint8_t flags;      // GAIN_RANGE_LAST on the last row
    uint8_t zero;
};
constexpr uint8_t GAIN_RANGE_LAST = 0x80;

extern const GainRange gainRanges[GAIN_RANGES];
extern const uint8_t attenRangeOffsets[3];
extern const double timeSkewTable[GAIN_RANGES];

// Seconds: the skew of the channel's current gain range.
double verticalTimeSkew(int channel);
