/*
 * Builds the sets of measurement names that the library classes can compute, from constant lists
 * ended by MEAS_NAMES_END. A fill function passes such lists to MeasurementSet::add, which sets
 * one bit per name, and in some cases to remove, which clears bits again; has then answers from
 * the same bits. The fills do not clear the set first, so they expect an empty one, and a remove
 * must follow the add whose names it takes back. The lists are shared constant data, while the
 * bits belong to the set passed in.
 */
#include "measurements/mathmeas_measurement_set.h"

const MathMeas_MeasName baseMeasurementList[] = {
    MEAS_NONE, MEAS_MIN, MEAS_MINVALID, MEAS_MAX, MEAS_MAXVALID, MEAS_PEAKTOPEAK, MEAS_MID, MEAS_HIGH,
    MEAS_LOW, MEAS_AMPLITUDE, MEAS_HREF, MEAS_MREF, MEAS_LREF, MEAS_SAMPLECODE, MEAS_CROSS, MEAS_NCROSS,
    MEAS_PCROSS, MEAS_MCROSS1, MEAS_MCROSS2, MEAS_MCROSS3, MEAS_MCROSSX, MEAS_STARTCYCLE, MEAS_ENDCYCLE,
    MEAS_MCROSS1BACK, MEAS_RISE, MEAS_FALL, MEAS_AREA, MEAS_ENERGY, MEAS_CAREA, MEAS_CENERGY, MEAS_POVERSHOOT,
    MEAS_NOVERSHOOT, MEAS_BURSTWIDTH, MEAS_PWIDTH, MEAS_NWIDTH, MEAS_PERIOD, MEAS_FREQUENCY, MEAS_PDUTY,
    MEAS_NDUTY, MEAS_MEAN, MEAS_RMS, MEAS_ACRMS, MEAS_CMEAN, MEAS_CRMS, MEAS_CACRMS, MEAS_MEANDBM,
    MEAS_refAmplitude, MEAS_REFLEVEL, MEAS_refHigh, MEAS_refLow, MEAS_MASKTOTALS, MEAS_MASKCOUNT1,
    MEAS_MASKCOUNT2, MEAS_MASKCOUNT3, MEAS_MASKCOUNT4, MEAS_MASKCOUNT5, MEAS_MASKCOUNT6, MEAS_MASKCOUNT7,
    MEAS_MASKCOUNT8, MEAS_MASKCOUNT9, MEAS_MASKCOUNT10, MEAS_MASKCOUNT11, MEAS_MASKCOUNT12, MEAS_MASKCOUNT13,
    MEAS_MASKCOUNT14, MEAS_MASKCOUNT15, MEAS_MASKCOUNT16, MEAS_DELAY, MEAS_GAIN, MEAS_PHASE, MEAS_STARTGATE,
    MEAS_ENDGATE, MEAS_HISTLOWMODE, MEAS_HISTHIGHMODE, MEAS_HISTLOWMEAN, MEAS_HISTHIGHMEAN, MEAS_pTopMean,
    MEAS_pTopMode, MEAS_pTopMax, MEAS_pTopSigma, MEAS_PTOP, MEAS_pBaseMean, MEAS_pBaseMode, MEAS_pBaseMin,
    MEAS_pBaseSigma, MEAS_PBASE, MEAS_baseWindowStart, MEAS_baseWindowEnd, MEAS_topWindowStart,
    MEAS_topWindowEnd, MEAS_AOPT, MEAS_AOPTDBM, MEAS_NAMES_END
};
// Stands alone instead of extending the base list: fillHistogramMeasurementSet adds nothing else,
// so names such as MEAS_MIN and MEAS_MEAN have to be repeated here.
const MathMeas_MeasName histogramMeasurementList[] = {
    MEAS_NONE, MEAS_MIN, MEAS_MAX, MEAS_PEAKTOPEAK, MEAS_MEAN, MEAS_HITS, MEAS_WAVEFORMS, MEAS_MEDIAN,
    MEAS_PEAKHITS, MEAS_SIGMA1, MEAS_SIGMA2, MEAS_SIGMA3, MEAS_STDDEV, MEAS_NAMES_END
};
const MathMeas_MeasName noiseJitterMeasurementList[] = {
    MEAS_PKPK_NOISE, MEAS_RMS_NOISE, MEAS_SNR, MEAS_NPTS_NOISE, MEAS_PKPK_JITTER, MEAS_RMS_JITTER,
    MEAS_NPTS_JITTER, MEAS_sixSigmaJitter, MEAS_NAMES_END
};
// The top, base and window names are in the base list too; the repeat does no harm because add
// only ORs bits.
const MathMeas_MeasName eyeMeasurementList[] = {
    MEAS_EYE_HEIGHT, MEAS_EYE_WIDTH, MEAS_eyeOpenFactor, MEAS_QFACTOR, MEAS_EXTINCTIONRATIO,
    MEAS_EXTINCTIONPERCENT, MEAS_EXTINCTIONDB, MEAS_pTopMean, MEAS_pTopMode, MEAS_pTopMax, MEAS_pTopSigma,
    MEAS_PTOP, MEAS_pBaseMean, MEAS_pBaseMode, MEAS_pBaseMin, MEAS_pBaseSigma, MEAS_PBASE, MEAS_pCross1Mean,
    MEAS_pCross1Sigma, MEAS_tCross1Mean, MEAS_tCross1Sigma, MEAS_tCross1PkPk, MEAS_tCross1Npts,
    MEAS_tCross2Mean, MEAS_tCross2Sigma, MEAS_tCross2PkPk, MEAS_tCross2Npts, MEAS_bitInterval, MEAS_bitRate,
    MEAS_pHiBit, MEAS_pLoBit, MEAS_OMA, MEAS_VECP, MEAS_baseWindowStart, MEAS_baseWindowEnd,
    MEAS_topWindowStart, MEAS_topWindowEnd, MEAS_NAMES_END
};
// Both names are in the base list; fillPixmapMeasurementSet uses this list to take them out again.
const MathMeas_MeasName hardwareMeasurementList[] = {
    MEAS_AOPT, MEAS_AOPTDBM, MEAS_NAMES_END
};
// Classifies names by the kind of value they store, so none of the fill functions here adds it.
const MathMeas_MeasName horzIndexMeasurementList[] = {
    MEAS_STARTGATE, MEAS_ENDGATE, MEAS_MCROSS1, MEAS_MCROSS2, MEAS_MCROSS3, MEAS_MCROSSX, MEAS_MCROSS1BACK,
    MEAS_RISE_HIGH_INDEX, MEAS_FALL_HIGH_INDEX, MEAS_RISE_LOW_INDEX, MEAS_FALL_LOW_INDEX,
    MEAS_DUTY_START_INDEX, MEAS_DUTY_END_INDEX, MEAS_WIDTH_START_INDEX, MEAS_WIDTH_END_INDEX,
    MEAS_eyeWindowStart, MEAS_eyeWindowEnd, MEAS_CROSS1_WIN_LEFT, MEAS_CROSS1_WIN_RIGHT,
    MEAS_SUPPRESS_WIN_LEFT, MEAS_SUPPRESS_WIN_RIGHT, MEAS_topWindowStart, MEAS_topWindowEnd,
    MEAS_baseWindowStart, MEAS_baseWindowEnd, MEAS_NAMES_END
};

bool MeasurementSet::has(int32_t name) const
{
    // The range test comes first because name is a plain integer: a negative one would index
    // before words, and one from 256 up past its end.
    if (name < 0 || name >= MEAS_NAMES_END)
        return false;
    // Name 70, for example, is bit 6 of word 2.
    return (words[name / 32] >> (name % 32)) & 1u;
}

void MeasurementSet::add(const MathMeas_MeasName* list)
{
    if (!list)
        return;
    // A negative value ends the walk as well as MEAS_NAMES_END does. A list must hold one or the
    // other, or the loop reads past its end.
    for (; *list >= 0 && *list < MEAS_NAMES_END; ++list)
        words[*list / 32] |= 1u << (*list % 32);
}

void MeasurementSet::remove(const MathMeas_MeasName* list)
{
    if (!list)
        return;
    // Clearing a bit that is not set changes nothing, so a list may name measurements the set does
    // not hold.
    for (; *list >= 0 && *list < MEAS_NAMES_END; ++list)
        words[*list / 32] &= ~(1u << (*list % 32));
}

void MeasurementSet::copy(const MeasurementSet& other)
{
    // Replaces the whole set, unlike add, which merges: names held before are lost unless other
    // has them too.
    for (int i = 0; i < 8; ++i)
        words[i] = other.words[i];
}

void fillBaseMeasurementSet(MeasurementSet& set) { set.add(baseMeasurementList); }

void fillHistogramMeasurementSet(MeasurementSet& set) { set.add(histogramMeasurementList); }

void fillPixmapMeasurementSet(MeasurementSet& set)
{
    set.add(baseMeasurementList);
    set.add(noiseJitterMeasurementList);
    set.add(eyeMeasurementList);
    // Has to come after the adds, because the base list brings in the two hardware names and a
    // later add would put them back.
    set.remove(hardwareMeasurementList);
}

const MathMeas_MeasName vectorYTAdditionalMeasurementList[] = {
    MEAS_EXTINCTIONRATIO, MEAS_EXTINCTIONPERCENT, MEAS_EXTINCTIONDB, MEAS_OMA, MEAS_NAMES_END};

// Every name here is in the base list, so a vector eye set keeps the remainder of it, for instance
// MEAS_PERIOD, MEAS_FREQUENCY and the pulse widths.
const MathMeas_MeasName unsupportedMeasurementList[] = {
    MEAS_CROSS, MEAS_NCROSS, MEAS_PCROSS, MEAS_MCROSS1, MEAS_MCROSS2, MEAS_MCROSS3, MEAS_MCROSSX,
    MEAS_STARTCYCLE, MEAS_ENDCYCLE, MEAS_MCROSS1BACK, MEAS_RISE, MEAS_FALL, MEAS_BURSTWIDTH, MEAS_PDUTY,
    MEAS_NDUTY, MEAS_DELAY, MEAS_PHASE, MEAS_CMEAN, MEAS_CRMS, MEAS_CACRMS, MEAS_CAREA, MEAS_CENERGY,
    MEAS_PTOP, MEAS_pTopMean, MEAS_pTopMode, MEAS_pTopMax, MEAS_pTopSigma, MEAS_PBASE, MEAS_pBaseMean,
    MEAS_pBaseMode, MEAS_pBaseMin, MEAS_pBaseSigma, MEAS_baseWindowStart, MEAS_baseWindowEnd,
    MEAS_topWindowStart, MEAS_topWindowEnd, MEAS_NAMES_END};

// Repeats the whole noise and jitter list, but takes just the extinction, OMA and Q-factor names
// from the eye list.
const MathMeas_MeasName pixmapYTAdditionalMeasurementList[] = {
    MEAS_EXTINCTIONRATIO, MEAS_EXTINCTIONPERCENT, MEAS_EXTINCTIONDB, MEAS_OMA, MEAS_PKPK_NOISE,
    MEAS_RMS_NOISE, MEAS_NPTS_NOISE, MEAS_SNR, MEAS_PKPK_JITTER, MEAS_RMS_JITTER, MEAS_sixSigmaJitter,
    MEAS_NPTS_JITTER, MEAS_QFACTOR, MEAS_NAMES_END};

const MathMeas_MeasName rzMeasurementList[] = {
    MEAS_suppressionRatio, MEAS_suppressionRatiodB, MEAS_suppressionRatioPct, MEAS_pulseSym, MEAS_NAMES_END};

void fillVectorYTMeasurementSet(MeasurementSet& set)
{
    fillBaseMeasurementSet(set);
    set.add(vectorYTAdditionalMeasurementList);
}

void fillVectorEyeMeasurementSet(MeasurementSet& set)
{
    fillBaseMeasurementSet(set);
    set.remove(unsupportedMeasurementList);
}

void fillPixmapYTMeasurementSet(MeasurementSet& set)
{
    // Starts from the base set and not the pixel-map one, so the hardware names stay in and eye
    // names such as MEAS_EYE_HEIGHT stay out.
    fillBaseMeasurementSet(set);
    set.add(pixmapYTAdditionalMeasurementList);
}

void fillPixmapRZMeasurementSet(MeasurementSet& set)
{
    // The pixel-map set has already dropped the hardware names, and the RZ list does not bring
    // them back.
    fillPixmapMeasurementSet(set);
    set.add(rzMeasurementList);
}
