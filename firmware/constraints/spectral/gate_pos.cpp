// The gate position rule: the gate's centre lies on the sample grid with the
// whole gate inside the record.
#include <cmath>

#include "constraints/constraint_support.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"

using namespace spectral;

namespace {

// Rounding a value near a grid point can move it by one unit in the last place;
// a few passes settle it.
constexpr int kGridPasses = 8;

}  // namespace

// Outputs: spectral_gatePosition (4), spectral_gateWidth (4: the gate's other
// value, which follows the lock with the position). Inputs: spectral_lock (4),
// acqMgr_mainDuration, spectral_gateWidth (4), acqMgr_mainRealSampleRate,
// acqMgr_mainTimeOfFirstPoint.
int32_t spectralGatePosition(int32_t, void** args)
{
    double* position = arg<double>(args, 2);
    double* second = arg<double>(args, 3);
    const uint32_t* lock = arg<const uint32_t>(args, 4);
    const double duration = *arg<const double>(args, 5);
    const double* width = arg<const double>(args, 6);
    const double fs = *arg<const double>(args, 7);
    const double start = *arg<const double>(args, 8);

    Marks marks;
    if (!markMaths(args, {kSampleRate, kDuration, kTimeOfFirstPoint}, 0, &marks))
        return 1;
    if (!(fs > 0.0) || !std::isfinite(fs))
        return 0;
    const double si = 1.0 / fs;
    const double end = start + duration;
    auto grid = [&](double t) { return std::floor(t * fs + 0.5) * si; };
    for (int k = 0; k < kMaths; ++k) {
        if (!marks.math[k])
            continue;
        const double hw = width[k] / 2.0;
        const double lo = grid(start + hw);
        const double hi = grid(end - hw);
        if (lo > hi)
            continue;
        double p = position[k];
        if (p <= lo) {
            p = lo;
        } else if (p >= hi) {
            p = hi;
        } else {
            for (int pass = 0; pass < kGridPasses; ++pass) {
                const double q = grid(p);
                if (q == p)
                    break;
                p = q;
            }
            p = std::fmin(std::fmax(p, lo), hi);
        }
        position[k] = p;
        if (k > 0 && lock[k - 1] == kOn) {
            position[k - 1] = p;
            second[k - 1] = second[k];
        }
        if (k < kMaths - 1 && lock[k] == kOn) {
            position[k + 1] = p;
            second[k + 1] = second[k];
            ++k;
        }
    }
    return 0;
}
