// Rise and fall times: one edge search whose band runs from the low to the high
// reference level, so that an edge counts only when it travels the whole way,
// and whose two crossings bound the edge.
#include <cmath>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"

namespace {

constexpr bool edgeQualValid(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

// An edge needs this many digitizing levels of reference amplitude and this
// many samples between its crossings to be measured without a warning.
constexpr double kMinLevels = 50.0;
constexpr double kMinEdgeSamples = 2.0;

// The search of both edge finders: the level at one reference, the band as wide
// as the distance to the other. Forward, the arm crossing is the first level's;
// backward the walk meets the second level first.
void findReferenceEdge(Measurements& lib, char slope, double start, double end, int32_t direction,
                       double firstLevel, double secondLevel, Qual secondQual, double& firstPosition,
                       double& secondPosition, Qual& searchQual)
{
    Conversions_Strategy* conv = lib.pconvConversionGet();
    // A pixel map has no edge search of its own (its classes measure edges on
    // their own terms).
    if (conv == nullptr || dynamic_cast<Pixmap_Conversions_Strategy*>(conv) != nullptr) {
        searchQual = QUAL_NO_WAVEFORM;
        return;
    }
    const auto kinds = static_cast<int32_t>(lib.possibleFancyPoints());
    const double h = std::fabs(secondLevel - firstLevel);
    if (direction > 0)
        conv->findEdge(kinds, start, end, direction, slope, secondLevel, secondQual, h, firstPosition,
                       secondPosition, searchQual, 0, 0.0);
    else
        conv->findEdge(kinds, start, end, direction, slope, firstLevel, secondQual, h, secondPosition,
                       firstPosition, searchQual, 0, 0.0);
}

}  // namespace

void Measurements::dorise(double start, double end, int32_t direction, double lowLevel, Qual, double highLevel,
                          Qual highQual, double& lowPosition, Qual& qual, double& highPosition, Qual& searchQual)
{
    findReferenceEdge(*this, '+', start, end, direction, lowLevel, highLevel, highQual, lowPosition, highPosition,
                      searchQual);
    qual = searchQual;
}

void Measurements::dofall(double start, double end, int32_t direction, double highLevel, Qual, double lowLevel,
                          Qual lowQual, double& highPosition, Qual& qual, double& lowPosition, Qual& searchQual)
{
    findReferenceEdge(*this, '-', start, end, direction, highLevel, lowLevel, lowQual, highPosition, lowPosition,
                      searchQual);
    qual = searchQual;
}

double Measurements::transition(bool rising, Qual* qual)
{
    const MathMeas_MeasName name = rising ? MEAS_RISE : MEAS_FALL;
    Qual qH = QUAL_NOTYETCOMPUTED, qL = QUAL_NOTYETCOMPUTED;
    const double high = obtain(MEAS_HREF, qH);
    const double low = obtain(MEAS_LREF, qL);
    // Also false for a NaN level; the positions stay as they are.
    if (!(high >= low)) {
        store(name, dblNAN(), QUAL_HIGHREF_BELOW_LOWREF);
        *qual = QUAL_HIGHREF_BELOW_LOWREF;
        return dblNAN();
    }
    const double start = getStartGateIndex();
    const double end = getEndGateIndex();
    const int32_t direction = penvEnvironment != nullptr ? penvEnvironment->getCrossSearchDirection() : 1;
    double lowPosition = dblNAN(), highPosition = dblNAN();
    Qual q = QUAL_NOTYETCOMPUTED, searchQual = QUAL_NOTYETCOMPUTED;
    if (rising)
        dorise(start, end, direction, low, qL, high, qH, lowPosition, q, highPosition, searchQual);
    else
        dofall(start, end, direction, high, qH, low, qL, highPosition, q, lowPosition, searchQual);
    double result = dblNAN();
    Qual rq = q;
    if (edgeQualValid(q)) {
        const double span = rising ? highPosition - lowPosition : lowPosition - highPosition;
        Qual qa = QUAL_NOTYETCOMPUTED;
        const double amplitude = obtain(MEAS_refAmplitude, qa);
        if (amplitude < kMinLevels * pconvConversion->getY_UnitsPerDL())
            rq = QUAL_LOW_AMPLITUDE_WARNING;
        else if (span < kMinEdgeSamples)
            rq = QUAL_LOW_RESOLUTION;
        else
            rq = subQFn(searchQual, q);
        result = span * horzScale();
    }
    // Failed searches leave their NaN (or the arm crossing) for the annotations.
    if (rising) {
        store(MEAS_RISE_HIGH_INDEX, highPosition, searchQual);
        store(MEAS_RISE_LOW_INDEX, lowPosition, q);
    } else {
        store(MEAS_FALL_HIGH_INDEX, highPosition, q);
        store(MEAS_FALL_LOW_INDEX, lowPosition, searchQual);
    }
    store(name, result, rq);
    *qual = rq;
    return result;
}

double Measurements::meas_rise(Qual* qual) { return transition(true, qual); }

double Measurements::meas_fall(Qual* qual) { return transition(false, qual); }
