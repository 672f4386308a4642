#include "vertical/gain_click.h"

#include <algorithm>

namespace {

constexpr int32_t kMaxStep = 63;
constexpr double powersOfThousands[15] = {1e-21, 1e-18, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1.0,
                                          1e3,   1e6,   1e9,   1e12,  1e15,  1e18, 1e21};
constexpr double oneTwoFiveBreaks[9] = {1, 2, 5, 10, 20, 50, 100, 200, 500};
constexpr float powersOfThousandsF[15] = {1e-21f, 1e-18f, 1e-15f, 1e-12f, 1e-9f, 1e-6f, 1e-3f, 1.0f,
                                          1e3f,   1e6f,   1e9f,   1e12f,  1e15f,  1e18f, 1e21f};
constexpr float oneTwoFiveBreaksF[9] = {1, 2, 5, 10, 20, 50, 100, 200, 500};

// Lifts a value a few parts per million below a 1-2-5 value (0.0499999 from a float
// division) onto it, so that it is not taken for the step below.
constexpr float kLift = 1.000002f;

}  // namespace

double oneTwoFiveFor(int32_t step)
{
    const int32_t n = std::clamp(step, -kMaxStep, kMaxStep) + kMaxStep;
    return powersOfThousands[n / 9] * oneTwoFiveBreaks[n % 9];
}

int32_t fastOneTwoFive(float x)
{
    x *= kLift;
    int32_t k = 14;
    while (k > 0 && !(powersOfThousandsF[k] <= x))
        --k;
    const float y = x * powersOfThousandsF[14 - k];
    int32_t j = 8;
    while (j > 0 && !(oneTwoFiveBreaksF[j] <= y))
        --j;
    return 9 * k + j - kMaxStep;
}

int32_t whichOneTwoFive(float x) { return fastOneTwoFive(std::clamp(x, 1e-21f, 1e21f)); }

int32_t clixInRange(int32_t step)
{
    // step - step div 3 (offset to stay positive) is odd exactly when step mod 3 is 1.
    const uint32_t s = static_cast<uint32_t>(step);
    return ((s - (s + 126u) / 3u) & 1u) == 0 ? 100 : 150;
}

int32_t floatToGainClick(double gain)
{
    gain = std::clamp(gain, 1e-21, 1e21);
    const int32_t step = fastOneTwoFive(static_cast<float>(gain * 1.002));
    const int32_t fine = static_cast<int32_t>(gain * 100.0 / oneTwoFiveFor(step) - 99.5);
    return makeGainClick(step, fine);
}

double gainClickToFloat(int32_t click)
{
    return (gainClickFine(click) + 100) * 0.01 * oneTwoFiveFor(gainClickCoarse(click));
}
