#include "display/dsy_prellux.h"

#include <atomic>
#include <cmath>

#include "platform/hw/zvh_hw.h"
#include "shellSym.h"

namespace {

// Break-point ratios at full brightness: the share of the range below each point.
constexpr double kBreakPointRatio[DSY_BREAK_POINTS] = {
    0.0625, 0.125, 0.1875, 0.25, 0.3125, 0.375, 0.4375, 0.5, 0.5625, 0.625, 0.6875, 0.75, 0.8125, 0.875, 0.9375};
std::atomic<int32_t> rasters{0};
std::atomic<int32_t> mapWords{0};
std::atomic<int32_t> setups{0};

}  // namespace

void calculateBreakPoints(int32_t* breakPoints, int32_t brightness, int32_t minimum, int32_t maximum)
{
    const int32_t percent = brightness < 0 ? 0 : brightness > 100 ? 100 : brightness;
    // A dimmer trace needs more hits per intensity step: the ratios bend upwards.
    const double exponent = 1.0 + (100 - percent) / 50.0;
    const double span = static_cast<double>(maximum) - minimum;
    int32_t last = minimum - 1;
    for (int i = 0; i < DSY_BREAK_POINTS; ++i) {
        auto point = static_cast<int32_t>(minimum + span * std::pow(kBreakPointRatio[i], exponent));
        if (point <= last)
            point = last + 1;   // ascending even where the curve is flat
        if (point > maximum)
            point = maximum;
        breakPoints[i] = point;
        last = point;
    }
}

void dsyPrelluxSetupEnableTx()
{
    rasters = zvhHwRasterCount();
    mapWords = zvhHwMapWords();
    ++setups;
}

int32_t dsyPrelluxRasters() { return rasters.load(); }
int32_t dsyPrelluxMapWords() { return mapWords.load(); }
int32_t dsyPrelluxSetups() { return setups.load(); }

SHELL_FUNC(dsyPrelluxSetupEnableTx);
SHELL_FUNC(dsyPrelluxRasters);
