// A rendered RZ eye for the pixel-map tests: seeded PRBS bits with Gaussian
// row noise and timing jitter.
#pragma once
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <random>

#include "measurements/tests/meas_record_fixture.h"

namespace meastest {

// An RZ eye: bit cells of 200 columns starting at column phase - 200, a one a
// pulse rising about cell column 60 and falling about 140 from the gap level
// to high and back (20-column ramps), a zero the low level all through; rows
// with Gaussian noise of sigma rows, each trace shifted by Gaussian jitter of
// jitter columns.
struct RzShape {
    int high = 179, low = 99, gap = 103;
    int phase = 100;
    double sigma = 0.7, jitter = 1.5;
    int traces = 3000;
    unsigned seed = 5;
    bool peaked = false;   // a triangle from the gap at 50 to high at 100 and back at 150
    // This share of the ones dips to the gap level and back, from column
    // dropFrom of the cell over two ramps of dropRamp columns.
    double dropout = 0.0;
    int dropFrom = 72, dropRamp = 16;
};

inline void renderRz(PixelMap& m, const RzShape& s)
{
    std::mt19937 rng(s.seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    uint32_t prbs = 0x35u;
    auto bit = [&prbs] {
        const uint32_t b = ((prbs >> 6) ^ (prbs >> 5)) & 1u;
        prbs = ((prbs << 1) | b) & 0x7Fu;
        return static_cast<int>(b);
    };
    for (int t = 0; t < s.traces; ++t) {
        const int bits[4] = {bit(), bit(), bit(), bit()};
        const bool drops = s.dropout > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(rng) < s.dropout;
        const double shift = s.jitter > 0.0 ? s.jitter * noise(rng) : 0.0;
        for (int c = 0; c < 500; ++c) {
            const double x = c - s.phase + 200 - shift;
            const int cell = static_cast<int>(std::floor(x / 200.0));
            const double u = x - 200.0 * cell;
            double level = s.low;
            if (cell >= 0 && cell < 4 && bits[cell]) {
                const double g = s.gap, h = s.high;
                if (u < 50 || u >= 150)
                    level = g;
                else if (s.peaked)
                    level = u < 100 ? g + (h - g) * (u - 50) / 50.0 : h - (h - g) * (u - 100) / 50.0;
                else if (u < 70)
                    level = g + (h - g) * (u - 50) / 20.0;
                else if (u < 130)
                    level = h;
                else
                    level = h - (h - g) * (u - 130) / 20.0;
                if (drops && u >= s.dropFrom && u < s.dropFrom + 2 * s.dropRamp) {
                    const double d = std::min(u - s.dropFrom, s.dropFrom + 2.0 * s.dropRamp - u) / s.dropRamp;
                    level = h - (h - g) * d;
                }
            }
            const int r = static_cast<int>(std::lround(level + (s.sigma > 0.0 ? s.sigma * noise(rng) : 0.0)));
            if (r >= 0 && r < 200)
                ++m.at(c, r);
        }
    }
}

}  // namespace meastest
