#include "vertical/gain_merit.h"

int32_t noisyGainPolicy = 0;

namespace {

// [policy][attenuation: 100X, 10X, 1X][step: 1, 2, 5, 10, 20, 50 mV]. The noisy
// policy prefers any setting of a higher attenuation over more step gain.
const uint8_t gainMeritTable[2][3][6] = {
    {{9, 10, 11, 15, 17, 18}, {4, 5, 6, 12, 14, 16}, {1, 2, 3, 7, 8, 13}},
    {{13, 14, 15, 16, 17, 18}, {7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6}},
};

uint32_t modulo(int32_t value, uint32_t n)
{
    const int32_t r = value % static_cast<int32_t>(n);
    return static_cast<uint32_t>(r < 0 ? r + static_cast<int32_t>(n) : r);
}

}  // namespace

uint8_t gainMerit(int32_t attenuationSetting, int32_t stepSetting)
{
    return gainMeritTable[noisyGainPolicy != 0 ? 1 : 0][modulo(attenuationSetting, 3)][modulo(stepSetting, 6)];
}
