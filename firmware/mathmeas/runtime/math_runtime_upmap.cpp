// Publication of measurement results on the fast and slow up-data queues, and
// the vertical scale and position of an automatically scaled math waveform on
// the immediate queue. Every sequence is queued under the queue's lock with the
// executor-interrupt signal blocked, so that no interruption tears a transaction.
#include <cmath>

#include "acquisition/null_values.h"
#include "display/meas_indicators.h"
#include "mapper/up_data/up_data_sender.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/math_runtime.h"
#include "measurements/meas_library.h"
#include "sdt.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

namespace {

constexpr uint32_t kMeasValueId = 0x007A8060;        // measMgr_value, double, elements 0-8
constexpr uint32_t kMeasErrorStateId = 0x00730054;   // measMgr_errorState, long, elements 0-8
constexpr uint32_t kMeasCountId = 0x0077C060;        // measMgr_count
constexpr uint32_t kMeasMeanId = 0x0078C060;         // measMgr_mean
constexpr uint32_t kMeasStdDevId = 0x007A0060;       // measMgr_stdDev
constexpr uint32_t kMeasMaxId = 0x00788060;          // measMgr_max
constexpr uint32_t kMeasMinId = 0x00794060;          // measMgr_min
constexpr uint32_t kIndValYId = 0x01E4C05C;          // measMgr_indicatorValY, float, 6 elements
constexpr uint32_t kIndNumYId = 0x01E44050;          // measMgr_indicatorNumY, short
constexpr uint32_t kIndValXId = 0x01E4805C;          // measMgr_indicatorValX, float, 6 elements
constexpr uint32_t kIndNumXId = 0x01E40050;          // measMgr_indicatorNumX, short
constexpr uint32_t kCalcVertScaleOffsetId = 0x003BC070;   // mathMgr_calculateVertScaleOffset, enumeration
constexpr uint32_t kVertScaleFromAutoscaleId = 0x013A4060; // mathMgr_vertScaleFromAutoscale, double
constexpr uint32_t kUIvertPositionId = 0x01DA8060;        // mathMgr_UIvertPosition, double
constexpr int32_t kDbmsFalse = 0x008B0004;
// Sent in place of a measurement value that is not finite and of an indicator that is NaN.
constexpr double kNoValue = 9.9e37;
// Index of the cell in fMeasIndVals that holds, as a float, the number of the measurement the
// indicators belong to.
constexpr int kIndicatorOwner = 20;
constexpr int32_t kMeasMaxValid = 5, kMeasMinValid = 2;

// Not finite: as the sample classification has it, by the class of twice the
// value, so that a value above half the largest double counts as not finite.
bool classifiedFinite(double value) { return std::isfinite(2.0 * value); }

// Sends all six elements each time, so no element keeps an older value. The count covers only real
// values and the elements are not moved together: values at 0 and 3 alone give a count of 2 and
// stay at 0 and 3. The caller must hold the queue's lock.
void queueIndicators(int32_t whichQ, uint32_t valuesId, uint32_t countId, int first)
{
    int16_t count = 0;
    for (int i = 0; i < 6; ++i) {
        const float v = fMeasIndVals[first + i];
        if (isNAN(v)) {
            upQueueFloatAt(whichQ, valuesId, i, static_cast<float>(kNoValue));
        } else {
            upQueueFloatAt(whichQ, valuesId, i, v);
            ++count;
        }
    }
    upQueueShort(whichQ, countId, count);
}

// The second cell holds the result's facade as a pointer word. The number taken from the slot
// identifier is the element index for every array of measurement results.
void upMap(int32_t whichQ, uint32_t slotId, const uint32_t* cells, bool indicators)
{
    const auto* result = static_cast<const WfmFacade*>(xWordToPointer(cells[1]));
    mathmeas_Assert(result != nullptr);
    double value = result->getMeasurementValue();
    // The test doubles the value, so 1e308 overflows to infinity and is sent as 9.9e37 although it
    // is a finite double.
    if (!classifiedFinite(value))
        value = kNoValue;
    WfmSlotType kind = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(static_cast<WfmSlotIdType>(slotId), &kind, &number);
    // Nothing may return between this call and the unlock at the end, or the queue stays locked
    // and the signal blocked.
    upQueueLockSigUsr1Block(whichQ);
    upQueueDoubleAt(whichQ, kMeasValueId, number, value);
    upQueueLongAt(whichQ, kMeasErrorStateId, number, result->getMeasurementValidity());
    // With statistics off, none of the five statistics elements is queued.
    if (result->getMeasurementStatisticsMode() != 0) {
        upQueueDoubleAt(whichQ, kMeasCountId, number, static_cast<double>(result->getMeasurementStatsCount()));
        upQueueDoubleAt(whichQ, kMeasMeanId, number, result->getMeasurementStatsMean());
        upQueueDoubleAt(whichQ, kMeasStdDevId, number, result->getMeasurementStatsStandardDeviation());
        upQueueDoubleAt(whichQ, kMeasMaxId, number, result->getMeasurementStatsMaximum());
        upQueueDoubleAt(whichQ, kMeasMinId, number, result->getMeasurementStatsMinimum());
    }
    // There is one set of indicators for all measurements, so only the measurement that owns it
    // may send it. Cells 0 to 5 are the Y values, cells 6 to 11 the X values.
    if (indicators && static_cast<float>(number) == fMeasIndVals[kIndicatorOwner]) {
        queueIndicators(whichQ, kIndValYId, kIndNumYId, 0);
        queueIndicators(whichQ, kIndValXId, kIndNumXId, 6);
    }
    upQueueUnlockSigUsr1Unblock(whichQ);
}

void applyScale(WfmFacade* target, double scale, double position)
{
    target->setExplicitDimensionUserViewScale(scale, 0, 0);
    target->setExplicitDimensionUserViewOffset(position, 0, 0);
}

// The largest or smallest valid sample of the record.
double extreme(Measurements& library, int32_t name)
{
    // The measurement has to run first; the fetch only reads the value it left in the library.
    library.doMeasurement(static_cast<MathMeas_MeasName>(name), nullptr);
    return library.fetchMeasValues(static_cast<MathMeas_MeasName>(name));
}

}  // namespace

// Never sends indicators; they travel with the slow queue alone.
void mathmeasUpMapFast(uint32_t slotId, const uint32_t* cells) { upMap(UPQ_FAST, slotId, cells, false); }

void mathmeasUpMapSlow(uint32_t slotId, const uint32_t* cells) { upMap(UPQ_SLOW, slotId, cells, true); }

// Either applies the scale and position stored in the environment again, or works out new ones
// from the samples, applies them, publishes them and stores them for later calls.
void mathmeasAutoScaleMathWaveform(uint32_t targetSlot, WfmFacade* target, MathMeasEnvMgr* envMgr)
{
    WfmSlotType kind = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(static_cast<WfmSlotIdType>(targetSlot), &kind, &number);
    // Other targets leave before the pointers are checked, so for them the pointers may be null.
    if (kind != WFM_SLOT_MATH)
        return;
    mathmeas_Assert(target != nullptr && envMgr != nullptr);
    MathMeas_Environment_Manager& manager = mathEnvMgrManager(envMgr);
    MathMeas_Environment* env = manager.fetchCurrentEnvironment();
    mathmeas_Assert(env != nullptr);
    // Maths are numbered from 1 and elements from 0: math 1 writes element 0.
    const int32_t index = number - 1;
    const uint32_t request = env->getCalculateVertScaleOffset();
    // A request of 1 waits for data: until a waveform has been accumulated the stored values are
    // used and the request stays set, so a later call does the work. Any other request except 0 is
    // carried out at once.
    if (request == 0 || (request == 1 && target->getAccumulatedWfmCnt(0) == 0)) {
        applyScale(target, env->getMathScale(), env->getMathPosition());
        return;
    }
    double scale = 1.0, position = 0.0;
    // Keeps the scale the target already has and centres it at position 0, without measuring
    // anything.
    if (env->getSpectralSkip() == 1 && env->getSpecAutoscale() == 0) {
        scale = target->getExplicitDimensionUserViewScale(0, 0);
    } else {
        PART_ID pool = manager.fetchEnvPoolPart_Id();
        Conversions_Strategy* strategy = MathMeas_Select_Conversion_Strategy(target, pool, 1, 0);
        Measurements* library = MathMeas_Select_Measurement_Library(strategy, env, &manager, pool);
        const double max = extreme(*library, kMeasMaxValid);
        const double min = extreme(*library, kMeasMinValid);
        // The library was built on the strategy, so it goes first.
        delete library;
        delete strategy;
        // Spreads the waveform over six divisions. A maximum of 5 and a minimum of -1 give a scale
        // of 1, a middle of 2 and so a position of -2. A flat waveform would give 0, which the
        // position cannot be divided by, so it gets 1.0.
        scale = max == min ? 1.0 : (max - min) / 6.0;
        // Catches extremes that are NaN or infinite, whose difference is no usable scale.
        if (!classifiedFinite(scale)) {
            scale = 1.0;
            position = 0.0;
        } else {
            position = max == min ? 0.0 : -((max + min) / 2.0) / scale;
        }
    }
    applyScale(target, scale, position);
    upQueueLockSigUsr1Block(UPQ_IMMEDIATE);
    upQueueLongAt(UPQ_IMMEDIATE, kCalcVertScaleOffsetId, index, kDbmsFalse);
    // Two transactions follow each other: half the scale, then the full one. A scale of 2 arrives
    // as 1 and then 2, so the final value is a change even when the scale equals the previous one.
    // The lock spans both, so nothing gets between them.
    upQueueDoubleAt(UPQ_IMMEDIATE, kVertScaleFromAutoscaleId, index, scale * 0.5);
    eotImmediate();
    upQueueDoubleAt(UPQ_IMMEDIATE, kVertScaleFromAutoscaleId, index, scale);
    upQueueDoubleAt(UPQ_IMMEDIATE, kUIvertPositionId, index, position);
    eotImmediate();
    upQueueUnlockSigUsr1Unblock(UPQ_IMMEDIATE);
    env->setMathScale(scale);
    env->setMathPosition(position);
    // Cleared after the new values are stored: a run cut short earlier leaves the request set, and
    // the next call computes again.
    env->setCalculateVertScaleOffset(0);
}
