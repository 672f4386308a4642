// The frequency span rule: a whole number of span units, at least one, at most
// Nyquist; a span typed at Nyquist stays there.
#include <cmath>

#include "platform/fuzzy_compare.h"
#include "constraints/constraint_support.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/isdb_facade.h"

using namespace spectral;

namespace {

// A span that is a multiple of u already must not lose or gain a unit to the
// rounding of the division.
constexpr double kWholeSlack = 1e-9;

}  // namespace

// Arguments 2-10: not used (spectral_centerFreq), spectral_freqSpan (4, out),
// not used (spectral_resBW), spectral_gateLength (4), not used
// (acqMgr_mainDuration), spectral_lock (4), not used (acqMgr_mainTimeOfFirstPoint),
// acqMgr_mainRealSampleRate, not used (acqMgr_mainSampleInterval).
int32_t spectralFreqSpan(int32_t, void** args)
{
    double* span = arg<double>(args, 3);
    const int32_t* length = arg<const int32_t>(args, 5);
    const uint32_t* lock = arg<const uint32_t>(args, 7);
    const double fs = *arg<const double>(args, 9);

    bool marked[kMaths] = {};
    bool userSet[kMaths] = {};
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        if (notices[i].paramId == kSampleRate) {
            for (bool& m : marked)
                m = true;
            break;
        }
        const int k = noticeMath(notices[i]);
        if (k < 0)
            return 1;
        // A resolution bandwidth that only follows a new window leaves the span.
        if (notices[i].paramId == kResBW && !RecallInProgress &&
            dbDirty->getEnumAt(kWindowType, static_cast<uint32_t>(k), dbErrorAssert, 0) !=
                dbCheckPoint->getEnumAt(kWindowType, static_cast<uint32_t>(k), dbErrorAssert, 0))
            continue;
        marked[k] = true;
        userSet[k] = userSet[k] || notices[i].paramId == kFreqSpan;
    }

    const double nyquist = fs * 0.5;
    for (int k = 0; k < kMaths; ++k) {
        if (!marked[k])
            continue;
        const double u = spanUnit(length[k], fs);
        // A gate too short for one unit below Nyquist leaves no span to choose.
        if (!std::isfinite(u) || !(u > 0.0) || fuzzyDoubleCompare(u, nyquist) > 0)
            continue;
        double s = span[k];
        const bool mayWarn = userSet[k] && mayReport(k, true, false);
        if (s < u) {
            s = u;
            if (mayWarn)
                report(errSpanLow);
        } else if (s > nyquist) {
            s = nyquist;
            if (mayWarn)
                report(errSpanHigh);
        }
        const double old = dbCheckPoint->getDoubleAt(kFreqSpan, static_cast<uint32_t>(k), dbErrorAssert, 0.0);
        const double tolerance = s * 4e-8;
        auto up = [&] { return std::fmin(std::ceil(s / u - kWholeSlack) * u, nyquist); };
        if (!userSet[k]) {
            s = up();
        } else if (std::fabs(s - old) < tolerance) {
            // unchanged
        } else if (std::fabs(s - nyquist) < tolerance) {
            s = nyquist;
        } else if (s < old) {
            s = std::fmax(std::floor(s / u + kWholeSlack) * u, u);
        } else {
            s = up();
        }
        span[k] = s;
        if (k > 0 && lock[k - 1] == kOn)
            span[k - 1] = s;
        if (k < kMaths - 1 && lock[k] == kOn) {
            span[k + 1] = s;
            ++k;
        }
    }
    return 0;
}

// The requested span is only remembered; the span itself follows spectral_freqSpan.
int32_t spectralFreqSpanReq(int32_t, void**) { return 0; }
