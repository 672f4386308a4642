// Locking: math k+1 follows math k. The lock copy itself and the one-value
// settings that follow a lock both ways.
#include "constraints/constraint_support.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"

using namespace spectral;

namespace {

template <typename T>
int32_t followLock(void** args)
{
    T* value = arg<T>(args, 2);
    const uint32_t* lock = arg<const uint32_t>(args, 3);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        const int k = noticeMath(notices[i]);
        if (k < 0)
            return 1;
        if (k > 0 && lock[k - 1] == kOn)
            value[k - 1] = value[k];
        if (k < kMaths - 1 && lock[k] == kOn)
            value[k + 1] = value[k];
    }
    return 0;
}

}  // namespace

// Outputs: spectral_centerFreq, spectral_freqSpan, spectral_gatePosition,
// spectral_gateWidth, spectral_resBW, spectral_phaseSuppress,
// spectral_refLevelOffset (doubles), spectral_windowType, spectral_phaseUnwrap
// (enumerators), four each. Input: not used (spectral_lock).
int32_t spectralLock(int32_t, void** args)
{
    constexpr int kDoubles = 7, kEnums = 2;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int k = noticeMath(notices[i]);
        if (k < 0)
            return 1;
        if (k == kMaths - 1)
            continue;
        for (int a = 0; a < kDoubles; ++a) {
            double* v = arg<double>(args, 2 + a);
            v[k + 1] = v[k];
        }
        for (int a = 0; a < kEnums; ++a) {
            uint32_t* v = arg<uint32_t>(args, 2 + kDoubles + a);
            v[k + 1] = v[k];
        }
    }
    return 0;
}

// Output: spectral_phaseSuppress (4). Input: spectral_lock (4).
int32_t spectralPhaseSuppress(int32_t, void** args) { return followLock<double>(args); }
// Output: spectral_phaseUnwrap (4). Input: spectral_lock (4).
int32_t spectralPhaseUnwrap(int32_t, void** args) { return followLock<uint32_t>(args); }
// Output: spectral_windowType (4). Input: spectral_lock (4).
int32_t spectralWindowType(int32_t, void** args) { return followLock<uint32_t>(args); }
