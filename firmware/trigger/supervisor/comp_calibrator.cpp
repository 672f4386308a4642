/*
 * Measures a comparator's two extremes at two hysteresis codes and fits a straight line from
 * window width to code. getMeas sets each code and takes averaged peaks, which come from the
 * bisection in findMinMaxPeak. An erratic average clears passing, and nothing here sets it again,
 * so later getMeas calls on that object return 0 too.
 */
#include "trigger/comp_calibrator.h"

#include <algorithm>
#include <cmath>

#include "platform/log/sys_log.h"
#include "trigger/level_search.h"
#include "trigger/trig_source.h"

namespace {

constexpr double kCounts = 4096.0;
constexpr int32_t kAveragedPeaks = 4;
constexpr int16_t kMaxSpreadCounts = 15;
constexpr int32_t kLowHysteresis = 2400;
constexpr int32_t kHighHysteresis = 3000;
constexpr double kMinWindowChange = 0.0005;

}  // namespace

double AbstractCompCalibrator::findPeak(int32_t flag) { return findMinMaxPeak(flag, source, trigId()); }

double AbstractCompCalibrator::findAveragePeak(int32_t flag)
{
    double lowest = 1.0;
    double highest = 0.0;
    double sum = 0.0;
    for (int32_t k = 0; k < kAveragedPeaks; ++k) {
        const double v = findPeak(flag);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        sum += v;
    }
    // The cast drops the fraction: a spread of 15.9 counts still passes.
    const auto spread = static_cast<int16_t>(static_cast<int32_t>((highest - lowest) * kCounts));
    if (spread > kMaxSpreadCounts)
        fail("hysteresis cal too erratic.");
    return sum * kCounts / kAveragedPeaks;
}

void AbstractCompCalibrator::fail(const char* text)
{
    // The calibration reports only pass or fail; the reason goes to the log (queued:
    // the texts are literals).
    SYS_logMsg("Comparator Calibrator failed -- %s.\n", reinterpret_cast<_Vx_usr_arg_t>(text));
    passing = 0;
}

int32_t AbstractCompCalibrator::getMeas(hystCharStruct* record, int16_t index)
{
    setHysteresis(index, kLowHysteresis);
    const double a = findAveragePeak(0);
    const double b = findAveragePeak(1);
    setHysteresis(index, kHighHysteresis);
    const double c = findAveragePeak(0);
    const double d = findAveragePeak(1);
    // fail does not stop the sequence, so the verdict on all four averages is taken here, before
    // the record is touched.
    if (passing == 0)
        return 0;
    const double m = (c - d) - (a - b);
    if (std::fabs(m) < kMinWindowChange)
        return 0;
    const double span = kHighHysteresis - kLowHysteresis;
    // With a - b = 20 and c - d = 32 counts, m is 12, gain 50 and offset 1400; a width of 32 then
    // gives back code 3000. levGain comes out as -0.01.
    record->gain = span / m;
    record->offset = kLowHysteresis - record->gain * (a - b);
    record->levGain = ((d - b) - (c - a)) / 2.0 / span;
    return 1;
}
