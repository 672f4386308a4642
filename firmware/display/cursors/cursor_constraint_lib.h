// Cursor and histogram-box positions between display percentages and a source
// waveform's user units, the source's vertical and horizontal attributes, the size
// of one knob step (one screen column or row of the zoom in which the cursor is
// seen) and the zoom-box tests. Plain computations on the caller's values; they
// run in "tmgr" inside the cursor and histogram constraint functions.
//
// A vertical percentage is measured on the 8-division graticule from the top
// (0 % = 4 divisions above centre, 100 % = 4 below); a horizontal percentage is a
// position in the record (0 % = first point, 100 % = last).
#pragma once
#include <cstdint>

// Kind of a waveform source.
enum : uint16_t { WFM_KIND_CHANNEL = 0, WFM_KIND_MATH = 1, WFM_KIND_REFERENCE = 2 };

struct WfmIDMeaning {
    uint32_t wfmEnum;        // WFMch1..WFMref4
    uint16_t kind;           // WFM_KIND_...
    uint8_t indexInKind;     // 0-3
    uint8_t overallIndex;    // 0-11
};
constexpr int WFM_ID_MEANINGS = 12;
extern const WfmIDMeaning wfmIDMeanings[WFM_ID_MEANINGS];

// The table entry of a waveform enumerator; any other value fails "0 <= scan".
const WfmIDMeaning* associationForID(uint32_t wfmEnum);

// The zoom settings a knob step looks at, as the database holds them: zoom state,
// the four zooms' on states and sources, horizontal factors and positions (4 each)
// and vertical factors and positions (48 each, zoom x 12 + trace). Any pointer may
// be null only while zoomState is not ON.
struct CursorZoomSettings {
    uint32_t zoomState;
    const uint32_t* zoomOn;
    const uint32_t* sources;
    const int32_t* horzFactors;
    const float* horzPositions;
    const float* vertFactors;
    const double* vertPositions;
};

// ---- Source attributes ----
// Scale, position and offset of the source: channels from the float arrays
// (widened), maths and references from the double arrays, each at the source's
// number within its kind. wfmValue and wfmWord are filled from the per-waveform
// arrays (overall index) only when given.
void setVertSrcDependentAttributes(double* scale, double* position, double* offset, double* wfmValue,
                                   int32_t* wfmWord, const float* chScale, const double* mathScale,
                                   const double* refScale, const float* chPosition, const double* mathPosition,
                                   const double* refPosition, const float* chOffset, const double* mathOffset,
                                   const double* refOffset, const double* perWfmValue, const int32_t* perWfmWord,
                                   uint32_t source);

// Reference position (percent of the record), time offset and span of the source:
// a channel takes the acquisition's; a math the acquisition's position and offset,
// span = its record length x its sample interval; a reference its stored position
// + positionShift - 50, its stored offset, its record length x sample interval.
void setHorizSrcDependentAttributes(double* position, double* offset, double* span, int32_t* wfmWord1,
                                    int32_t* wfmWord2, double acqPosition, const double* refPositions,
                                    double acqOffset, double positionShift, const double* refOffsets,
                                    double acqSpan, const int32_t* mathRecordLengths,
                                    const int32_t* refRecordLengths, const double* mathSampleIntervals,
                                    const double* refSampleIntervals, const int32_t* perWfmWords1,
                                    const int32_t* perWfmWords2, uint32_t source);

// ---- Vertical ----
// (4 - pct / 100 x 8) x scale - position x scale + offset.
double getVertPosInUserUnitsFromPct(double pct, double scale, double position, double offset);
// steps 0: the percentage of a level (a scale of 0 gives the centre, 50 %).
// steps n: the step in percent, n x resolution x 0.25, divided by the largest
// vertical magnification among the zooms that show the cursor.
double setVertPosFromUserUnitsToPct(int32_t steps, const CursorZoomSettings& zoom, float resolution,
                                    double hPos1, double hPos2, double vPct1, double vPct2, double value,
                                    double scale, double position, double offset, int32_t element,
                                    bool ignoreHoriz);

// ---- Horizontal ----
// (p - position') x span / 100 + offset, where a record spanning `divisions`
// divisions (0 counts as 10) moves the position to (position - 50) x divisions /
// 10 + 50 first.
double getHorzPositionInUserUnitsFromPct(double pct, double position, double offset, double span,
                                         double divisions);
// steps 0: the percentage of a time (a span of 0 gives the adjusted position).
// steps n: the step in percent, n x 0.2 x resolution, divided by the magnification
// of the zoom that shows the cursor, and cut so that a cursor stepping into a
// zoom's box lands a tenth of a zoom column inside it.
double setHorizPosFromUserUnitsToPct(int32_t steps, const CursorZoomSettings& zoom, float resolution,
                                     double position, double divisions, double p1, double p2, double vPct1,
                                     double vPct2, double value, double offset, double span, int32_t element,
                                     bool ignoreVert);

// ---- Zoom windows ----
// Whether the vertical percentages fall in the zoom's window (zoomPosition +- 4
// divisions after magnification). both: the span p1..p2 overlaps it; else either
// lies strictly inside. A factor of 0 or less shows nothing.
bool isInZoomBoxVert(double p1, double p2, double zoomPosition, float zoomFactor, bool both);
// Whether the horizontal percentages fall in the zoom's box (zoomPosition +- 50 /
// zoomFactor). both: the span p1..p2 overlaps it; else either lies strictly inside.
// A factor of 0 or less shows nothing.
bool isInZoomBoxHoriz(double p1, double p2, float zoomPosition, int32_t zoomFactor, bool both);
