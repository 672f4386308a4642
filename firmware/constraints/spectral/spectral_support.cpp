#include "constraints/spectral/spectral_support.h"

#include <algorithm>
#include <cmath>

#include "constraints/constraint_support.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

namespace spectral {

const int32_t kFftLengthTable[kFftLengths] = {
    2000,   4000,   5000,   8000,   10000,  16000,   20000,   25000,   32000,   40000,   50000,
    64000,  80000,  100000, 125000, 128000, 160000,  200000,  250000,  256000,  320000,  400000,
    500000, 512000, 625000, 640000, 800000, 1000000, 1024000, 1250000, 1280000, 1600000, 2000000,
};

int noticeMath(const dbmsParameterChangeNoticeType& notice)
{
    const uint32_t k = static_cast<uint32_t>(notice.elem);
    SYS_ASSERT(k < MATHMEAS_NUM_MATH_WFMS);
    return k < static_cast<uint32_t>(kMaths) ? static_cast<int>(k) : -1;
}

bool markMaths(void** args, std::initializer_list<uint32_t> allTriggers, uint32_t settingId,
               Marks* marks)
{
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        if (std::find(allTriggers.begin(), allTriggers.end(), notices[i].paramId) != allTriggers.end()) {
            std::fill(marks->math, marks->math + kMaths, true);
            marks->all = true;
            return true;
        }
        const int k = noticeMath(notices[i]);
        if (k < 0)
            return false;
        marks->math[k] = true;
        marks->setting[k] = marks->setting[k] || notices[i].paramId == settingId;
    }
    return true;
}

bool mayReport(int math, bool noticeIsSetting, bool horizontalToo)
{
    if (!noticeIsSetting || RecallInProgress)
        return false;
    if (dbDirty->getEnumAt(kBaseType, static_cast<uint32_t>(math), dbErrorAssert, kBaseTime) == kBaseTime)
        return false;
    if (horizontalToo && (dbDirty->getLong(kMainRLen, dbErrorAssert, 0) != dbCheckPoint->getLong(kMainRLen, dbErrorAssert, 0) ||
                          dbDirty->getDouble(kMainTDiv, dbErrorAssert, 0.0) != dbCheckPoint->getDouble(kMainTDiv, dbErrorAssert, 0.0)))
        return false;
    return true;
}

int pseudoMath()
{
    const int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    return e >= 0 && e < kMaths ? e : -1;
}

void report(uint32_t errorId) { ErrorReporterPtr->addError(errorId); }

double spanUnit(int32_t gateLength, double sampleRate)
{
    if (gateLength <= 0)
        return HUGE_VAL;
    return (500.0 / gateLength) * sampleRate;
}

bool isFftLength(int32_t length)
{
    return std::binary_search(kFftLengthTable, kFftLengthTable + kFftLengths, length);
}

namespace {

// The first table length T with the gate within 80 % of it (at most, or below).
int32_t smallestHolding(int32_t samples, bool orEqual, int32_t unchanged)
{
    const float l = static_cast<float>(samples);
    for (int32_t t : kFftLengthTable) {
        const float limit = 0.8f * static_cast<float>(t);
        if (orEqual ? l <= limit : l < limit)
            return t;
    }
    return unchanged;
}

}  // namespace

bool gateFromWidth(double width, double oldWidth, int32_t fftLength, double centre, double maxGate,
                   double sampleRate, double binWidth, GateResult* out)
{
    const double wmax = std::min(maxGate, (kFftLengthMax / sampleRate) * 0.8);
    const double wmin = 49.0 / sampleRate;
    if (!(wmax >= wmin))
        return false;
    out->error = 0;
    if (width < wmin) {
        width = wmin;
        out->error = errGateShort;
    } else if (width > wmax) {
        width = wmax;
        out->error = errGateLong;
    }
    const int32_t samples = static_cast<int32_t>(std::floor(width * sampleRate + 0.5));
    width = samples / sampleRate;
    out->width = width;
    out->resBW = binWidth / width;

    // Comparisons in single precision, as the FFT sizes were always chosen.
    const float l = static_cast<float>(samples);
    const int32_t before = fftLength;
    int32_t f = fftLength;
    if (width > oldWidth || l >= 0.8f * static_cast<float>(f)) {
        const int32_t twice = 2 * f;
        if (isFftLength(twice) && twice <= kFftLengthMax && l < 0.8f * static_cast<float>(twice))
            f = twice;
        else if (samples > f)
            f = smallestHolding(samples, true, f);
    }
    if (width < oldWidth || l < (0.8f * static_cast<float>(f)) / 2.0f) {
        // Near Nyquist the length only halves. The centre's bin (at the old
        // length) does not matter elsewhere: odd and even bins alike take the
        // smallest sufficient length.
        if (std::fabs(centre - sampleRate / 2.0) <= 1333.3333) {
            if (l < (0.8f * static_cast<float>(f)) / 2.0f && isFftLength(before / 2))
                f = before / 2;
        } else if (l <= (0.3f * static_cast<float>(f)) / 2.0f) {
            f = smallestHolding(samples, false, f);
        }
    }
    out->fftLength = f;
    out->ratio = static_cast<double>(f) / samples;
    return true;
}

}  // namespace spectral
