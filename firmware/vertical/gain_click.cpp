#include "vertical/gain_click.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMaxCoarse = 63;

int32_t floorDiv3(int32_t i) { return i >= 0 ? i / 3 : -((-i + 2) / 3); }

double oneTwoFive(int32_t index)
{
    static const double mantissa[3] = {1.0, 2.0, 5.0};
    const int32_t decade = floorDiv3(index);
    return mantissa[index - 3 * decade] * std::pow(10.0, decade);
}

}  // namespace

int32_t clixInRange(int32_t coarseIndex) { return (coarseIndex + 126) % 3 == 1 ? 150 : 100; }

int32_t floatToGainClick(double gain)
{
    gain = std::clamp(gain, 1e-21, 1e21);
    const double target = gain * 1.002;
    int32_t index = 3 * static_cast<int32_t>(std::floor(std::log10(target)));
    // The logarithm only estimates; the comparisons decide.
    while (oneTwoFive(index + 1) <= target)
        ++index;
    while (oneTwoFive(index) > target)
        --index;
    const int32_t fine = static_cast<int32_t>(gain * 100.0 / oneTwoFive(index) - 99.5);
    return makeGainClick(index, fine);
}

double gainClickToFloat(int32_t click)
{
    const int32_t coarse = std::clamp<int32_t>(gainClickCoarse(click), -kMaxCoarse, kMaxCoarse);
    return (1.0 + gainClickFine(click) / 100.0) * oneTwoFive(coarse);
}
