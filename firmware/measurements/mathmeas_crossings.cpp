// Crossing search of the measurement library: the hysteresis band, the
// crossing request handed to the strategy's edge search, the crossing times
// and the mid-crossing family on which the timing measurements are built, and
// the classification of a double into a sample kind.
#include <bit>
#include <cmath>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "waveform/wfm_facade.h"

namespace {

// Range test on the enumerator order: a qualifier from QUAL_GOOD to QUAL_CLIP_BOTH lets its value
// be used, warnings inside the range included. A new enumerator placed between the two becomes
// usable for the whole search.
constexpr bool crossQualValid(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

// The floating-point result flags: class bit and the four condition bits.
constexpr uint32_t kFprfClass = 0x10000;
// Less, greater and equal give the sign or zero of an ordinary number. Combined with the unordered
// bit, less and greater mark the two infinities instead.
constexpr uint32_t kFprfLess = 0x8000;
constexpr uint32_t kFprfGreater = 0x4000;
constexpr uint32_t kFprfEqual = 0x2000;
constexpr uint32_t kFprfUnordered = 0x1000;

// Pixel-map columns: a record made from one keeps its point density's shift.
constexpr int32_t kColumnsInPixmap = 500;

}  // namespace

// ---- Sample kind of a double ----

uint32_t FancyPoints::dbl2FpscrCode(double x)
{
    // Through memory, so that a constant argument is classified at run time.
    volatile double v = x;
    // The class is taken from the doubled value, so a finite magnitude of 2^1023 or more overflows
    // here and is classified as an infinity, while the upper half of the subnormals becomes
    // normal.
    const double twice = v + v;
    const bool negative = std::signbit(twice);
    switch (std::fpclassify(twice)) {
    case FP_NAN: return kFprfClass | kFprfUnordered;
    case FP_INFINITE: return (negative ? kFprfLess : kFprfGreater) | kFprfUnordered;
    case FP_ZERO: return negative ? kFprfClass | kFprfEqual : kFprfEqual;
    case FP_SUBNORMAL: return kFprfClass | (negative ? kFprfLess : kFprfGreater);
    default: return negative ? kFprfLess : kFprfGreater;
    }
}

// Reduces the flag word to the sample kinds the searches test for: infinities stand for over- and
// underrange samples and NaN for a null sample.
SampleCode FancyPoints::dbl2SampleCode(double x)
{
    const uint32_t c = dbl2FpscrCode(x);
    // Without the unordered bit the number is finite. Zeros and subnormals are valid samples too.
    if ((c & kFprfUnordered) == 0)
        return SC_VALID;
    // The mask keeps class, less, greater and unordered and drops equal. Plus infinity gives
    // 0x4000 + 0x1000 = 0x5000, minus infinity 0x9000 and NaN 0x11000.
    switch (c & 0x1D000u) {
    case 0x5000u: return SC_OVER;
    case 0x9000u: return SC_UNDER;
    case 0x11000u: return SC_NULL;
    default: conversionsClassFault();
    }
}

// ---- Library helpers ----

double Measurements::obtain(MathMeas_MeasName name, Qual& qual)
{
    // The qualifier is the cache flag of an entry: QUAL_NOTYETCOMPUTED sends the request to the
    // calculation, anything else, a stored failure included, is answered from the results. A
    // measurement must therefore store its own entry, and must not obtain itself while that entry
    // is open.
    qual = fetchMeasQuals(name);
    if (qual != QUAL_NOTYETCOMPUTED)
        return fetchMeasValues(name);
    return calcMeasurement(name, &qual, nullptr);
}

// Places a crossing between sample index and its predecessor in search direction, index -
// direction. Both must lie inside the record; nothing here checks it. The result is a fractional
// sample position, not a time.
double Measurements::intrplatXing(uint32_t index, double level, int32_t direction)
{
    const double i1 = static_cast<double>(index);
    const double i0 = i1 - static_cast<double>(direction);
    const double y1 = pconvConversion->getSampleAt(index);
    const double y0 = pconvConversion->getSampleAt(static_cast<uint32_t>(static_cast<int64_t>(index) - direction));
    // Equal samples would divide by zero below. Two infinities of the same sign also end here, but
    // two NaNs compare unequal and go on to the midpoint.
    if (y1 == y0)
        return i1;
    const bool finite1 = (FancyPoints::dbl2FpscrCode(y1) & kFprfUnordered) == 0;
    const bool finite0 = (FancyPoints::dbl2FpscrCode(y0) & kFprfUnordered) == 0;
    // Straight line through both samples. With index 10, direction 1, y1 = 6, y0 = 2 and level 3
    // this gives 10 + (-1) * (-3) / (-4) = 9.25.
    if (finite1 && finite0)
        return i1 + (i0 - i1) * (level - y1) / (y0 - y1);
    // Against an infinite or null neighbour no slope exists, so the crossing is put on the finite
    // sample itself.
    if (finite1)
        return i1;
    if (finite0)
        return i0;
    return (i1 + i0) * 0.5;
}

// ---- Hysteresis and the crossing request ----

double Measurements::getHysteresis(Qual& q)
{
    // A NaN amplitude fails the comparison below, so a failed reference keeps its own qualifier
    // and leaves through the validity test instead of taking the fallback.
    double amplitude = obtain(MEAS_refAmplitude, q);
    if (amplitude <= 0.0) {
        // No usable reference amplitude: a thousandth of the valid span.
        Qual qMax = QUAL_NOTYETCOMPUTED, qMin = QUAL_NOTYETCOMPUTED;
        const double max = obtain(MEAS_MAXVALID, qMax);
        const double min = obtain(MEAS_MINVALID, qMin);
        // Valid samples from -2 to 2 give a substitute amplitude of 0.004, which the environment's
        // factor then scales like a real one. A span of zero is reported as a constant waveform.
        amplitude = std::fabs((max - min) * 0.001);
        q = amplitude == 0.0 ? QUAL_CONSTANT_WAVEFORM : subQFn(qMax, qMin);
    }
    if (!crossQualValid(q))
        return 0.0;
    // Without an environment the band has no width. The absolute value keeps the band from going
    // negative with a negative factor.
    const double factor = penvEnvironment != nullptr ? penvEnvironment->getHysteresis() : 0.0;
    return std::fabs(factor * amplitude);
}

// Common entry of the crossing searches. The polarity is both request and answer: it goes in as
// '+', '-' or '?' and comes back as the slope found. The checks run in order and stop at the first
// failure, so the qualifier names the earliest cause.
double Measurements::genxcross(char* polarity, double level, double start, double end, int32_t direction,
                               Qual levelQual, Qual* qual)
{
    Qual hq = QUAL_NOTYETCOMPUTED;
    const double h = getHysteresis(hq);
    Qual aq = QUAL_NOTYETCOMPUTED;
    const double amplitude = obtain(MEAS_refAmplitude, aq);
    Qual q = subQFn(levelQual, hq);
    // A failed level keeps its own error: its NaN would otherwise read as an
    // unreachable band.
    if (crossQualValid(q) && FancyPoints::dbl2SampleCode(level + h) != SC_VALID)
        q = QUAL_NO_ARM_CROSS;
    if (crossQualValid(q) && pconvConversion == nullptr)
        q = QUAL_NO_WAVEFORM;
    // A pixel map has no edge search of its own: its libraries search their
    // crossings on the vector surrogate, which they do not do yet.
    if (crossQualValid(q) && dynamic_cast<Pixmap_Conversions_Strategy*>(pconvConversion) != nullptr)
        q = QUAL_NO_WAVEFORM;
    // A refused request must still set all three results, since callers store them without a
    // further check: the qualifier, '?' as slope and NaN as position.
    if (!crossQualValid(q)) {
        *qual = q;
        *polarity = '?';
        return dblNAN();
    }
    const int32_t kinds = static_cast<int32_t>(possibleFancyPoints());
    // The position is written by the edge search through its reference argument; it starts as NaN
    // so that a search that leaves it alone does not return a plausible index.
    double armPosition = dblNAN(), position = dblNAN();
    // The search grades with the level's own qualifier.
    *polarity = pconvConversion->findEdge(kinds, start, end, direction, *polarity, level, levelQual, h, armPosition,
                                          position, *qual, 0, 0.0);
    // A swing below 50 digitizer levels is flagged but the position is still returned. At 0.001
    // units per level the limit is 0.05. The warning replaces whatever usable qualifier the search
    // gave.
    if (crossQualValid(*qual) && amplitude < 50.0 * pconvConversion->getY_UnitsPerDL())
        *qual = QUAL_LOW_AMPLITUDE_WARNING;
    return position;
}

double Measurements::genxcross(char polarity, double level, double start, double end, int32_t direction,
                               Qual levelQual, Qual* qual)
{
    // The search writes the slope it found into this copy, so callers of this form do not learn
    // it.
    char found = polarity;
    return genxcross(&found, level, start, end, direction, levelQual, qual);
}

double Measurements::genpcross(double level, double start, double end, int32_t direction, Qual levelQual, Qual* qual)
{
    return genxcross('+', level, start, end, direction, levelQual, qual);
}

double Measurements::genncross(double level, double start, double end, int32_t direction, Qual levelQual, Qual* qual)
{
    return genxcross('-', level, start, end, direction, levelQual, qual);
}

// ---- Crossing times ----

// kind: '?' either slope, '+' rising, '-' falling.
double Measurements::crossTime(char kind, MathMeas_MeasName name, Qual* qual)
{
    // Works in sample positions up to the last step and turns the result into a time there. The
    // three public forms differ in the slope they ask for and in the entry they fill.
    Qual lq = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    const double level = obtain(MEAS_MREF, lq);
    const double start = getStartGateIndex();
    const double end = getEndGateIndex();
    const int32_t direction = penvEnvironment != nullptr ? penvEnvironment->getCrossSearchDirection() : 1;
    double position = 0.0;
    if (kind == '?') {
        char polarity = '?';
        position = genxcross(&polarity, level, start, end, direction, lq, &q);
    } else {
        position = kind == '+' ? genpcross(level, start, end, direction, lq, &q)
                               : genncross(level, start, end, direction, lq, &q);
        // The column correction applies to the rising and falling forms; the either-slope form
        // above keeps its position as found.
        WfmFacade* wfm = pwfWfmFacadeGet();
        if (crossQualValid(q) && wfm != nullptr && wfm->getWaveformDataType(0) == WFMDATA_ZIZIR) {
            // A record drawn from pixel-map columns: its samples start half the
            // unused columns later than its time axis says.
            const auto density = static_cast<int32_t>(wfm->getImplicitDimensionUserViewPointDensity(0, 0));
            // With a density of 300 the position moves back by (500 - 300) / 2 = 100 samples. The
            // correction has to come before the conversion to time, as it is counted in samples.
            if (density != 1)
                position -= static_cast<double>((kColumnsInPixmap - density) / 2);
        }
    }
    const double value =
        crossQualValid(q) && pconvConversion != nullptr ? pconvConversion->getTimeAtXIndex(position) : dblNAN();
    store(name, value, q);
    *qual = q;
    return value;
}

double Measurements::meas_cross(Qual* qual) { return crossTime('?', MEAS_CROSS, qual); }

double Measurements::meas_pcross(Qual* qual) { return crossTime('+', MEAS_PCROSS, qual); }

double Measurements::meas_ncross(Qual* qual) { return crossTime('-', MEAS_NCROSS, qual); }

// ---- Mid crossings ----

double Measurements::meas_mcross1(Qual* qual)
{
    // The stored answer comes first: a later failure in meas_mcross2 may have overwritten this
    // entry, and a new search would undo that.
    if (fetchMeasQuals(MEAS_MCROSS1) != QUAL_NOTYETCOMPUTED) {
        *qual = fetchMeasQuals(MEAS_MCROSS1);
        return fetchMeasValues(MEAS_MCROSS1);
    }
    Qual lq = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    const double level = obtain(MEAS_MREF, lq);
    const double start = getStartGateIndex();
    const double end = getEndGateIndex();
    char polarity = '?';
    // Always forward: the first crossing of the gate, whatever the direction.
    const double position = genxcross(&polarity, level, start, end, 1, lq, &q);
    // Stored as a fractional sample position, unlike MEAS_CROSS, which holds a time. The interval
    // measurements multiply by the horizontal scale themselves.
    store(MEAS_MCROSS1, position, q);
    if (pqmlResults != nullptr)
        pqmlResults->lCross1Polarity = polarity;
    if (!crossQualValid(q)) {
        // Without a first crossing there is no second or third. Closing their entries here spares
        // later requests a search that has no starting point.
        store(MEAS_MCROSS2, dblNAN(), QUAL_NO_MIDREF_CROSS);
        store(MEAS_MCROSS3, dblNAN(), QUAL_NO_MIDREF_CROSS);
    }
    *qual = q;
    return position;
}

double Measurements::meas_mcross2(Qual* qual)
{
    // The first crossing is obtained before this entry is looked at, because computing it may
    // close this entry as well.
    Qual q1 = QUAL_NOTYETCOMPUTED;
    const double p1 = obtain(MEAS_MCROSS1, q1);
    // A usable qualifier is not enough: the position becomes the start of the next search, so it
    // must be finite too. On failure all three entries take the same qualifier, replacing a more
    // specific one in the first.
    if (!crossQualValid(q1) || FancyPoints::dbl2SampleCode(p1) != SC_VALID) {
        store(MEAS_MCROSS1, dblNAN(), QUAL_NO_MIDREF_CROSS);
        store(MEAS_MCROSS2, dblNAN(), QUAL_NO_MIDREF_CROSS);
        store(MEAS_MCROSS3, dblNAN(), QUAL_NO_MIDREF_CROSS);
        *qual = QUAL_NO_MIDREF_CROSS;
        return dblNAN();
    }
    if (fetchMeasQuals(MEAS_MCROSS2) != QUAL_NOTYETCOMPUTED) {
        *qual = fetchMeasQuals(MEAS_MCROSS2);
        return fetchMeasValues(MEAS_MCROSS2);
    }
    Qual lq = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    const double level = obtain(MEAS_MREF, lq);
    const double end = getEndGateIndex();
    // Any first slope other than '+' asks for a rising edge next.
    const char polarity = getCross1Polarity() == '+' ? '-' : '+';
    // From the first crossing on: the next one of the other slope.
    const double position = genxcross(polarity, level, p1, end, 1, lq, &q);
    store(MEAS_MCROSS2, position, q);
    if (!crossQualValid(q))
        store(MEAS_MCROSS3, dblNAN(), QUAL_NO_SECOND_MIDREF_CROSS);
    *qual = q;
    return position;
}

double Measurements::meas_mcross3(Qual* qual)
{
    // Builds on the second crossing, which in turn obtains the first, so one request settles the
    // chain in order.
    Qual q2 = QUAL_NOTYETCOMPUTED;
    const double p2 = obtain(MEAS_MCROSS2, q2);
    if (!crossQualValid(q2) || FancyPoints::dbl2SampleCode(p2) != SC_VALID) {
        // The second entry is rewritten as well, so a missing first crossing is reported there as
        // a missing second one once the third has been requested.
        store(MEAS_MCROSS2, dblNAN(), QUAL_NO_SECOND_MIDREF_CROSS);
        store(MEAS_MCROSS3, dblNAN(), QUAL_NO_SECOND_MIDREF_CROSS);
        *qual = QUAL_NO_SECOND_MIDREF_CROSS;
        return dblNAN();
    }
    if (fetchMeasQuals(MEAS_MCROSS3) != QUAL_NOTYETCOMPUTED) {
        *qual = fetchMeasQuals(MEAS_MCROSS3);
        return fetchMeasValues(MEAS_MCROSS3);
    }
    Qual lq = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    const double level = obtain(MEAS_MREF, lq);
    const double end = getEndGateIndex();
    // Same slope as the first crossing, so that the first and third bound one full cycle.
    const auto polarity = static_cast<char>(getCross1Polarity());
    const double position = genxcross(polarity, level, p2, end, 1, lq, &q);
    store(MEAS_MCROSS3, position, q);
    *qual = q;
    return position;
}

double Measurements::meas_mcrossx(Qual* qual)
{
    const int32_t direction = penvEnvironment != nullptr ? penvEnvironment->getCrossSearchDirection() : 1;
    const char polarity = penvEnvironment != nullptr ? static_cast<char>(penvEnvironment->getCrossSearchPolarity()) : '?';
    Qual q = QUAL_NOTYETCOMPUTED;
    double position = 0.0;
    if (direction == 1 && fetchMeasQuals(MEAS_MCROSS1) != QUAL_NOTYETCOMPUTED) {
        // The forward crossings of this pass already answer it.
        const int32_t first = getCross1Polarity();
        // With a first crossing '+' and a requested '-', the second crossing is the first falling
        // one of the gate. If either slope is '?', the first crossing is taken.
        if (polarity != '?' && first != '?' && first != polarity)
            position = obtain(MEAS_MCROSS2, q);
        else
            position = obtain(MEAS_MCROSS1, q);
    } else {
        // Reached for a backward search or while the first crossing is still open; the
        // first-crossing entries and their recorded slope stay untouched.
        Qual lq = QUAL_NOTYETCOMPUTED;
        const double level = obtain(MEAS_MREF, lq);
        const double start = getStartGateIndex();
        const double end = getEndGateIndex();
        position = genxcross(polarity, level, start, end, direction, lq, &q);
    }
    store(MEAS_MCROSSX, position, q);
    *qual = q;
    return position;
}

double Measurements::meas_mcross1back(Qual* qual)
{
    Qual lq = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    const double level = obtain(MEAS_MREF, lq);
    const double start = getStartGateIndex();
    const double end = getEndGateIndex();
    // The slope found here is dropped on purpose of the results: the recorded first-crossing slope
    // belongs to the forward search. Start and end keep their order; the direction -1 alone turns
    // the search round.
    char polarity = '?';
    // Backward from the gate end: the last crossing of the gate.
    const double position = genxcross(&polarity, level, start, end, -1, lq, &q);
    store(MEAS_MCROSS1BACK, position, q);
    *qual = q;
    return position;
}
