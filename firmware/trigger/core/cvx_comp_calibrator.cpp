#include "trigger/cvx_comp_calibrator.h"

#include <cmath>

#include "platform/sys_assert.h"
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_level.h"

namespace {

constexpr int32_t kEdgeClass = 47;
constexpr double kWantedHysteresisShare = 0.2;   // of the comparator's gain

}  // namespace

CvxCompCalibrator::CvxCompCalibrator(CvxComparator* comparatorArg, const uint32_t* source)
    : comparator(comparatorArg), sourceSetting(source)
{
    SYS_ASSERT(comparator != nullptr);
    SYS_ASSERT(sourceSetting != nullptr);
}

int32_t CvxCompCalibrator::trigId() { return comparator->sequenceId(); }

void CvxCompCalibrator::setup()
{
    slope = trigcode::TRIGslopePositive;
    source = static_cast<int32_t>(*sourceSetting);
    coupling = trigcode::TRIGdc;
}

void CvxCompCalibrator::updateTrigConfig()
{
    const int32_t event = trigId();
    selectSourceForTrigger(source, event, kEdgeClass);
    selectSlopeForTrigger(event, slope, source);
    selectCouplingForTrigger(coupling, event);
}

void CvxCompCalibrator::calibrate()
{
    if (passingByte != 0)
        calibrateHysteresis();
}

void CvxCompCalibrator::calibrateHysteresis()
{
    setup();
    updateTrigConfig();
    trigHystCal();
}

int32_t CvxCompCalibrator::trigHystCal()
{
    const double g = comparator->getGainAt(static_cast<uint32_t>(source));
    const bool main = trigId() == 45;
    int16_t index = 0;
    if (static_cast<uint32_t>(source) == trigenum::WFMch1)
        index = main ? 0 : 1;
    else if (static_cast<uint32_t>(source) == trigenum::WFMch3)
        index = main ? 2 : 3;
    else
        return 0;
    hystCharStruct record{};
    if (getMeas(&record, index) == 0)
        return 0;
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
