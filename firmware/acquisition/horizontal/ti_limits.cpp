/*
 * Keeps the calibration entry in use current: incoming counts widen its extremes, and calTIlimits
 * folds those into smoothed averages from which gain and zero offset are derived.
 * assignTIcalScaling has to select an entry first, since tracking and updating assert on it.
 * timeTIadjust sets tiTweekTime at intervals and calTIlimits clears it, so one mark allows one
 * attempt. An attempt, accepted or rejected, restarts the tracking.
 */
#include "acquisition/ti_limits.h"

#include <cmath>
#include <ctime>

#include "digitizer/ti_scale.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/trigger_status.h"

TiCalEntry* tiCalVals = nullptr;
uint8_t tiTweekTime = 0;
int32_t tiTweekSeconds = 30;

namespace {

timespec lastTime = {0, 0};

// The extremes start crossed over, so the counts that follow pull minSeen down and
// maxSeen up.
void restartTracking(TiCalEntry& e)
{
    e.minSeen = static_cast<uint16_t>(std::trunc(e.maxAvg));
    e.maxSeen = static_cast<uint16_t>(std::trunc(e.minAvg));
    e.sampleCount = 0;
    e.autoTrigSeen = 0;
}

}  // namespace

unsigned assignTIcalScaling(unsigned mode, unsigned interpolator)
{
    SYS_ASSERT(mode < MAX_TI_MODES);
    SYS_ASSERT(interpolator < MAX_TI_HW);
    tiCalVals = &cc_acqTICons[mode][interpolator];
    restartTracking(*tiCalVals);
    return mode;
}

void trackTIlimits(unsigned count)
{
    SYS_ASSERT(tiCalVals != 0);
    if (count < tiCalVals->minSeen)
        tiCalVals->minSeen = static_cast<uint16_t>(count);
    else if (count > tiCalVals->maxSeen)
        tiCalVals->maxSeen = static_cast<uint16_t>(count);
    ++tiCalVals->sampleCount;
}

int16_t setTIautoTrigFlag(int16_t flags)
{
    triggerSystemAutoTriggerLatch = static_cast<int16_t>(triggerSystemAutoTriggerLatch | flags);
    // A cycle may end before the timebase selected an entry: only the latch then.
    if (tiCalVals != nullptr)
        tiCalVals->autoTrigSeen = static_cast<int16_t>(tiCalVals->autoTrigSeen | flags);
    return flags;
}

void timeTIadjust()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - lastTime.tv_sec > tiTweekSeconds) {
        tiTweekTime = 1;
        lastTime = now;
    }
}

int calTIlimits(int span, unsigned minSamples)
{
    SYS_ASSERT(tiCalVals != 0);
    TiCalEntry& e = *tiCalVals;
    // Too few samples or no mark: the extremes and the sample count stay and go on growing until a
    // later call.
    if (e.sampleCount < static_cast<int64_t>(minSamples) || tiTweekTime == 0) {
        e.autoTrigSeen = 0;
        return 0;
    }
    tiTweekTime = 0;
    const float spread = static_cast<float>(e.maxSeen) - static_cast<float>(e.minSeen);
    const int32_t lowest = 9 * e.fullScale / 10;
    const int32_t highest = 11 * e.fullScale / 10;
    // The spread must lie within 10% of full scale, limits included: a fullScale of 1000 accepts
    // 900 to 1100. Extremes still crossed over give a negative spread and are rejected too.
    if (e.autoTrigSeen != 0 || spread < static_cast<float>(lowest) || spread > static_cast<float>(highest)) {
        restartTracking(e);
        return -1;
    }
    const float w = e.avgWeight;
    // Moves each average by the fraction w of its distance to the new extreme: minAvg 100, minSeen
    // 110 and w 0.1 give 101.
    e.minAvg = e.minAvg + w * (static_cast<float>(e.minSeen) - e.minAvg);
    e.maxAvg = e.maxAvg + w * (static_cast<float>(e.maxSeen) - e.maxAvg);
    const double counts = (static_cast<double>(e.maxAvg) - e.minAvg) - (fudgeTImin - fudgeTImax);
    e.gain = static_cast<int32_t>(std::trunc(calcTIscaleFactor(static_cast<float>(span), static_cast<float>(counts))));
    // Adding 0.5 before the truncation rounds a positive offset to the nearest count.
    e.zeroOffset = static_cast<int16_t>(std::trunc(e.minAvg + fudgeTImin + 0.5));
    restartTracking(e);
    return 0;
}

SHELL_VAR(tiTweekTime);
SHELL_VAR(tiTweekSeconds);
SHELL_FUNC(assignTIcalScaling);
SHELL_FUNC(timeTIadjust);
SHELL_FUNC(calTIlimits);
