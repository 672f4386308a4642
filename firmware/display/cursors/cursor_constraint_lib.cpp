/*
 * Converts cursor bar positions between percent of the display and the units of the selected
 * waveform, and turns knob steps into percent moves that shrink under magnification. A source id
 * is first looked up in a table, whose kind and indexes pick that waveform's scale, position,
 * offset and span from the settings arrays. The two getters then map percent to units. The two
 * setters do the inverse when the step count is zero, and otherwise return a relative move sized
 * by the zoom boxes the bars lie in. No state is kept between calls: zoom and waveform settings
 * arrive as arguments.
 */
#include "display/cursor_constraint_lib.h"

#include <cmath>

#include "platform/fuzzy_compare.h"
#include "constraints/conversions/wfm_enum.h"
#include "display/zoom_constraint_lib.h"
#include "platform/log/sys_assert.h"

// Columns are the source id, its kind, its index among waveforms of that kind, and its index among
// all twelve. The third picks from the per-kind arrays and the fourth from the per-waveform
// arrays, so WFMref2 reads refScale[1] but perWfmWord[9].
const WfmIDMeaning wfmIDMeanings[WFM_ID_MEANINGS] = {
    {WFMch1, WFM_KIND_CHANNEL, 0, 0},     {WFMch2, WFM_KIND_CHANNEL, 1, 1},
    {WFMch3, WFM_KIND_CHANNEL, 2, 2},     {WFMch4, WFM_KIND_CHANNEL, 3, 3},
    {WFMmath1, WFM_KIND_MATH, 0, 4},      {WFMmath2, WFM_KIND_MATH, 1, 5},
    {WFMmath3, WFM_KIND_MATH, 2, 6},      {WFMmath4, WFM_KIND_MATH, 3, 7},
    {WFMref1, WFM_KIND_REFERENCE, 0, 8},  {WFMref2, WFM_KIND_REFERENCE, 1, 9},
    {WFMref3, WFM_KIND_REFERENCE, 2, 10}, {WFMref4, WFM_KIND_REFERENCE, 3, 11},
};

namespace {

constexpr uint32_t kOn = 0x00268004;   // the database's ON
constexpr int kZooms = 4;
constexpr int kTraces = 12;

bool zoomIsOn(const CursorZoomSettings& zoom, int z) { return zoom.zoomOn[z] == kOn; }

// The zoom's horizontal factor and centre relative to the acquisition; false
// when its source chain does not reach the acquisition (the walk stops after four
// steps, so a cycle set remotely cannot hold "tmgr").
bool effectiveHorz(const CursorZoomSettings& zoom, int z, int32_t* factor, double* position)
{
    // The walk works on a float while callers hold doubles, hence the local copy. The position is
    // written even when the walk fails, so callers must test the result before using it.
    float p = 50.0f;
    const bool reached = zOnZHParam2Acq(zoom.horzPositions, zoom.horzFactors, zoom.sources, z, factor, &p);
    *position = p;
    return reached;
}

// The same vertically for one trace.
bool effectiveVert(const CursorZoomSettings& zoom, int z, int32_t trace, float* factor, double* position)
{
    return zOnZVParam2Acq(zoom.vertPositions, zoom.vertFactors, zoom.sources, z, trace, factor, position);
}

// Rescales a trigger position about the 50 percent centre when the display is not ten divisions
// wide: position 30 with 8 divisions gives (30 - 50) * 8 / 10 + 50 = 34. Zero divisions count as
// ten, which leaves the position where it was.
double adjustedPosition(double position, double divisions)
{
    if (fuzzyDoubleCompare(divisions, 10.0) != 0) {
        if (divisions == 0.0)
            divisions = 10.0;
        position = (position - 50.0) * divisions / 10.0 + 50.0;
    }
    return position;
}

}  // namespace

const WfmIDMeaning* associationForID(uint32_t wfmEnum)
{
    // An id missing from the table runs the scan down to -1 and trips the assertion, so callers
    // must pass one of the twelve listed ids.
    int scan = WFM_ID_MEANINGS - 1;
    while (scan >= 0 && wfmIDMeanings[scan].wfmEnum != wfmEnum)
        --scan;
    SYS_ASSERT(0 <= scan);
    return &wfmIDMeanings[scan];
}

void setVertSrcDependentAttributes(double* scale, double* position, double* offset, double* wfmValue,
                                   int32_t* wfmWord, const float* chScale, const double* mathScale,
                                   const double* refScale, const float* chPosition, const double* mathPosition,
                                   const double* refPosition, const float* chOffset, const double* mathOffset,
                                   const double* refOffset, const double* perWfmValue, const int32_t* perWfmWord,
                                   uint32_t source)
{
    const WfmIDMeaning* easc = associationForID(source);
    SYS_ASSERT(easc);
    const int n = easc->indexInKind;
    switch (easc->kind) {
    case WFM_KIND_CHANNEL:
        *scale = chScale[n];
        *position = chPosition[n];
        *offset = chOffset[n];
        break;
    case WFM_KIND_MATH:
        *scale = mathScale[n];
        *position = mathPosition[n];
        *offset = mathOffset[n];
        break;
    default:
        *scale = refScale[n];
        *position = refPosition[n];
        *offset = refOffset[n];
        break;
    }
    // The last two outputs are optional: with a null pointer the matching per-waveform array is
    // not read. The scale, position and offset pointers must be valid.
    if (wfmValue != nullptr)
        *wfmValue = perWfmValue[easc->overallIndex];
    if (wfmWord != nullptr)
        *wfmWord = perWfmWord[easc->overallIndex];
}

void setHorizSrcDependentAttributes(double* position, double* offset, double* span, int32_t* wfmWord1,
                                    int32_t* wfmWord2, double acqPosition, const double* refPositions,
                                    double acqOffset, double positionShift, const double* refOffsets,
                                    double acqSpan, const int32_t* mathRecordLengths,
                                    const int32_t* refRecordLengths, const double* mathSampleIntervals,
                                    const double* refSampleIntervals, const int32_t* perWfmWords1,
                                    const int32_t* perWfmWords2, uint32_t source)
{
    const WfmIDMeaning* easc = associationForID(source);
    SYS_ASSERT(easc);
    const int n = easc->indexInKind;
    switch (easc->kind) {
    case WFM_KIND_CHANNEL:
        *position = acqPosition;
        *offset = acqOffset;
        *span = acqSpan;
        break;
    // Math shares the acquisition's position and offset but has its own length: 1000 samples at 2
    // ns span 2 us.
    case WFM_KIND_MATH:
        *position = acqPosition;
        *offset = acqOffset;
        *span = mathRecordLengths[n] * mathSampleIntervals[n];
        break;
    // A reference keeps its own position, moved by how far positionShift lies from 50; a shift of
    // 50 leaves it unchanged.
    default:
        *position = refPositions[n] + positionShift - 50.0;
        *offset = refOffsets[n];
        *span = refRecordLengths[n] * refSampleIntervals[n];
        break;
    }
    if (wfmWord1 != nullptr)
        *wfmWord1 = perWfmWords1[easc->overallIndex];
    if (wfmWord2 != nullptr)
        *wfmWord2 = perWfmWords2[easc->overallIndex];
}

// Zero percent is the top of the eight divisions, 4 above centre. With pct 25, scale 0.5, position
// 1 and offset 0 the result is (4 - 2) * 0.5 - 0.5 = 0.5.
double getVertPosInUserUnitsFromPct(double pct, double scale, double position, double offset)
{
    return (4.0 - pct / 100.0 * 8.0) * scale - position * scale + offset;
}

double setVertPosFromUserUnitsToPct(int32_t steps, const CursorZoomSettings& zoom, float resolution,
                                    double hPos1, double hPos2, double vPct1, double vPct2, double value,
                                    double scale, double position, double offset, int32_t element,
                                    bool ignoreHoriz)
{
    // A zero step count asks for the absolute percent of value, the inverse of
    // getVertPosInUserUnitsFromPct; any other count returns a move to add, and value is ignored.
    if (steps == 0) {
        // A zero scale has no levels to tell apart: the centre.
        if (scale == 0.0)
            return 50.0;
        return (4.0 - (value - offset + position * scale) / scale) / 8.0 * 100.0;
    }
    double step = steps * static_cast<double>(resolution) * 0.25;
    if (zoom.zoomState != kOn || element < 0 || element >= kTraces)
        return step;
    // Of the zooms whose box holds an end of the bar, the strongest sets the step, so the bar
    // moves finely enough for the most magnified view.
    double largest = 0.0;
    for (int z = 0; z < kZooms; ++z) {
        if (!zoomIsOn(zoom, z))
            continue;
        float factor = 0.0f;
        double zoomPosition = 0.0;
        if (!effectiveVert(zoom, z, element, &factor, &zoomPosition))
            continue;
        const bool horizontal = ignoreHoriz || isInZoomBoxHoriz(hPos1, hPos2, zoom.horzPositions[z],
                                                                 zoom.horzFactors[z], true);
        if (horizontal && isInZoomBoxVert(vPct1, vPct2, zoomPosition, factor, false) && factor > largest)
            largest = factor;
    }
    if (largest > 0.0)
        step /= largest;
    return step;
}

double getHorzPositionInUserUnitsFromPct(double pct, double position, double offset, double span,
                                         double divisions)
{
    // The inverse in setHorizPosFromUserUnitsToPct adjusts the position the same way; the two must
    // stay matched or a value would not convert back to its percent.
    position = adjustedPosition(position, divisions);
    return (pct - position) * span / 100.0 + offset;
}

double setHorizPosFromUserUnitsToPct(int32_t steps, const CursorZoomSettings& zoom, float resolution,
                                     double position, double divisions, double p1, double p2, double vPct1,
                                     double vPct2, double value, double offset, double span, int32_t element,
                                     bool ignoreVert)
{
    if (steps == 0) {
        position = adjustedPosition(position, divisions);
        // A record of no length has one place: its reference.
        if (span == 0.0)
            return position;
        return (value - offset) / span * 100.0 + position;
    }
    const double r = resolution;
    double step = steps * 0.002 * 100.0 * r;
    if (zoom.zoomState != kOn || element < 0 || element >= kTraces)
        return step;

    // The vertical condition of zoom z: ignored, or the bar's span is in its window.
    auto verticalHolds = [&](int z) {
        // Vertical settings lie in one flat array, twelve traces per zoom: zoom 2, trace 3 is
        // entry 27.
        const int e = z * kTraces + element;
        return ignoreVert || isInZoomBoxVert(vPct1, vPct2, zoom.vertPositions[e], zoom.vertFactors[e], true);
    };

    int32_t largest = 0;
    for (int z = 0; z < kZooms; ++z) {
        int32_t f = 0;
        double centre = 0.0;
        if (!zoomIsOn(zoom, z) || !effectiveHorz(zoom, z, &f, &centre))
            continue;
        if (isInZoomBoxHoriz(p1, p2, static_cast<float>(centre), f, false) && verticalHolds(z) && f > largest)
            largest = f;
    }
    // One step is 0.2 percent times the resolution. A resolution below 1 and the zoom do not
    // multiply; the smaller of the two reductions wins. At resolution 0.1, factor 5 keeps 0.02,
    // while factor 50 gives 0.02 / 0.1 / 50 = 0.004.
    if (largest >= 1) {
        if (r >= 1.0)
            step /= largest;
        else if (1.0 / largest < r)
            step = step / r / largest;
    }

    // Stepping into a box lands a tenth of a zoom column inside it.
    double candidate = step > 0.0 ? 500.0 : -500.0;
    int32_t lastFactor = 0;
    for (int z = 0; z < kZooms; ++z) {
        int32_t f = 0;
        double centre = 0.0;
        if (!zoomIsOn(zoom, z) || !effectiveHorz(zoom, z, &f, &centre) || f <= 0)
            continue;
        lastFactor = f;
        const double left = centre - 50.0 / f, right = centre + 50.0 / f;
        // Catches a bar outside a box whose step would reach or jump its near edge. With one zoom
        // of factor 5 centred on 50, the box is 40 to 60; both bars at 39.9 and a step of 0.2 give
        // candidate 0.1, and the final step 0.1 + 0.1 / 5 = 0.12 lands at 40.02.
        if (step > 0.0) {
            if (p2 <= left && p2 + step >= left && verticalHolds(z))
                candidate = left - p1;
        } else if (p1 >= right && p1 + step <= right && verticalHolds(z)) {
            candidate = right - p1;
        }
    }
    // A candidate still at plus or minus 500 means no edge was met, and the step stays as
    // computed. The extra tenth matters because the box tests are strict: a bar exactly on the
    // edge counts as outside.
    if (lastFactor > 0) {
        if (step > 0.0 && candidate < 500.0)
            step = candidate + 0.1 / lastFactor;
        else if (step <= 0.0 && candidate > -500.0)
            step = candidate - 0.1 / lastFactor;
    }
    return step;
}

bool isInZoomBoxVert(double p1, double p2, double zoomPosition, float zoomFactor, bool both)
{
    // A zero factor would map every position to 0 divisions and could pass as inside; the negated
    // test also rejects NaN.
    if (!(zoomFactor > 0.0f))
        return false;
    const double d1 = (p1 / 100.0 * 8.0 - 4.0) * zoomFactor;
    const double d2 = (p2 / 100.0 * 8.0 - 4.0) * zoomFactor;
    const double low = zoomPosition - 4.0, high = zoomPosition + 4.0;
    // With both set, the test is whether the span overlaps the window, which also holds when the
    // span encloses it: 20 to 80 overlaps 40 to 60 though neither end is inside. This form needs
    // p1 no greater than p2; the other accepts either order.
    if (both)
        return d2 > low && d1 < high;
    return (low < d1 && d1 < high) || (low < d2 && d2 < high);
}

bool isInZoomBoxHoriz(double p1, double p2, float zoomPosition, int32_t zoomFactor, bool both)
{
    if (zoomFactor <= 0)
        return false;
    // A factor of 4 shows a quarter of the width, so centre 50 gives a box from 37.5 to 62.5.
    const double half = 50.0 / zoomFactor;
    const double left = zoomPosition - half, right = zoomPosition + half;
    if (both)
        return p2 > left && p1 < right;
    return (left < p1 && p1 < right) || (left < p2 && p2 < right);
}
