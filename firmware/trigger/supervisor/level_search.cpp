/*
 * Finds a signal's extremes by moving the trigger level and asking at each step whether the signal
 * still triggers. findMinMaxPeak is a bisection with its own set-up. searchRange instead runs
 * searchForLevel once per slope and leaves the sorted results in the range globals, from which the
 * 50 % and percent searches compute the level that finishSearch may write. They all share the
 * trigger hardware and these globals, so two searches must not overlap.
 */
#include "trigger/level_search.h"

#include <algorithm>

#include "platform/hw/device_table_btl.h"
#include "platform/hw/rax_access.h"
#include "platform/tasks/sys_task.h"
#include "platform/time/time_tag.h"
#include "shellSym.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_status.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_logic.h"

int32_t delayToAvoidEarlyTriggersWhileDAClevelsSink = 500;
uint32_t commTriggerSettleTime = 0;
double triggerIPCrangeMax = 0.0;
double triggerIPCrangeMin = 0.0;

namespace {

constexpr int32_t kEdgeClass = 47;
constexpr int32_t kDelayedEvent = 46;
constexpr int32_t kPasses = 11;
constexpr int32_t kPeakSettleUs = 1000;

void writeBtl(BtlRegisterIndex index, int32_t value) { raxWrite(btlRegister(index), 0, 0, value, nullptr); }

// Both searches: the range results, and the level they leave on the DAC.
void searchRange(int32_t source, int32_t event)
{
    selectSourceForTrigger(source, event, kEdgeClass);
    if (event == kDelayedEvent)
        selectDelayTrigTypeUsage(trigcode::TRIGdelayByTime, trigcode::USAGE_CALIBRATION);
    const float p = searchForLevel(trigcode::TRIGslopePositive, source, event);
    const float n = searchForLevel(trigcode::TRIGslopeNegative, source, event);
    triggerIPCrangeMax = std::max(p, n);
    triggerIPCrangeMin = std::min(p, n);
}

// When the write is skipped, the DAC still holds the last level a search tried, not the returned
// result.
double finishSearch(int32_t source, int32_t event, double result)
{
    // A mask client's init-50 that may not move the level only learns the range.
    if (triggerIPCmaskRequest != levelcode::ON || triggerIPCmaskRequest == triggerIPCchangeLevels)
        setLevelForSource(source, event, result);
    return result;
}

}  // namespace

double findMinMaxPeak(int32_t flag, int32_t source, int32_t event)
{
    setTimeForPreTrigger(0.0, 4e-9);
    setHoldoffTime(250e-9);
    if (event == kDelayedEvent) {
        writeBtl(BTL_DENSRC, 3);   // MUT+NMEP
        writeBtl(BTL_DMODE, 1);    // TRIGGERABLE
    }
    selectSourceForTrigger(source, event, kEdgeClass);
    double resetTo = 0.0;
    int32_t slope = trigcode::TRIGslopeNegative;
    // The sign of the step lets one loop serve both directions: a trigger moves the level away
    // from 0.5 towards the sought extreme, upwards for flag 1 and downwards otherwise.
    double step = -0.25;
    if (flag == 1) {
        resetTo = 1.0;
        slope = trigcode::TRIGslopePositive;
        step = 0.25;
    }
    selectSlopeForTrigger(event, slope, source);
    // Eleven steps from 0.25 down to 1/4096 add up to 2047/4096, so the result stays between
    // 1/4096 and 4095/4096. A flag 1 search that never sees a trigger ends at 1/4096.
    double level = 0.5;
    for (int32_t pass = 0; pass < kPasses; ++pass) {
        // The level is parked at the far end and left to settle before the logic is reset, so that
        // a trigger caused by this move is not counted for the trial level.
        setLevelForSource(source, event, resetTo);
        wasteMicroseconds(kPeakSettleUs);
        resetTriggerLogic();
        forceHOLoad();
        setLevelForSource(source, event, level);
        if (triggersWithinFor(2, event))
            level += step;
        else
            level -= step;
        step /= 2.0;
    }
    return level;
}

void resetLevel(int32_t slope, int32_t source, int32_t event)
{
    setLevelForSource(source, event, slope == trigcode::TRIGslopePositive ? 1.0 : 0.0);
    SYS_taskDelay(2);
}

float searchForLevel(int32_t slope, int32_t source, int32_t event)
{
    // The count is saved before the search overwrites it and written back after the loop.
    uint32_t savedLow = 0;
    uint32_t savedHigh = 0;
    ReadPretrigger(&savedLow, &savedHigh);
    resetTriggerLogic();
    WritePretrigger(1, 0);
    selectSlopeForTrigger(event, slope, source);
    float level = 0.5f;
    // With a positive slope and a signal peak at 0.6, the level runs 0.5, 0.75, 0.625, 0.5625 and
    // on towards 0.6.
    for (int32_t e = 1024; e >= 1; e /= 2) {
        resetLevel(slope, source, event);
        resetTriggerLogic();
        setLevelForSource(source, event, level);
        // A negative setting is clamped to 0; converted to unsigned, -1 would become a wait of
        // over an hour.
        wasteMicroseconds(static_cast<UINT32>(std::max(0, delayToAvoidEarlyTriggersWhileDAClevelsSink)));
        if (holdoffComplete() == 0)
            (void)holdoffComplete();
        const int32_t triggered =
            triggersWithinFor(commTriggerSettleTime == levelcode::ON ? 10 : 40, event);
        const float step = static_cast<float>(e) / 4096.0f;
        const bool up = slope == trigcode::TRIGslopePositive ? triggered != 0 : triggered == 0;
        level = up ? level + step : level - step;
    }
    WritePretrigger(savedLow, savedHigh);
    return level;
}

double setLevelTo50Percent(int32_t source, int32_t event)
{
    searchRange(source, event);
    return finishSearch(source, event, (triggerIPCrangeMax + triggerIPCrangeMin) / 2.0);
}

double setLevelToPercent(int32_t source, int32_t event, int32_t percent)
{
    searchRange(source, event);
    // Extremes of 0.2 and 0.6 give 0.3 at 25 percent, and 0.8 at 150.
    const double result =
        triggerIPCrangeMin + (triggerIPCrangeMax - triggerIPCrangeMin) * static_cast<double>(percent) / 100.0;
    return finishSearch(source, event, result);
}

SHELL_FUNC(findMinMaxPeak);
SHELL_FUNC(resetLevel);
SHELL_FUNC(searchForLevel);
SHELL_FUNC(setLevelTo50Percent);
SHELL_FUNC(setLevelToPercent);
