// The pulse (time-domain) pixel map: its crossings and edges are those of its
// vector surrogate, the mid-reference crossings of the pass answered from the
// results list.
#include <cmath>

#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/meas_library.h"

namespace {
constexpr bool ytUsable(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }
}  // namespace

// Answers a crossing search from the stored mid-reference crossings if it asks for the same level,
// gate and direction. On false the output arguments are untouched and the caller has to search.
bool Pixmap_Measurements::cachedMidCrossing(char polarity, double level, double start, double end, int32_t direction,
                                            double& position, Qual& qual, bool& second)
{
    if (fetchMeasQuals(MEAS_MCROSS2) == QUAL_NOTYETCOMPUTED || direction <= 0 ||
        fetchMeasQuals(MEAS_MREF) == QUAL_NOTYETCOMPUTED)
        return false;
    // Compared as whole samples, so a start of 100.4 matches a gate at 100.9.
    if (static_cast<int32_t>(start) != static_cast<int32_t>(getStartGateIndex()) ||
        static_cast<int32_t>(end) != static_cast<int32_t>(getEndGateIndex()))
        return false;
    // The level may differ by less than one row. The negated form also rejects a NaN on either
    // side.
    if (!(std::fabs(fetchMeasValues(MEAS_MREF) - level) < std::fabs(pconvPixmap->unitsPerSampleGet())))
        return false;
    const auto first = static_cast<char>(getCross1Polarity());
    // If the first crossing rises and a falling one is asked for, the second crossing is the
    // answer; with '?' or the same slope it is the first.
    second = ytUsable(fetchMeasQuals(MEAS_MCROSS1)) && polarity != '?' && first != '?' && polarity != first;
    const MathMeas_MeasName name = second ? MEAS_MCROSS2 : MEAS_MCROSS1;
    qual = fetchMeasQuals(name);
    position = fetchMeasValues(name);
    // True even if the stored crossing failed: its quality is the answer, and no new search is
    // made.
    return true;
}

// Tries the stored crossings first, then hands the search to the vector surrogate with the
// caller's polarity pointer.
double PixmapYT_Measurements::genxcross(char* polarity, double level, double start, double end, int32_t direction,
                                        Qual levelQual, Qual* qual)
{
    double position = 0.0;
    bool second = false;
    // The caller's polarity stays as it asked.
    if (cachedMidCrossing(*polarity, level, start, end, direction, position, *qual, second))
        return position;
    Measurements* surrogate = getpmeasVectorSurrogate(1);
    if (surrogate == nullptr) {
        *qual = QUAL_SYSTEM_ERROR;
        return dblNAN();
    }
    return surrogate->genxcross(polarity, level, start, end, direction, levelQual, qual);
}

// Works on its own copy of the polarity, so nothing written through the pointer reaches the
// caller.
double PixmapYT_Measurements::genxcross(char polarity, double level, double start, double end, int32_t direction,
                                        Qual levelQual, Qual* qual)
{
    return genxcross(&polarity, level, start, end, direction, levelQual, qual);
}

// Takes value and quality from the surrogate's own calculation; without a surrogate meas_stub
// gives the result.
double PixmapYT_Measurements::meas_rise(Qual* qual)
{
    Measurements* surrogate = getpmeasVectorSurrogate(1);
    if (surrogate == nullptr)
        return meas_stub(MEAS_RISE, qual);
    return surrogate->calcMeasurement(MEAS_RISE, qual, nullptr);
}

// Follows the same path as meas_rise, for the falling edge.
double PixmapYT_Measurements::meas_fall(Qual* qual)
{
    Measurements* surrogate = getpmeasVectorSurrogate(1);
    if (surrogate == nullptr)
        return meas_stub(MEAS_FALL, qual);
    return surrogate->calcMeasurement(MEAS_FALL, qual, nullptr);
}
