// The centre frequency rule: the centre stays within half a span unit of 0 and
// of Nyquist, and the span and centre together stay within [0, Nyquist].
#include <cmath>

#include "platform/fuzzy_compare.h"
#include "constraints/constraint_support.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"
#include "paramdb/constraint_manager.h"

using namespace spectral;

// Outputs: spectral_centerFreq (4), spectral_gateLength (4, read only: bound among
// the outputs to keep the argument order), spectral_freqSpan (4). Inputs:
// spectral_lock (4), acqMgr_mainRealSampleRate.
int32_t spectralCenterFreq(int32_t, void** args)
{
    double* centre = arg<double>(args, 2);
    const int32_t* length = arg<const int32_t>(args, 3);
    double* span = arg<double>(args, 4);
    const uint32_t* lock = arg<const uint32_t>(args, 5);
    const double fs = *arg<const double>(args, 6);

    Marks marks;
    if (!markMaths(args, {kSampleRate}, kCenterFreq, &marks))
        return 1;
    // When the user moved the centre, the span gives way; otherwise the centre.
    const bool centreMoved =
        CmgrInitialTriggeringParam == kUICenterFreq || CmgrInitialTriggeringParam == kCenterFreq;
    const double nyquist = fs * 0.5;
    for (int k = 0; k < kMaths; ++k) {
        if (!marks.math[k])
            continue;
        const double u = spanUnit(length[k], fs);
        const double cmin = u / 2.0;
        const double cmax = nyquist - u / 2.0;
        if (!std::isfinite(u) || fuzzyDoubleCompare(cmax, cmin) < 0)
            continue;
        double c = centre[k];
        double s = span[k];
        if (fuzzyDoubleCompare(c, cmin) < 0)
            c = cmin;
        else if (fuzzyDoubleCompare(c, cmax) > 0)
            c = cmax;
        const double half = s / 2.0;
        if (centreMoved) {
            if (c + half > nyquist)
                s = std::floor(2.0 * (nyquist - c) / u) * u;
            else if (c - half < 0.0)
                s = std::floor(2.0 * c / u) * u;
            if (s < u)
                s = u;
        } else {
            if (c + half > nyquist)
                c = nyquist - half;
            if (c - half < 0.0)
                c = half;
        }
        // On a limit counts as beyond it: the user learns the range ends there.
        const bool mayWarn = mayReport(k, marks.setting[k], true);
        if (fuzzyDoubleCompare(c, cmin) <= 0) {
            c = cmin;
            if (mayWarn)
                report(errCenterLow);
        } else if (fuzzyDoubleCompare(c, cmax) >= 0) {
            c = cmax;
            if (mayWarn)
                report(errCenterHigh);
        }
        centre[k] = c;
        span[k] = s;
        if (k > 0 && lock[k - 1] == kOn) {
            centre[k - 1] = c;
            span[k - 1] = s;
        }
        if (k < kMaths - 1 && lock[k] == kOn) {
            centre[k + 1] = c;
            span[k + 1] = s;
            ++k;   // the follower has its values
        }
    }
    return 0;
}

// Outputs: spectral_setFullSpan (4), spectral_centerFreq (4), spectral_freqSpan (4).
// Input: acqMgr_mainRealSampleRate.
int32_t spectralFullSpan(int32_t, void** args)
{
    uint32_t* command = arg<uint32_t>(args, 2);
    double* centre = arg<double>(args, 3);
    double* span = arg<double>(args, 4);
    const double fs = *arg<const double>(args, 5);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int k = noticeMath(notices[i]);
        if (k < 0)
            return 1;
        if (command[k] != kStart)
            continue;
        centre[k] = fs / 4.0;
        span[k] = fs / 2.0;
        command[k] = kDone;
    }
    return 0;
}
