// Hi-res raw sums to signed samples: the zero raw value, the 16.16 scale's whole
// and fractional parts, the offset-binary flip and the top clamp.
#include "acquisition/hires_scale.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    uint16_t raw;
    int32_t scale;
    int16_t expected;
};

TEST(HiResScale, RawSumsBecomeSignedSamples)
{
    const Case cases[] = {
        {0, 0x00010000, -32767},          // raw 0 is never the null
        {0x8000, 0x00010000, 128},        // 0x8080 with bit 15 inverted
        {0x7F80, 0x00010000, 0},          // 0x8000 -> 0
        {0x0001, 0x00010000, -32639},     // 129 -> 0x0081 ^ 0x8000
        {0x4000, 0x00020000, 128},        // whole part 2
        {0x8000, 0x00008000, -16256},     // half: 0x8000 * 0x8000 / 65535 = 16384, + 128
        {0xFE7F, 0x00010000, 32511},      // g = 0xFEFF: the largest that is not clamped
        {0xFE80, 0x00010000, 32767},      // g = 0xFF00: clamped
        {0xFFFF, 0x00030000, 32767},
    };
    for (const Case& c : cases) {
        int16_t sample = static_cast<int16_t>(c.raw);
        scaleHiResWaveform(&sample, 1, c.scale);
        EXPECT_EQ(sample, c.expected) << std::hex << c.raw << " scale " << c.scale;
    }
}

TEST(HiResScale, TouchesExactlyCountSamples)
{
    int16_t record[3] = {0, 0, 0};
    scaleHiResWaveform(record, 2, 0x00010000);
    EXPECT_EQ(record[0], -32767);
    EXPECT_EQ(record[1], -32767);
    EXPECT_EQ(record[2], 0);
}

}  // namespace
