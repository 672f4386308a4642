// The output length of a spectral function: the span in bins rounded to whole
// 500-point widths and kept in the first half of the spectrum. References
// worked out by hand from the bin width fs / N.
#include "mathmeas/conversions/spectral_output_length.h"

#include <gtest/gtest.h>

namespace {

TEST(SpectralOutputLength, TheSpanInBinsRoundedToWidthsOf500AndKeptInTheFirstHalf)
{
    const struct {
        const char* what;
        long fft;
        double dt, span, centre, points;
    } cases[] = {
        // 1e5 Hz bins: 5000 of them, from bin 0 to the half.
        {"the whole first half", 10000, 1e-9, 500e6, 250e6, 5000},
        // 1000 Hz bins: 1000 of them.
        {"1 MHz in 1 kHz bins", 100000, 1e-8, 1e6, 500e3, 1000},
        // 800 bins: 300 past a width rounds up.
        {"a remainder of 250 or more rounds up", 10000, 1e-9, 80e6, 250e6, 1000},
        // 700 bins: 200 past a width rounds down.
        {"a remainder below 250 rounds down", 10000, 1e-9, 70e6, 250e6, 500},
        // start bin 4000 - 2500 = 1500: 5000 + 1500 passes the half (5000).
        {"cut at the half", 10000, 1e-9, 500e6, 400e6, 3500},
        // start bin 0 - 2500 is before the spectrum: counted from bin 0.
        {"a start before bin 0 counts from 0", 10000, 1e-9, 500e6, 0.0, 5000},
        // 100 bins round down to no width at all.
        {"a span of less than 250 bins", 1000, 1e-9, 100e6, 250e6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(math_spectralOutputLength(c.fft, c.dt, c.span, c.centre), c.points, 1e-6);
    }
}

}  // namespace
