// The gate width rule: the width in whole samples within what the acquisition
// and the longest FFT allow, the resolution bandwidth it gives with the window,
// and the FFT length that holds it; locked maths take all four.
#include <cmath>
#include <limits>

#include "constraints/constraint_support.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"
#include "mathmeas/compiler/mathmeas_constraint_utils.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

using namespace spectral;

// Outputs: spectral_resBW (4), spectral_gateWidth (4), spectral_fftLength (4),
// spectral_interpolationRatio (4). Inputs: spectral_centerFreq (4), spectral_lock
// (4), acqMgr_mainDuration (the longest gate), acqMgr_mainRealSampleRate,
// spectral_windowType (4). Force-set flags: spectral_gateWidth (4).
int32_t spectralGateWidth(int32_t, void** args)
{
    double* resBW = arg<double>(args, 2);
    double* width = arg<double>(args, 3);
    int32_t* fft = arg<int32_t>(args, 4);
    double* ratio = arg<double>(args, 5);
    const double* centre = arg<const double>(args, 6);
    const uint32_t* lock = arg<const uint32_t>(args, 7);
    const double maxGate = *arg<const double>(args, 8);
    const double fs = *arg<const double>(args, 9);
    const uint32_t* window = arg<const uint32_t>(args, 10);
    int32_t* flags = arg<int32_t>(args, 11);

    Marks marks;
    if (!markMaths(args, {kSampleRate, kDuration}, kGateWidth, &marks))
        return 1;
    // Clients see the width even when it comes out as it was.
    for (int k = 0; k < kMaths; ++k)
        if (marks.all || marks.setting[k])
            flags[k] = -9;

    int k = 0;
    while (k < kMaths) {
        if (!marks.math[k]) {
            ++k;
            continue;
        }
        const double binWidth = windowBinWidth(window[k]);
        if (!(binWidth > 0.0))
            return 1;   // not a window: the enumeration's list cannot hold it
        const double old = dbCheckPoint->getDoubleAt(kGateWidth, static_cast<uint32_t>(k), dbErrorAssert, 0.0);
        GateResult r{};
        if (!gateFromWidth(width[k], old, fft[k], centre[k], maxGate, fs, binWidth, &r)) {
            ++k;
            continue;
        }
        if (r.error != 0 && mayReport(k, marks.setting[k], true))
            report(r.error);
        auto take = [&](int m) {
            width[m] = r.width;
            resBW[m] = r.resBW;
            fft[m] = r.fftLength;
            ratio[m] = r.ratio;
        };
        take(k);
        for (int m = k - 1; m >= 0 && lock[m] == kOn; --m)
            take(m);
        int next = k + 1;
        for (int m = k + 1; m < kMaths && lock[m - 1] == kOn; ++m) {
            take(m);
            next = m + 1;
        }
        k = next >= kMaths ? k + 1 : next;
    }
    return 0;
}

// Outputs: spectral_gateWidth (4). Inputs: spectral_resBW (4), spectral_windowType
// (4), not used (spectral_lock).
int32_t spectralResBW(int32_t, void** args)
{
    double* width = arg<double>(args, 2);
    const double* resBW = arg<const double>(args, 3);
    const uint32_t* window = arg<const uint32_t>(args, 4);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        SYS_ASSERT(notices[i].paramId == kResBW);
        const int k = noticeMath(notices[i]);
        if (notices[i].paramId != kResBW || k < 0)
            return 1;
        const double binWidth = windowBinWidth(window[k]);
        if (!(binWidth > 0.0))
            return 1;
        if (!(resBW[k] > 0.0))
            continue;
        const double w = binWidth / resBW[k];
        width[k] = w;
        for (int m = k - 1; m >= 0 && dbDirty->getEnumAt(kLock, static_cast<uint32_t>(m), dbErrorAssert, kOff) == kOn; --m)
            width[m] = w;
        for (int m = k + 1; m < kMaths && dbDirty->getEnumAt(kLock, static_cast<uint32_t>(m - 1), dbErrorAssert, kOff) == kOn; ++m)
            width[m] = w;
    }
    return 0;
}

// Output: spectral_gateLength's element. Inputs: spectral_gateWidth (4),
// acqMgr_displayedSampleInterval (1 / acqMgr_mainRealSampleRate).
int32_t spectralGateLengthGetPseudo(int32_t, void** args)
{
    const int32_t e = pseudoMath();
    if (e < 0)
        return 1;
    const double w = arg<const double>(args, 1)[e];
    const double si = *arg<const double>(args, 2);
    const double samples = si > 0.0 ? w / si + 0.5 : 0.0;
    // No interval yet, or a width no record holds: no gate.
    *arg<int32_t>(args, 0) = samples >= 0.0 && samples < std::numeric_limits<int32_t>::max()
                                 ? static_cast<int32_t>(samples)
                                 : 0;
    return 0;
}
