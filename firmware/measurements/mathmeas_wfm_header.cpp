// The result of a measurement slot written into its waveform with the running
// statistics, and the annotations of the indicated measurement published in
// fMeasIndVals for the display.
#include <cmath>

#include "display/meas_indicators/meas_indicators.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "platform/time/sequence_tag.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

namespace {

// The hold test is (s & 0x62000) == 0x2000: bit 0x2000 must be set while 0x20000 and 0x40000 are
// clear. A status of 0x3000 holds, one of 0x22000 does not.
constexpr uint32_t kHoldOnly = 0x2000;       // no new data in this pass
constexpr uint32_t kHoldMask = 0x62000;
// Used complemented: ~0x3000 covers every bit but 0x1000 and 0x2000.
constexpr uint32_t kHoldKeeps = 0x3000;
// Restarts the statistics when the count is exactly 1, and keeps new values out while the count is
// not 0.
constexpr uint32_t kRestartRequest = 0x1000;
constexpr uint32_t kStatisticsRestart = 0x2040F;
constexpr float kHistogramSource = 22.0f;
constexpr int32_t kHorzHistogram = 3;        // storage type of a horizontal histogram
// A finite number, so that a second crossing not yet computed differs from the NaN of an empty
// place.
constexpr float kNoCrossing = 9.9e37f;

// Relies on the order of the Qual enumerators: warnings that still carry a number must lie between
// these two bounds.
bool isValue(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

bool validName(int32_t name) { return name >= 0 && name < MATHMEAS_MEAS_NAMES; }

// Places 18 and up are left alone, since the source kind in 18 and the slot number in 20 decide
// what is published and must outlive a change of label.
void clearLabel(float* ind, MathMeas_MeasName label)
{
    for (int i = 0; i <= 17; ++i)
        ind[i] = NAN;
    ind[16] = static_cast<float>(label);
}

// One value to publish: the result called name, taken from source 0 or 1, goes to
// fMeasIndVals[index]. In the table, levels use 0 to 5 and horizontal positions 6 to 11.
struct Copy {
    MathMeas_MeasName name;   // MEAS_NONE: the target label itself
    short index;
    short source;
};

// Up to three labels share one list. A list shorter than ten needs kEnd: entries left out are
// zero-initialized, and their index 0 would not stop the loop but overwrite place 0. The duty
// cycle distortion row fills all ten and ends with the array.
struct LabelCopies {
    MathMeas_MeasName labels[3];
    Copy copies[10];
};

// MEAS_NONE is free for this use because setWfmHeaderAnnotations returns before the table when the
// target label is MEAS_NONE.
constexpr MathMeas_MeasName kLabel = MEAS_NONE;
// Label places must be filled with this explicitly, as one left out would become the enumerator of
// value 0 and match that label.
constexpr MathMeas_MeasName X = MATHMEAS_NO_MEAS_NAME;   // unused label place

// The copies of step 6 by target label; a list ends at the first index -1.
constexpr Copy kEnd = {MEAS_NONE, -1, 0};
// Keep each label in one row only, because copiesOf stops at the first match. Within a row no
// index may repeat, or the later copy would replace the earlier one.
const LabelCopies kCopies[] = {
    {{MEAS_MIN, X, X}, {{MEAS_MIN, 0, 0}, {MEAS_TMIN, 6, 0}, kEnd}},
    {{MEAS_MAX, X, X}, {{MEAS_MAX, 0, 0}, {MEAS_TMAX, 6, 0}, kEnd}},
    {{MEAS_PEAKTOPEAK, X, X}, {{MEAS_MIN, 1, 0}, {MEAS_TMIN, 7, 0}, {MEAS_MAX, 0, 0}, {MEAS_TMAX, 6, 0}, kEnd}},
    {{MEAS_MID, MEAS_MEAN, MEAS_RMS}, {{kLabel, 0, 0}, kEnd}},
    {{MEAS_HIGH, MEAS_LOW, X}, {{MEAS_eyeWindowStart, 6, 0}, {MEAS_eyeWindowEnd, 7, 0}, {kLabel, 0, 0}, kEnd}},
    {{MEAS_AMPLITUDE, X, X},
     {{MEAS_HIGH, 0, 0}, {MEAS_LOW, 1, 0}, {MEAS_eyeWindowStart, 6, 0}, {MEAS_eyeWindowEnd, 7, 0}, kEnd}},
    {{MEAS_NCROSS, MEAS_PCROSS, X}, {{kLabel, 6, 0}, {MEAS_HIGH, 0, 0}, {MEAS_MREF, 1, 0}, {MEAS_LOW, 2, 0}, kEnd}},
    {{MEAS_RISE, X, X},
     {{MEAS_HREF, 0, 0},
      {MEAS_LREF, 1, 0},
      {MEAS_HIGH, 2, 0},
      {MEAS_LOW, 3, 0},
      {MEAS_RISE_LOW_INDEX, 6, 0},
      {MEAS_RISE_HIGH_INDEX, 7, 0},
      kEnd}},
    {{MEAS_FALL, X, X},
     {{MEAS_HREF, 0, 0},
      {MEAS_LREF, 1, 0},
      {MEAS_HIGH, 2, 0},
      {MEAS_LOW, 3, 0},
      {MEAS_FALL_HIGH_INDEX, 6, 0},
      {MEAS_FALL_LOW_INDEX, 7, 0},
      kEnd}},
    {{MEAS_CAREA, MEAS_CENERGY, X},
     {{MEAS_HIGH, 0, 0}, {MEAS_MREF, 1, 0}, {MEAS_LOW, 2, 0}, {MEAS_MCROSS1, 6, 0}, {MEAS_MCROSS3, 7, 0}, kEnd}},
    {{MEAS_PERIOD, MEAS_FREQUENCY, X},
     {{MEAS_HIGH, 0, 0}, {MEAS_MREF, 1, 0}, {MEAS_LOW, 2, 0}, {MEAS_MCROSS1, 6, 0}, {MEAS_MCROSS3, 7, 0}, kEnd}},
    {{MEAS_POVERSHOOT, X, X}, {{MEAS_MAX, 0, 0}, {MEAS_HIGH, 1, 0}, {MEAS_LOW, 2, 0}, {MEAS_TMAX, 6, 0}, kEnd}},
    {{MEAS_NOVERSHOOT, X, X}, {{MEAS_HIGH, 0, 0}, {MEAS_LOW, 1, 0}, {MEAS_MIN, 2, 0}, {MEAS_TMIN, 6, 0}, kEnd}},
    {{MEAS_BURSTWIDTH, X, X},
     {{MEAS_HIGH, 0, 0}, {MEAS_MREF, 1, 0}, {MEAS_LOW, 2, 0}, {MEAS_MCROSS1, 6, 0}, {MEAS_MCROSS1BACK, 7, 0}, kEnd}},
    {{MEAS_PWIDTH, MEAS_NWIDTH, X},
     {{MEAS_HIGH, 0, 0},
      {MEAS_MREF, 1, 0},
      {MEAS_LOW, 2, 0},
      {MEAS_WIDTH_START_INDEX, 6, 0},
      {MEAS_WIDTH_END_INDEX, 7, 0},
      kEnd}},
    {{MEAS_CMEAN, MEAS_CRMS, X},
     {{kLabel, 0, 0},
      {MEAS_HIGH, 1, 0},
      {MEAS_MREF, 2, 0},
      {MEAS_LOW, 3, 0},
      {MEAS_MCROSS1, 6, 0},
      {MEAS_MCROSS3, 7, 0},
      kEnd}},
    {{MEAS_EYE_HEIGHT, X, X},
     {{MEAS_pTopMean, 0, 0},
      {MEAS_pBaseMean, 1, 0},
      {MEAS_eyeInnerTop, 2, 0},
      {MEAS_eyeInnerBase, 3, 0},
      {MEAS_eyeWindowStart, 6, 0},
      {MEAS_eyeWindowEnd, 7, 0},
      kEnd}},
    {{MEAS_EYE_WIDTH, X, X},
     {{MEAS_pCross1Mean, 0, 0},
      {MEAS_eyeInnerCross1, 6, 0},
      {MEAS_eyeInnerCross2, 7, 0},
      {MEAS_tCross1Mean, 8, 0},
      {MEAS_tCross2Mean, 9, 0},
      kEnd}},
    {{MEAS_CROSSING_PERCENT, X, X},
     {{MEAS_pTopMean, 0, 0},
      {MEAS_pBaseMean, 1, 0},
      {MEAS_pCross1Mean, 2, 0},
      {MEAS_eyeWindowStart, 6, 0},
      {MEAS_eyeWindowEnd, 7, 0},
      {MEAS_tCross1Mean, 8, 0},
      kEnd}},
    {{MEAS_DCD_TIME, MEAS_DCD_PERCENT, X},
     {{MEAS_pTopMean, 0, 0},
      {MEAS_pBaseMean, 1, 0},
      {MEAS_pCross1Mean, 2, 0},
      {MEAS_REFLEVEL, 3, 0},
      {MEAS_eyeWindowStart, 6, 0},
      {MEAS_eyeWindowEnd, 7, 0},
      {MEAS_tCross1Mean, 8, 0},
      {MEAS_tCross2Mean, 9, 0},
      {MEAS_DCD_RISE_CROSS, 10, 0},
      {MEAS_DCD_FALL_CROSS, 11, 0}}},
    {{MEAS_QFACTOR, X, X},
     {{MEAS_pTopSigma, 2, 0},
      {MEAS_pBaseSigma, 3, 0},
      {MEAS_PTOP, 0, 0},
      {MEAS_PBASE, 1, 0},
      {MEAS_eyeWindowStart, 6, 0},
      {MEAS_eyeWindowEnd, 7, 0},
      kEnd}},
    {{MEAS_EXTINCTIONRATIO, MEAS_EXTINCTIONPERCENT, MEAS_EXTINCTIONDB},
     {{MEAS_PTOP, 0, 0}, {MEAS_PBASE, 1, 0}, {MEAS_eyeWindowStart, 6, 0}, {MEAS_eyeWindowEnd, 7, 0}, kEnd}},
    // The jitter labels take these too, after their index 10.
    {{MEAS_PKPK_NOISE, MEAS_RMS_NOISE, MEAS_SNR},
     {{MEAS_pTopMean, 0, 0},
      {MEAS_pBaseMean, 1, 0},
      {MEAS_CROSS1_BAND_TOP, 2, 0},
      {MEAS_CROSS1_BAND_BOTTOM, 3, 0},
      {MEAS_eyeWindowStart, 6, 0},
      {MEAS_eyeWindowEnd, 7, 0},
      {MEAS_CROSS1_WIN_LEFT, 8, 0},
      {MEAS_CROSS1_WIN_RIGHT, 9, 0},
      kEnd}},
    {{MEAS_PTOP, X, X}, {{MEAS_pTopMean, 0, 0}, {MEAS_eyeWindowStart, 6, 0}, {MEAS_eyeWindowEnd, 7, 0}, kEnd}},
    {{MEAS_PBASE, X, X}, {{MEAS_pBaseMean, 0, 0}, {MEAS_eyeWindowStart, 6, 0}, {MEAS_eyeWindowEnd, 7, 0}, kEnd}},
    {{MEAS_GAIN, X, X},
     {{MEAS_eyeWindowStart, 6, 0},
      {MEAS_eyeWindowEnd, 7, 0},
      {MEAS_HIGH, 0, 0},
      {MEAS_LOW, 1, 0},
      {MEAS_eyeWindowStart, 8, 1},
      {MEAS_eyeWindowEnd, 9, 1},
      {MEAS_HIGH, 2, 1},
      {MEAS_LOW, 3, 1},
      kEnd}},
    {{MEAS_PHASE, X, X},
     {{MEAS_HIGH, 0, 0},
      {MEAS_MREF, 1, 0},
      {MEAS_LOW, 2, 0},
      {MEAS_HIGH, 3, 1},
      {MEAS_MREF, 4, 1},
      {MEAS_LOW, 5, 1},
      {MEAS_MCROSS1, 6, 0},
      {MEAS_MCROSS1, 7, 1},
      {MEAS_MCROSS3, 8, 0},
      kEnd}},
};

// Returns a pointer into the constant table, or null for a label without a row; the caller then
// copies nothing from the table but still publishes the reference levels.
const LabelCopies* copiesOf(MathMeas_MeasName label)
{
    for (const LabelCopies& row : kCopies)
        for (MathMeas_MeasName l : row.labels)
            if (l == label)
                return &row;
    return nullptr;
}

}  // namespace

// Works in stages: value and validity first, then the statistics, then the annotations. The header
// itself carries the running statistics from pass to pass, so they are read from it, updated and
// written back.
void Measurements::setWfmHeaderMeasurement(WfmFacade* header)
{
    // Fetched and recorded ahead of the null check, so that a call without a header is recorded as
    // well.
    const double v = fetchMeasValues(mnTargetLabel);
    record(MeasurementsCall::WRITE_HEADER, mnTargetLabel, nullptr, header, v);
    if (header == nullptr)
        return;
    MathMeas_Environment* env = penvEnvironment;
    uint32_t s = env != nullptr ? env->getStatusChangeInfo() : 0;
    // With no new data the old result stands: counting the same value again would distort the
    // statistics. Only the transaction stamp moves on.
    if (env != nullptr && (s & kHoldMask) == kHoldOnly) {
        env->setStatusChangeInfo(0, ~kHoldKeeps);
        header->setTransactionStamp(env->getTransactionStamp());
        return;
    }
    const Qual q = fetchMeasQuals(mnTargetLabel);
    header->setMeasurementValue(v);
    header->setMeasurementValidity(q);
    // The check must precede the cast, which would turn a negative name into a huge index.
    if (validName(mnTargetLabel))
        header->setNthMeasurementAndValidityValue(static_cast<uint32_t>(mnTargetLabel), v, q, 0, 0);
    if (env == nullptr)
        return;

    // Only the mode is written here; the count, mean and extremes in the header stay as they were.
    if (env->getStatistics() == mathenv::OFF) {
        header->setMeasurementStatisticsMode(0);
    } else {
        uint32_t count = header->getMeasurementStatsCount();
        double max = header->getMeasurementStatsMaximum();
        double min = header->getMeasurementStatsMinimum();
        double mean = header->getMeasurementStatsMean();
        double stdDev = header->getMeasurementStatsStandardDeviation();
        // With 0x1000 set and a count of 1, the count drops to 0 and the new value starts the
        // statistics again. With 0x1000 set and a count of 5 there is no restart, and the test
        // below also keeps the value out. Only the local copy of the status is cleared.
        if ((s & kStatisticsRestart) != 0 || (count == 1 && (s & kRestartRequest) != 0)) {
            count = 0;
            mean = min = max = v;
            stdDev = 0.0;
            s = 0;
        }
        // A warning may come with no number (the dBm of a negative mean): it
        // would leave the statistics NaN until the next restart.
        if (isValue(q) && !std::isnan(v) && (count == 0 || (s & kRestartRequest) == 0))
            doStatMeanStddev(count, max, min, mean, stdDev, v, env->getStatisticsWeight());
        // Written back even when the value was not taken, so that a restart reaches the header.
        header->setMeasurementStatsCount(count);
        header->setMeasurementStatsMaximum(max);
        header->setMeasurementStatsMinimum(min);
        header->setMeasurementStatsMean(mean);
        header->setMeasurementStatsStandardDeviation(stdDev);
        header->setMeasurementStatisticsMode(env->getStatistics());
        header->setMeasurementStatisticsWeight(env->getStatisticsWeight());
    }
    setWfmHeaderAnnotations(header);
    // A hold pass returns earlier, so it leaves the acquisition counter unchanged.
    header->setAcquisitionCounter(newSequenceTag(2));
}

// Fills the shared fMeasIndVals for one slot. Histograms have their own short path; otherwise duty
// cycle and delay are written out by hand, because a fixed list cannot express their choices, and
// the other labels go through kCopies.
void Measurements::setWfmHeaderAnnotations(WfmFacade* header)
{
    if (header == nullptr)
        return;
    WfmSlotType kind = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(header->getWfmSetSlotID(), &kind, &number);
    float* ind = fMeasIndVals;
    // The array serves one slot at a time, so the others must not write to it. A NaN in place 20
    // equals no number and publishes nothing.
    if (ind[20] != static_cast<float>(number))
        return;
    const MathMeas_MeasName label = fetchTargetMeasLabel();
    // A list writes only its own places. Going from MEAS_GAIN, which fills 0 to 3 and 6 to 9, to
    // MEAS_MAX, which fills 0 and 6, would otherwise leave old values in the rest. A NaN label
    // also compares unequal and is cleared.
    if (ind[16] != static_cast<float>(label))
        clearLabel(ind, label);
    if (label == MEAS_NONE)
        return;
    MathMeas_Environment* env = penvEnvironment;
    const uint32_t method = env != nullptr ? static_cast<uint32_t>(env->getReferenceMethod()) : 0;
    ind[17] = static_cast<float>(method);

    if (ind[18] == kHistogramSource) {
        // A horizontal histogram measures along the horizontal axis, so its results go to the
        // position places from 6 on; otherwise they go to the level places from 0 on.
        const bool horizontal = env != nullptr && env->getPersistentContext()->vertStorageType == kHorzHistogram;
        const short k = horizontal ? 6 : 0;
        // The label may stay the same while the histogram turns horizontal, so the clearing above
        // does not happen. A number in place 0 shows that level values are still there.
        if (k == 6 && !std::isnan(ind[0]))
            clearLabel(ind, label);
        switch (label) {
        case MEAS_PEAKTOPEAK:
            copyAnnoToGlobal(MEAS_MAX, k, 0, 1);
            copyAnnoToGlobal(MEAS_MIN, static_cast<short>(k + 1), 0, 1);
            break;
        case MEAS_PEAKHITS: copyAnnoToGlobal(MEAS_HIGH, k, 0, 1); break;
        case MEAS_SIGMA1:
        case MEAS_SIGMA2:
        case MEAS_SIGMA3:
        case MEAS_STDDEV:
            copyAnnoToGlobal(MEAS_MEAN, k, 0, 1);
            copyAnnoToGlobal(MEAS_STDDEV, static_cast<short>(k + 1), 0, 1);
            break;
        default: copyAnnoToGlobal(label, k, 0, 1); break;
        }
        // The histogram path writes neither the references in 12 to 15 nor place 22.
        return;
    }

    if (label == MEAS_PDUTY || label == MEAS_NDUTY) {
        copyAnnoToGlobal(MEAS_HIGH, 0, 0, 1);
        copyAnnoToGlobal(MEAS_MREF, 1, 0, 1);
        copyAnnoToGlobal(MEAS_LOW, 2, 0, 1);
        copyAnnoToGlobal(MEAS_MCROSS1, 6, 0, 1);
        const int32_t polarity = getCross1Polarity();
        ind[21] = static_cast<float>(polarity);
        // Place 7 is the middle crossing, between those in 6 and 8. For MEAS_PDUTY a first
        // crossing of '+' means the pulse is already running, so the middle one is its end; with
        // '-' the pulse starts there. MEAS_NDUTY is the mirror image.
        const bool fallFirst = label == MEAS_PDUTY ? polarity == '-' : polarity == '+';
        copyAnnoToGlobal(fallFirst ? MEAS_DUTY_START_INDEX : MEAS_DUTY_END_INDEX, 7, 0, 1);
        copyAnnoToGlobal(MEAS_MCROSS3, 8, 0, 1);
    } else if (label == MEAS_DELAY) {
        copyAnnoToGlobal(MEAS_HIGH, 0, 0, 1);
        copyAnnoToGlobal(MEAS_MREF, 1, 0, 1);
        copyAnnoToGlobal(MEAS_LOW, 2, 0, 1);
        copyAnnoToGlobal(MEAS_HIGH, 3, 1, 1);
        copyAnnoToGlobal(MEAS_MREF, 4, 1, 1);
        copyAnnoToGlobal(MEAS_LOW, 5, 1, 1);
        // Read directly rather than through copyAnnoToGlobal, because the second crossing needs
        // its own value for "not computed" in place of NaN.
        ind[6] = static_cast<float>(fetchUserMeasValues(MEAS_MCROSSX, 0));
        const bool second = env != nullptr && env->qmlSrcGet(1).get(MEAS_MCROSSX) != QUAL_NOTYETCOMPUTED;
        ind[7] = second ? static_cast<float>(fetchUserMeasValues(MEAS_MCROSSX, 1)) : kNoCrossing;
    } else {
        // The jitter labels borrow the noise row, which leaves place 10 free for the crossing
        // written below.
        const MathMeas_MeasName table =
            label == MEAS_PKPK_JITTER || label == MEAS_RMS_JITTER || label == MEAS_sixSigmaJitter ? MEAS_PKPK_NOISE
                                                                                                    : label;
        if (table != label) {
            // The crossing left of the window's left edge is the one the jitter is shown at.
            Qual q = fetchMeasQuals(MEAS_tCross1Mean);
            // Computed on demand, since nothing may have asked for this crossing before.
            if (q == QUAL_NOTYETCOMPUTED)
                calcMeasurement(MEAS_tCross1Mean, &q, nullptr);
            // The time is converted to an index to compare with the window edge. With the edge at
            // 100, a first crossing at 120 is kept, while one at 80 or 100 selects
            // MEAS_tCross2Mean. The negated test makes a NaN select the second as well; without a
            // valid first crossing or a conversion, the first is kept.
            const bool second = isValue(q) && pconvConversion != nullptr &&
                                !(pconvConversion->getXIndexAtTime(fetchMeasValues(MEAS_tCross1Mean)) >
                                  fetchMeasValues(MEAS_CROSS1_WIN_LEFT));
            copyAnnoToGlobal(second ? MEAS_tCross2Mean : MEAS_tCross1Mean, 10, 0, 1);
        }
        if (const LabelCopies* row = copiesOf(table))
            for (const Copy& c : row->copies) {
                if (c.index < 0)
                    break;
                // A kLabel entry becomes the target itself: for MEAS_RMS the shared row puts the
                // RMS value in place 0.
                copyAnnoToGlobal(c.name == kLabel ? label : c.name, c.index, c.source, 1);
            }
    }

    // Absolute references are published as measured levels, relative ones as percentages, so 0.9
    // becomes 90. In both cases place 15 belongs to the second source.
    if (method == HL_REF_ABSOLUTE) {
        copyAnnoToGlobal(MEAS_HREF, 12, 0, 1);
        copyAnnoToGlobal(MEAS_MREF, 13, 0, 1);
        copyAnnoToGlobal(MEAS_LREF, 14, 0, 1);
        copyAnnoToGlobal(MEAS_MREF, 15, 1, 1);
    } else if (env != nullptr) {
        ind[12] = env->getHRel() * 100.0f;
        ind[13] = env->getMRel() * 100.0f;
        ind[14] = env->getLRel() * 100.0f;
        MathMeas_RTL_ParamsPerSource second;
        env->getSource2Cache(second);
        ind[15] = second.midRefRelative * 100.0f;
    }
    ind[22] = 1.0f;
}

// An index out of range writes nothing. Any other obstacle, such as a missing environment, a bad
// name or source, or a result not yet computed, writes NaN, so that no old value stays in the
// place.
void Measurements::copyAnnoToGlobal(MathMeas_MeasName name, short index, long source, unsigned char enable)
{
    if (index < 0 || index >= MEAS_INDICATOR_VALUES)
        return;
    float value = NAN;
    if (enable && penvEnvironment != nullptr && validName(name) && (source == 0 || source == 1)) {
        const MathMeas_QualMeasList& list = penvEnvironment->qmlSrcGet(static_cast<uint16_t>(source));
        // Only the missing result is filtered out. Values with a failed quality are copied too,
        // which is how the positions stored by transition after a failed search get here.
        if (list.get(name) != QUAL_NOTYETCOMPUTED)
            value = static_cast<float>(list.getUserMeasValues(static_cast<unsigned short>(name)));
    }
    // Narrowed to float, which holds whole sample indexes exactly only up to 16777216.
    fMeasIndVals[index] = value;
}
