/*
 * Measures a comparator's gain, hysteresis and offsets by searching for the trigger level at which
 * triggering changes, and stores the results in the comparator. The members source, slope and
 * coupling are shared working state: a step sets them, updateTrigConfig() applies them to the
 * comparator's event, and getEdgeTypeCalLevel() measures with what is set. For channels the order
 * is gain, hysteresis, offsets, because the hysteresis needs the stored gain and the offsets are
 * measured with the reference back at 0. A refused gain or offset calls fail(), and calibrate()
 * ends a started run with restore().
 */
#include "trigger/cvx_comp_calibrator.h"

#include <cmath>

#include "platform/log/sys_log.h"
#include "platform/sys_assert.h"
#include "platform/time/time_tag.h"
#include "trigger/cvx_comparator.h"
#include "trigger/cvx_trigger_calibrator.h"
#include "trigger/trig_source.h"
#include "trigger/trig_status.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_logic.h"

namespace {

constexpr int32_t kEdgeClass = 47;
constexpr int32_t kMainEvent = 45;
constexpr uint32_t kEndOfList = 0xFFFFFFFFu;
constexpr double kWantedHysteresisShare = 0.2;   // of the comparator's gain
constexpr float kGainDivisions = 7.0f;

// Trip search: a coarse pass of 11 steps, then three fine passes of 5.
constexpr int32_t kPasses = 4;
// Halving from 1024, eleven steps end at 1 and add up to 2047, so from 2048 the coarse pass can
// reach 1 to 4095. A fine pass adds 16+8+4+2+1, at most 31 counts either way.
constexpr int32_t kCoarseSteps = 11, kFineSteps = 5;
constexpr int32_t kCoarseStep = 1024, kFineStep = 16;
constexpr uint32_t kParkMicroseconds = 500;
constexpr uint32_t kReferenceSettleMicroseconds = 3000;
constexpr uint32_t kZeroSettleMicroseconds = 5000;
constexpr uint32_t kAcSettleMicroseconds = 200000;
constexpr int32_t kTriggerPolls = 2;   // three polls 1 ms apart

bool isChannel(uint32_t source)
{
    return source == trigenum::WFMch1 || source == trigenum::WFMch2 || source == trigenum::WFMch3 ||
           source == trigenum::WFMch4;
}

// Takes a single integer, so callers scale fractions first: levels by 4096 into DAC counts, gains
// into ppm.
void debugLog(const char* format, intptr_t a1 = 0)
{
    if (trigComparatorDebug != 0)
        SYS_logMsg(format, a1);
}

}  // namespace

// Both pointers are kept, not copied, so the source list must outlive this object. It needs at
// least one entry before its end mark, since setup() takes the first as the source.
CvxCompCalibrator::CvxCompCalibrator(CvxComparator* comparatorArg, const uint32_t* sourceList)
    : comparator(comparatorArg), sources(sourceList)
{
    SYS_ASSERT(comparator != nullptr);
    SYS_ASSERT(sources != nullptr);
    slope = trigcode::TRIGslopePositive;
    coupling = trigcode::TRIGdc;
}

int32_t CvxCompCalibrator::trigId() { return comparator->sequenceId(); }

void CvxCompCalibrator::setup()
{
    source = static_cast<int32_t>(sources[0]);
    slope = trigcode::TRIGslopePositive;
    coupling = trigcode::TRIGdc;
}

void CvxCompCalibrator::restore()
{
    // Whatever step ended the run, the next one (or the next comparator) starts from
    // the reference at 0 divisions.
    if (triggerCalibrator != nullptr && lastReference != 0.0f)
        setCvrToDivs(0.0f);
    setup();
    updateTrigConfig();
}

void CvxCompCalibrator::updateTrigConfig()
{
    const int32_t event = trigId();
    selectSourceForTrigger(source, event, kEdgeClass);
    selectCouplingForTrigger(coupling, event);
    selectSlopeForTrigger(event, slope, source);
}

void CvxCompCalibrator::calibrate()
{
    debugLog("\n CvxCompCalibrator::calibrate()\n");
    // Returning here skips restore() as well, as nothing has been changed yet.
    if (!passing()) {
        debugLog(" ...aborting\n");
        return;
    }
    setup();
    const uint32_t first = sources[0];
    if (first == trigenum::AUXtrigSrc || first == trigenum::LINEtrigSrc) {
        calibrateLineOrAux();
    } else {
        SYS_ASSERT(isChannel(first));
        // Should the assertion return, an unknown source is not measured but restore() still runs.
        if (isChannel(first))
            calibrateAll();
    }
    restore();
}

void CvxCompCalibrator::fail()
{
    debugLog("CvxCompCalibrator Failed.\n");
    passingFlag = 0;
    if (triggerCalibrator != nullptr)
        triggerCalibrator->fail();
}

void CvxCompCalibrator::calibrateAll()
{
    if (passing())
        calibrateGain();
    if (passing())
        calibrateHysteresis();
    if (passing())
        calibrateOffsets();
}

float CvxCompCalibrator::setCvrToDivs(float divisions)
{
    SYS_ASSERT(triggerCalibrator != nullptr);
    if (triggerCalibrator == nullptr)
        return 0.0f;
    // The calibrator's answer is kept rather than the requested value: the gain is computed from
    // it, and restore() uses it to see whether the reference is away from 0.
    lastReference = triggerCalibrator->setCvrToDivs(divisions);
    return lastReference;
}

float CvxCompCalibrator::getEdgeTypeCalLevel()
{
    const int32_t id = trigId();
    const bool positive = slope == trigcode::TRIGslopePositive;
    // The level is parked at the end of the range from which it then moves to the trial value, the
    // top for a positive slope and the bottom for a negative one. Negative steps mirror the
    // search, so a trigger always moves the next trial back towards the parking end.
    const double park = positive ? 1.0 : 0.0;
    const int32_t coarse = positive ? kCoarseStep : -kCoarseStep;
    const int32_t fine = positive ? kFineStep : -kFineStep;
    selectSlopeForTrigger(id, slope, source);
    int32_t b = 2048;
    int32_t sum = 0;
    for (int32_t pass = 0; pass < kPasses; ++pass) {
        int32_t step = pass == 0 ? coarse : fine;
        const int32_t steps = pass == 0 ? kCoarseSteps : kFineSteps;
        for (int32_t i = 0; i < steps; ++i) {
            setLevelForSource(source, id, park);
            wasteMicroseconds(kParkMicroseconds);
            // Strobed between parking and the trial level, so that the triggers polled for belong
            // to this trial.
            strobeAcqInit();
            setLevelForSource(source, id, b / 4096.0);
            if (triggersWithinFor(kTriggerPolls, id) != 0)
                b += step;
            else
                b -= step;
            step >>= 1;   // arithmetic: -1 stays -1
        }
        // Each fine pass continues from where the last one ended, and all four results count
        // towards the average.
        sum += b;
    }
    // The mean of four passes, relative to mid-range 2048 and as a fraction of 4096. Passes ending
    // at 2561, 2560, 2561 and 2560 sum to 10242, giving 2050 / 16384, about 0.125.
    return static_cast<float>((sum - 8192) / 16384.0);
}

float CvxCompCalibrator::calEdgeTypeTrigGain()
{
    const float high = setCvrToDivs(kGainDivisions);
    wasteMicroseconds(kReferenceSettleMicroseconds);
    const float levelHigh = getEdgeTypeCalLevel();
    debugLog(" dacValue found is %6d\n", static_cast<intptr_t>(levelHigh * 4096.0f));
    const float low = setCvrToDivs(-kGainDivisions);
    wasteMicroseconds(kReferenceSettleMicroseconds);
    const float levelLow = getEdgeTypeCalLevel();
    debugLog(" dacValue found is %6d\n", static_cast<intptr_t>(levelLow * 4096.0f));
    // Level change per division of reference, times the reference scale. With levels 0.35 and
    // -0.35 at 7 and -7 divisions this is 0.7 / 14 = 0.05 times the scale.
    return triggerCalibrator->getCvrScale() * (levelHigh - levelLow) / (high - low);
}

void CvxCompCalibrator::calibrateGain()
{
    setup();
    debugLog("CvxCompCalibrator::calibrateGain()\n");
    for (const uint32_t* s = sources; *s != kEndOfList; ++s) {
        source = static_cast<int32_t>(*s);
        debugLog("comparator gain source is %x\n", static_cast<intptr_t>(*s));
        updateTrigConfig();
        const float gain = calEdgeTypeTrigGain();
        debugLog(" fractional gain is %6ld ppm\n", static_cast<intptr_t>(gain * 1000000.0f));
        if (!comparator->setGainAt(*s, gain)) {
            fail();
            return;   // restore() puts the reference back at 0 divisions
        }
    }
    // The later stages measure around 0 divisions and do not set the reference themselves, so it
    // has to be back and settled here.
    setCvrToDivs(0.0f);
    wasteMicroseconds(kZeroSettleMicroseconds);
}

void CvxCompCalibrator::calibrateHysteresis()
{
    debugLog("CvxCompCalibrator::calibrateHysteresis()\n");
    // The gain loop left source at the last list entry; this returns to the first, the one whose
    // hysteresis is set.
    setup();
    updateTrigConfig();
    trigHystCal();   // a refused or clipped hysteresis is no failure
}

void CvxCompCalibrator::calibrateOffsets()
{
    debugLog("CvxCompCalibrator::calibrateOffsets()\n");
    slope = trigcode::TRIGslopePositive;
    coupling = trigcode::TRIGdc;
    for (const uint32_t* s = sources; *s != kEndOfList; ++s) {
        source = static_cast<int32_t>(*s);
        if (passing())
            calibrateOffset(trigcode::TRIGdc);
        if (passing())
            calibrateNegOffset();
        if (passing())
            calibrateOffset(trigcode::TRIGac);
        if (passing())
            calibrateOffset(trigcode::TRIGlfRej);
        if (passing())
            calibrateOffset(trigcode::TRIGhfRej);
    }
}

void CvxCompCalibrator::calibrateOffset(int32_t couplingArg)
{
    coupling = couplingArg;
    debugLog("calibrateOffset id: %x\n", static_cast<intptr_t>(couplingArg));
    updateTrigConfig();
    // AC coupling gets 200 ms to settle before the search starts.
    if (couplingArg == trigcode::TRIGac)
        wasteMicroseconds(kAcSettleMicroseconds);
    const float offset = getEdgeTypeCalLevel();
    debugLog("comparator offset (in dacCounts) is %5d\n", static_cast<intptr_t>(offset * 4096.0f));
    if (!comparator->setOffsetAt(static_cast<uint32_t>(source), static_cast<uint32_t>(couplingArg), offset))
        fail();
    // Put back even after a failure; calibrateNegOffset() relies on DC coupling without setting
    // it.
    coupling = trigcode::TRIGdc;
}

void CvxCompCalibrator::calibrateNegOffset()
{
    debugLog("CvxCompCalibrator::calibrateNegOffset()\n");
    slope = trigcode::TRIGslopeNegative;
    updateTrigConfig();
    const auto src = static_cast<uint32_t>(source);
    // Stored as the difference from the DC offset, which must therefore have been calibrated
    // first: a level of 0.013 with a DC offset of 0.010 stores 0.003. The slope code takes the
    // place of a coupling as the key.
    const float neg = getEdgeTypeCalLevel() - comparator->getOffsetAt(src, static_cast<uint32_t>(trigcode::TRIGdc));
    debugLog("comparator neg offset (in dacCounts) is %5d\n", static_cast<intptr_t>(neg * 4096.0f));
    if (!comparator->setOffsetAt(src, static_cast<uint32_t>(trigcode::TRIGslopeNegative), neg))
        fail();
    // calibrateOffset() measures with the current slope, so the couplings that follow need it
    // positive again.
    slope = trigcode::TRIGslopePositive;
}

int32_t CvxCompCalibrator::trigHystCal()
{
    const auto src = static_cast<uint32_t>(source);
    if (src != trigenum::WFMch1 && src != trigenum::WFMch3)
        return 0;   // channels 2 and 4 share the hysteresis DAC of 1 and 3
    const int32_t index = comparator->getHysteresisDacId(src);
    const double g = comparator->getGainAt(src);
    hystCharStruct record{};
    if (getMeas(&record, static_cast<int16_t>(index)) == 0)
        return 0;
    // Converts the wanted hysteresis, a fifth of the gain, to DAC counts along the measured line.
    // A record gain of 2000, a comparator gain of 0.5 and an offset of 100 give 300. The DAC
    // receives whole counts, while the stored reference keeps the fraction.
    const double h = record.gain * g * kWantedHysteresisShare + record.offset;
    setHysteresis(index, static_cast<int32_t>(std::trunc(h)));
    record.refDac = h;
    // Each store in turn, all four attempted.
    bool stored = comparator->setHystGain(static_cast<float>(record.gain));
    stored = comparator->setHystOffset(static_cast<float>(record.offset / 4096.0)) && stored;
    stored = comparator->setHystLevGain(static_cast<float>(record.levGain)) && stored;
    stored = comparator->setHystRefDac(static_cast<float>(h)) && stored;
    return stored ? 1 : 0;
}
