#include "vertical/gain_click.h"

#include <algorithm>

namespace {

constexpr int32_t kMaxStep = 63;
constexpr double powersOfThousands[15] = {1e-21, 1e-18, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1.0,
                                          1e3,   1e6,   1e9,   1e12,  1e15,  1e18, 1e21};
constexpr double oneTwoFiveBreaks[9] = {1, 2, 5, 10, 20, 50, 100, 200, 500};

// Lifts a value a few parts per million below a 1-2-5 value (0.0499999 from a float
// division) onto it, so that it is not taken for the step below.
constexpr double kLift = 1.000002;

}  // namespace

double oneTwoFiveFor(int32_t step)
{
    const int32_t n = std::clamp(step, -kMaxStep, kMaxStep) + kMaxStep;
    return powersOfThousands[n / 9] * oneTwoFiveBreaks[n % 9];
}

int32_t fastOneTwoFive(double x)
{
    x *= kLift;
    int32_t k = 14;
    while (k > 0 && !(powersOfThousands[k] <= x))
        --k;
    const double y = x * powersOfThousands[14 - k];
    int32_t j = 8;
    while (j > 0 && !(oneTwoFiveBreaks[j] <= y))
        --j;
    return 9 * k + j - kMaxStep;
}

int32_t whichOneTwoFive(double x) { return fastOneTwoFive(std::clamp(x, 1e-21, 1e21)); }

int32_t clixInRange(int32_t step)
{
    // step - step div 3 (offset to stay positive) is odd exactly when step mod 3 is 1.
    const uint32_t s = static_cast<uint32_t>(step);
    return ((s - (s + 126u) / 3u) & 1u) == 0 ? 100 : 150;
}

int32_t floatToGainClick(double gain)
{
    gain = std::clamp(gain, 1e-21, 1e21);
    const int32_t step = fastOneTwoFive(gain * 1.002);
    const int32_t fine = static_cast<int32_t>(gain * 100.0 / oneTwoFiveFor(step) - 99.5);
    return makeGainClick(step, fine);
}

double gainClickToFloat(int32_t click)
{
    return (gainClickFine(click) + 100) * 0.01 * oneTwoFiveFor(gainClickCoarse(click));
}
