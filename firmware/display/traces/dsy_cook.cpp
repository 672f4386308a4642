// Trace cooking: horizontal and vertical parameters, clipping, brightness and the
// interpolated draw. Units: columns and rows of the waveform area, sample codes
// (6400 a division for 16-bit data), percent of the screen or of the record.
#include "display/dsy_cook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/interp/interp_lib.h"
#include "acquisition/null_values.h"
#include "display/dsy_exec_settings.h"
#include "display/driver/dsy_trace_engine.h"
#include "display/driver/dsy_trace_load.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/driver/dsy_trace_setup.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

// gain, row offset (type 0, type 1), top clip, bottom clip, X row offset, spare
const DsyGratLayout dgfOffset[DSY_GRAT_LAYOUTS] = {
    {1.0f, {-51, 5}, 405, 5, -6, 0},     // zoom off
    {-1.0f, {0, 0}, 401, 0, -6, 0},      // zoom off, zoomed graticule
    {1.0f, {-50, 5}, 405, 5, -6, 0},     // 100 %, main
    {1.0f, {-50, 5}, 405, 5, -6, 0},     // 100 %, zoomed
    {0.2f, {-1, 165}, 405, 325, -6, 0},  // 80 %, main
    {0.8f, {-1, -40}, 320, 0, -6, 0},    // 80 %, zoomed
    {0.5f, {50, 105}, 405, 205, -6, 0},  // 50 %, main
    {0.5f, {-154, -98}, 200, 0, -6, 0},  // 50 %, zoomed
};

// Turns a waveform and its view and zoom settings into a set-up record for the trace engine and a
// transform entry that maps time and units to columns and rows. The order matters: the horizontal
// step sets the trace type and updates the interpolation state, the vertical step picks its row
// offset by that type, and clipping inverts the transform the vertical step wrote.
// dsyCookTemplateTrace runs this whole path and then draws, through doInterp when interpolation is
// on and directly otherwise. interpArgs and the interpolation buffers are shared by all traces.
// The globals here keep the last vertical set-up for dsyDumpVParams.
double dsyReqScale = 0, dsyAttScale = 0, dsyResScale = 0, dsyReqOffset = 0, dsyAttOffset = 0, dsyResOffset = 0;
// 4 after a floating-point curve, 0 after an integer one; it tells dsyDumpVParams which of the two
// sample arrays below was filled last.
int32_t dsyPtType = 0;
// The first four samples of the last curve set up. A curve with no data or fewer than four samples
// leaves the earlier contents in place.
int16_t dsyCurvePts[4] = {};
float dsyCurvePtsFp[4] = {};
// Non-zero makes dsyAdjustVReqScale use 0.1 as the requested scale of floating-point curves,
// whatever the user view asks for.
int32_t dsyForceFloatScale = 0;

namespace {

constexpr int32_t kColumns = 500;
constexpr double kCodesPerDiv = 6400.0;
constexpr int32_t kZoomTracePlaneBase = 7;   // a zoomed reference's plane: its zoom trace number - 7
constexpr uint16_t kTemplateCheck0 = 10;
// The valid interpolated points start this many samples into the output buffer. doInterp and
// dsyInterpOutput must agree on it, or a trace would be loaded from the wrong place.
constexpr int32_t kInterpPrebuf = 100;

// For these two types the vertical scale and offset are read from implicit dimension 1; for the
// others they come from the explicit dimension.
bool isPixmap(const WfmFacade* wfm)
{
    const WfmDataType t = wfmGetWaveformDataType(wfm, 0);
    return t == WFMDATA_PIXMAP || t == WFMDATA_ZIZIR;
}

// Fills a hardware scale from the single-precision value 2R.
uint32_t floatBits(float v)
{
    uint32_t bits;
    // Copying the bytes is the well-defined way to see a float's bits; reading it through an
    // integer pointer would break the aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Where the pipeline keeps the position record each draw writes.
DsyTracePosition& positionOf(DsyTraceSetup* setup)
{
    // The record points at a position the caller owns and may write.
    return *const_cast<DsyTracePosition*>(setup->position);
}

}  // namespace

// Splits 2 x scale into a 15-bit mantissa with its leading one at 0x4000 and a power of two, so
// that 2 x scale = mantissa / 0x4000 x 2^exponent. A scale of 1 gives 2.0, hence 0x4000 and
// exponent 1; 0.75 gives 1.5, hence 0x6000 and exponent 0.
void dsyScaleToHw(double scale, uint16_t* mantissa, int16_t* exponent)
{
    const uint32_t bits = floatBits(static_cast<float>(2.0 * scale));
    int32_t exp = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    int32_t mant = static_cast<int32_t>(((bits & 0x7FFFFF) >> 9) | 0x4000);
    // The exponent handed out is not negative, so smaller values move into the mantissa instead:
    // scale 0.25 gives 0.5, hence 0x2000 with exponent 0. The limit of 31 keeps the shift count
    // legal; a scale of 0 has exponent -127 and ends here as mantissa 0.
    if (exp < 0) {
        mant = -exp >= 31 ? 0 : mant >> -exp;
        exp = 0;
    }
    *mantissa = static_cast<uint16_t>(mant);
    *exponent = static_cast<int16_t>(exp);
}

int32_t dsyOffsetToHw(double offset)
{
    const auto o = static_cast<float>(offset);
    const uint32_t bits = floatBits(o);
    const int32_t exp = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    // Bit 30 is the float's implied leading one, and the 23 stored fraction bits move up by 7 to
    // sit directly below it.
    uint32_t word = (1u << 30) | ((bits & 0x7FFFFF) << 7);
    // A 32-bit word may not be shifted by 32 or more, so those cases are set to 0. An offset of 0
    // goes this way too, because its exponent field reads as -127.
    if (exp < 0)
        word = -exp >= 32 ? 0 : word >> -exp;
    else if (exp > 0)
        word = exp >= 32 ? 0 : word << exp;
    const auto w = static_cast<int32_t>(word);
    return o < 0 ? -w : w;
}

const void* dsyFrameData(const WfmFacade* wfm, uint32_t frame)
{
    const auto* base = static_cast<const uint8_t*>(wfmGetNthCurveBufferStartPtr(wfm, frame, 0));
    // Tested before the offset is added; a null start plus an offset would no longer look null to
    // the callers, which test the result.
    if (base == nullptr)
        return nullptr;
    return base + wfmGetCurveDataOffsetInBytes(wfm);
}

// Yields the address doInterp loads its trace from, or null while interpolation is off or no
// output buffer has been assigned. The result points to floats or to 16-bit samples according to
// the curve's type, so the reader has to make the same distinction.
const void* dsyInterpOutput(const WfmFacade* wfm)
{
    if (interpArgs.isInterp == 0 || interpArgs.outputPtr == nullptr)
        return nullptr;
    if (wfmGetCurveDataType(wfm) == EXPLICIT_FP32)
        return interpOutBufFloat + kInterpPrebuf;
    return interpOutBuf + kInterpPrebuf;
}

// Rows of dgfOffset come in pairs, main then zoomed. With zoom on at 80 % the pair starts at 4, so
// the zoomed graticule uses row 5 with gain 0.8. Sizes other than 50 and 80 use the 100 % pair.
int32_t dsyGratLayoutIndex(bool zoomed)
{
    int32_t layout = 0;
    if (dsyZoomOn()) {
        const int32_t size = dsyZoomGratSize();
        layout = size == 50 ? 6 : size == 80 ? 4 : 2;
    }
    return layout + (zoomed ? 1 : 0);
}

// Works out which samples fall on which of the 500 columns. The unzoomed pass stores shownPos in
// the entry and the zoomed pass reads it back, so the unzoomed pass has to come first for the same
// entry. frameNumber, drawEnable and the position record must be filled in by the caller.
void dsySetupHorzTraceParams(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry* entry, int16_t zoomed,
                             int16_t horzPixelOffset)
{
    const double si = wfmGetImplicitDimensionScale(wfm);
    const double uvs = wfmGetImplicitDimensionUserViewScale(wfm, 0, 0);
    const double hz = entry->horzZoom;
    // 1. Length and point density.
    uint32_t n;
    double pd = 1.0;
    int32_t divisions = 10;
    const WfmDataType type = wfmGetWaveformDataType(wfm, 0);
    if (type == WFMDATA_ZIZIR) {
        n = getNthImplicitDimensionSize(wfm, 0);
        const uint32_t density = wfmGetImplicitDimensionUserViewPointDensity(wfm, 0, 0);
        // Rescales the pixel count to the view's density: 500 pixels at density 1000 make n = 1000
        // and so 20 divisions. The product is formed in 64 bits because it can exceed 32 before
        // the division.
        if (density != 1)
            n = static_cast<uint32_t>(static_cast<uint64_t>(n) * density / kColumns);
        divisions = static_cast<int32_t>(n / 50);
    } else if (type == WFMDATA_PIXMAP) {
        n = getNthImplicitDimensionSize(wfm, 0);
    } else {
        const uint32_t density = wfmGetImplicitDimensionUserViewPointDensity(wfm, 0, 0);
        // A density of 0 counts as 1, since pd is a divisor both for the divisions here and for p
        // below.
        pd = density == 0 ? 1.0 : density;
        n = wfmGetRecordLength(wfm);
        divisions = static_cast<int32_t>((n / static_cast<uint32_t>(pd)) / 50);
    }
    setup->ulWfmLen = n;
    // 2. Focus, percent of the screen.
    double f;
    if (zoomed == 0) {
        entry->horzPos = wfmGetHorizontalReference(wfm, 0, 0);
        entry->shownPos = 100.0 - wfmGetImplicitDimensionUserViewDsyFocusPoint(wfm, 0, 0);
        f = entry->shownPos;
    } else {
        f = entry->shownPos + 50.0 - wfmGetImplicitDimensionUserViewDsyFocusPoint(wfm, 0, 0);
        // A record that does not span 10 divisions has its distance from mid-screen rescaled:
        // shownPos 60 with 20 divisions gives 10 x 10 / 20 + 50 = 55. With 0 divisions the first
        // value stands, which avoids dividing by zero.
        if (divisions != 10 && divisions != 0)
            f = (entry->shownPos - 50.0) * 10.0 / divisions + 50.0;
    }
    // 3. Trigger position, percent of the record.
    entry->trigPos = (n == 0 || si == 0) ? 0.0 : wfmGetTrigDelay(wfm, 0, 0) / (n * si) * 100.0;
    // 4. Compression and samples per column per point.
    double c = (si == 0 || hz == 0) ? 1.0 : uvs / (si * 50.0 * hz);
    // c is samples per column: 1 us a division, 1 ns a sample and zoom 2 give 1e-6 / (1e-9 x 50 x
    // 2) = 10. The lower limit caps the stretch at 100 columns a sample and keeps the later
    // divisions by c finite; the negated test also catches NaN.
    if (!(c >= 0.01))
        c = 0.01;
    const double p = si == 0 ? 1.0 : (uvs / 50.0) / pd / si;
    // 5. Columns from the record start to the focus.
    const double fp = zoomed != 0 ? (f - 50.0) * p + 50.0 : f;
    // For 500 samples with the focus at 50 % and c = 1 this is 250, which puts the start at column
    // 0, the focus being drawn at column 250.
    const double d = (n * fp / 100.0) / c;
    // 6. Start column and the samples left of column 0.
    const double start = 250.0 - d + horzPixelOffset;
    const auto s = static_cast<int32_t>(start);
    uint32_t first = 0;
    int32_t visible = s;
    if (s < 0) {
        // A start of -100 at c = 2 leaves 200 samples off the left edge. The 0.005 keeps a product
        // that comes out as 199.9999 from being cut to 199.
        first = static_cast<uint32_t>(-start * c + 0.005);
        visible = 0;
    }
    double skipped = first;
    // 7. Nothing visible.
    if (first > n || visible > kColumns) {
        // Beyond hiding the trace, the zeros keep the two differences below from going negative;
        // converting a negative double to an unsigned count is undefined.
        first = 0;
        visible = 0;
        skipped = 0;
        // drawEnable is cleared here and not set anywhere in this function, so it must hold 1 on
        // entry for a visible trace to be drawn.
        setup->drawEnable = 0;
    }
    // 8. Points drawn.
    auto points = static_cast<uint32_t>(n - skipped);
    // (A scale ratio such as 50 ns / (1 ns x 50) comes out a hair below 1.)
    points = std::min(points, static_cast<uint32_t>((kColumns - visible) * c + 1e-6));
    // 9. The set-up record.
    setup->ulRecordLength = points;
    setup->firstPoint = first;
    setup->dCompRatio = c;
    setup->skipped = skipped;
    setup->points = points;
    // The vertical set-up reads this to choose between the two row offsets of the layout, so it
    // has to be written first.
    setup->usType = 1;
    positionOf(setup).columnStart = static_cast<uint16_t>(visible);
    // Reads the length, compression, skipped samples, points and start column just stored, and may
    // replace ulRecordLength; calling it earlier would use values of the previous trace.
    updateSetupForInterp(wfm, setup);
    // 10. The transform entry.
    entry->pctToColScale = n * p / c;
    entry->pctToColOffset = 250.0 - d * p;
    // One division is 50 columns: 1 us a division at zoom 2 gives 10 ns a column.
    entry->secPerColumn = uvs / (hz * 50.0);
    entry->colOffset = wfmGetImplicitDimensionUserViewOffset(wfm, 0, 0) / entry->secPerColumn + 250.0 +
                       (50.0 - f) * 5.0 * hz;
    if (wfmGetBaseType(wfm) == 1)
        entry->colOffset -= 250.0;
    // Taken from the set-up and not from points, because the call above may have turned the sample
    // count into a column count.
    entry->points = setup->ulRecordLength;
    entry->compression = c;
    entry->firstSample = first;
    // Keeps the negative column of a trace that starts left of the screen, whereas
    // visibleStartColumn is held at 0.
    entry->startColumn = s;
    entry->visibleStartColumn = visible;
    entry->samplesPerColPerPoint = p;
    // 11. One word a point, no repeat.
    setup->wordsPerPoint = 1;
    setup->xyRepeat = 1;
}

// Once samples are spread over several columns the length has to count output points, one per
// column, and no longer samples. The interpolation state is updated before the early return as
// well, so it matches this trace even when the length stays as it was.
void updateSetupForInterp(const WfmFacade*, DsyTraceSetup* setup)
{
    const double c = setup->dCompRatio;
    updateIsInterp(&interpArgs, c);
    if (c >= 0.99)
        return;
    const uint16_t visible = setup->position->columnStart;
    const double n = setup->ulWfmLen;
    // From column 0 the rest of the record is stretched and cut at the screen width: 1000 samples,
    // 200 skipped, c = 0.5 give 1600, so 500. A short record starting further right gives its
    // points / c, 100 at 0.5 making 200. A long one fills up to the right edge, 400 columns from
    // column 100.
    if (visible == 0)
        setup->ulRecordLength = static_cast<uint32_t>(std::min((n - setup->skipped) / c, 500.0));
    else if (setup->ulWfmLen < 500)
        setup->ulRecordLength = static_cast<uint32_t>(setup->points / c);
    else
        setup->ulRecordLength = static_cast<uint32_t>(kColumns - visible);
}

namespace {

// Mantissa, exponent and offset word of one axis from its scales (types 0 and 3).
struct AxisScale {
    // The floating-point values are kept next to the hardware words because the vertical set-up
    // stores them as vertScale and vertOffset.
    double resScale, resOffset;
    uint16_t mantissa;
    int16_t exponent;
    int32_t offsetWord;
};

// Relates the acquired sample scale to the requested units per division; equal scales give 1. With
// 0.1 V a division acquired and requested, acquired is 0.1 / 6400 per code and resScale is 1, so
// 0x4000 with exponent 1. A change of exponent also changes the unit of the offset word.
AxisScale integerAxis(double gain, double acquired, double requestedAdj, double vz, double position,
                      double acqOffset, double vp)
{
    AxisScale a{};
    a.resScale = gain * acquired * kCodesPerDiv * vz / requestedAdj;
    // Must come before the offset, which is divided by 2 << exponent.
    dsyScaleToHw(a.resScale, &a.mantissa, &a.exponent);
    // 2 << exponent, taken in floating point: an infinite or huge scale (a requested
    // scale of 0) gives an exponent of 128, which no integer shift can take.
    a.resOffset = gain * ((position + acqOffset / requestedAdj) * vz + vp) * 8.0 / std::ldexp(2.0, a.exponent) / 10.24;
    a.offsetWord = dsyOffsetToHw(a.resOffset);
    return a;
}

}  // namespace

// Prepares a draw of one waveform against another: the shorter record sets the length and each
// point takes two words. The transform entry is not touched, so it keeps whatever it held before.
void dsySetupHorzTraceParamsXY(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry*, int16_t zoomed,
                               int16_t horzPixelOffset, const WfmFacade* xWfm)
{
    // 1. Length.
    const uint32_t n = std::min(wfmGetRecordLength(wfm), wfmGetRecordLength(xWfm));
    setup->ulWfmLen = n;
    setup->ulRecordLength = n;
    setup->wordsPerPoint = 2;
    // 2. 8-bit data (all low bytes 0) is drawn with each point four times.
    const auto* y = static_cast<const int16_t*>(dsyFrameData(wfm, setup->frameNumber));
    const auto* x = static_cast<const int16_t*>(dsyFrameData(xWfm, setup->frameNumber));
    uint16_t orBits = 0;
    if (y != nullptr && x != nullptr && n > 0) {
        // Samples ten places spread over the record, 0, 100, ... 900 for n = 1100. Below 11 points
        // the step is 0 and sample 0 is read ten times.
        const uint32_t step = n / 11;
        for (uint32_t k = 0; k < 10; ++k) {
            const uint32_t i = std::min(k * step, n - 1);
            // The two extreme codes are passed over because their low bytes, 0xFF and 0x01, would
            // make 8-bit data look like 16-bit data.
            for (int16_t v : {y[i], x[i]})
                if (v != 0x7FFF && v != -0x7FFF)
                    orBits = static_cast<uint16_t>(orBits | static_cast<uint16_t>(v));
        }
    }
    // No sample seen leaves orBits at 0, so absent data also selects the repeat of 4.
    setup->xyRepeat = (orBits & 0xFF) == 0 ? 4 : 1;
    // 3. Whole record, no compression.
    setup->firstPoint = 0;
    setup->skipped = 0;
    setup->dCompRatio = 1.0;
    setup->points = 0;
    setup->usType = 0;
    // With a compression of 1 this refreshes the interpolation state and leaves the length alone.
    updateSetupForInterp(xWfm, setup);
    // Makes the length even by dropping the last point of an odd record.
    if ((setup->ulRecordLength & 1) != 0)
        setup->ulRecordLength -= 1;
    // 4. The X axis, scaled as a vertical one.
    const DsyGratLayout& layout = dgfOffset[dsyGratLayoutIndex(zoomed != 0)];
    const double acquired = wfmGetExplicitDimensionScale(xWfm, 0, 0);
    const double r = dsyAdjustVReqScale(static_cast<uint16_t>(wfmGetCurveDataType(xWfm)),
                                        wfmGetExplicitDimensionUserViewScale(xWfm, 0, 0), acquired);
    // Zoom 1 and zoom position 0 are passed, so the entry's vertical zoom does not act on X; the
    // graticule layout's gain still does. horzPixelOffset is added to a position counted in
    // divisions.
    const AxisScale a = integerAxis(layout.gain, acquired, r, 1.0,
                                    wfmGetExplicitDimensionUserViewOffset(xWfm, 0, 0) + horzPixelOffset,
                                    wfmGetExplicitDimensionOffset(xWfm, 0, 0), 0.0);
    setup->xMantissa = a.mantissa;
    setup->xExponent = a.exponent;
    setup->xOffsetWord = a.offsetWord;
    setup->xRowOffset = layout.xRowOffset;
}

// Supplies the divisor of the vertical scaling. For integer curves a requested scale below 1e-10,
// zero included, is replaced by the acquired scale of one division, which makes the factors cancel
// and leaves just gain x zoom. Curve types other than the three named end in the assertion.
double dsyAdjustVReqScale(uint16_t curveDataType, double requested, double acquired)
{
    if (curveDataType == EXPLICIT_INT16 || curveDataType == EXPLICIT_UINT64)
        return requested < 1e-10 ? acquired * kCodesPerDiv : requested;
    if (curveDataType == EXPLICIT_FP32)
        return dsyForceFloatScale != 0 ? 0.1 : requested;
    __assert("Assertion failed: 0, file sdtDsyTrace\n");
}

// Derives the engine's vertical scale and offset and the entry's unit-to-row transform from the
// same inputs, so the trace and whatever is placed by the entry agree. usType, frameNumber and the
// entry's vertZoom and vertPos must be set beforehand, and vertZoom must not be 0 because vertPos
// is divided by it.
void dsySetupVertTraceParams(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry* entry, int16_t zoomed,
                             double vertPixelOffset)
{
    // 1. Scales.
    double acquired, requested, acqOffset, position;
    // vertPixelOffset is added in the other branch alone; a pixel map's position comes unshifted
    // from its user view.
    if (isPixmap(wfm)) {
        acquired = wfm->getImplicitDimensionScale(1, 0);
        requested = wfmGetImplicitDimensionUserViewScale(wfm, 1, 0);
        acqOffset = wfmGetImplicitDimensionOffset(wfm, 1, 0);
        position = wfmGetImplicitDimensionUserViewOffset(wfm, 1, 0);
    } else {
        acquired = wfmGetExplicitDimensionScale(wfm, 0, 0);
        requested = wfmGetExplicitDimensionUserViewScale(wfm, 0, 0);
        acqOffset = wfmGetExplicitDimensionOffset(wfm, 0, 0);
        position = wfmGetExplicitDimensionUserViewOffset(wfm, 0, 0) + vertPixelOffset;
    }
    const auto curveType = static_cast<uint16_t>(wfmGetCurveDataType(wfm));
    const void* data = dsyFrameData(wfm, setup->frameNumber);
    // Four samples are copied whole, 16 bytes of floats or 8 bytes of integers, hence the minimum
    // record length.
    if (data != nullptr && wfmGetRecordLength(wfm) >= 4) {
        if (curveType == EXPLICIT_FP32)
            std::memcpy(dsyCurvePtsFp, data, sizeof dsyCurvePtsFp);
        else
            std::memcpy(dsyCurvePts, data, sizeof dsyCurvePts);
    }
    // 2. Adjusted requested scale.
    const double r = dsyAdjustVReqScale(curveType, requested, acquired);
    // 3. Layout.
    const int32_t L = dsyGratLayoutIndex(zoomed != 0);
    const DsyGratLayout& layout = dgfOffset[L];
    const double g = layout.gain;
    const double vz = entry->vertZoom;
    const double vp = entry->vertPos;
    // 4, 5. Scale and offset.
    if (curveType == EXPLICIT_FP32) {
        setup->vertScale = g * acquired * vz / r;
        setup->vertOffset = (position * vz + vp) * g;
        // The words dsyScaleToHw and dsyOffsetToHw give for scale 1 and offset 0. The real factors
        // of a floating-point curve are in vertScale and vertOffset.
        setup->vertMantissa = 0x4000;
        setup->vertExponent = 1;
        setup->vertOffsetWord = 0;
        dsyPtType = 4;
    } else {
        const AxisScale a = integerAxis(g, acquired, r, vz, position, acqOffset, vp);
        setup->vertScale = a.resScale;
        setup->vertOffset = a.resOffset;
        setup->vertMantissa = a.mantissa;
        setup->vertExponent = a.exponent;
        setup->vertOffsetWord = a.offsetWord;
        dsyPtType = 0;
    }
    dsyReqScale = requested;
    dsyAttScale = acquired;
    dsyResScale = setup->vertScale;
    dsyReqOffset = position;
    dsyAttOffset = acqOffset;
    dsyResOffset = setup->vertOffset;
    // 6. Rows.
    positionOf(setup).rowOffset = layout.rowOffset[setup->usType == 1 ? 1 : 0];
    setup->topClipRow = layout.topClip;
    setup->bottomClipRow = layout.bottomClip;
    // 7. The transform entry.
    if (curveType != EXPLICIT_INT16 && curveType != EXPLICIT_UINT64 && curveType != EXPLICIT_FP32)
        __assert("Assertion failed: FALSE, file sdtDsyTrace\n");
    // Rows count downwards, hence the minus sign, with 50 to a division and the middle at row 200
    // for gain 1. Unzoomed, at position 0 and 0.1 V a division, the unit scale is -500 rows a
    // volt, so 0.2 V lands on row 200 - 100 = 100.
    entry->divToRowScale = g * -50.0 * vz;
    entry->divToRowOffset = (position + vp / vz) * entry->divToRowScale + g * 200.0;
    entry->unitsToRowScale = entry->divToRowScale / r;
    entry->unitsToRowOffset = entry->divToRowOffset;
}

// Turns the graticule's top and bottom rows, widened by margin, back into sample codes. It inverts
// the entry's unit-to-row transform, so the vertical set-up of the same trace has to run first.
void dsyClipVertTrace(const WfmFacade* wfm, DsyTraceSetup* setup, const DsyTxEntry* entry, int16_t margin,
                      int16_t zoomed)
{
    const int32_t view = zoomed != 0 ? 1 : 0;
    const int32_t t = dsyTxGratPctToRow(0, 0, 0.0);
    const int32_t h = dsyTxGratPctToRow(0, view, 0.0);
    const int32_t b = dsyTxGratPctToRow(0, view, 1.0);
    const double rows[2] = {static_cast<double>(t - margin), static_cast<double>((b - h) + margin)};
    int16_t codes[2];
    const bool isFloat = wfmGetCurveDataType(wfm) == EXPLICIT_FP32;
    const double scale = wfmGetExplicitDimensionScale(wfm, 0, 0);
    const double offset = wfmGetExplicitDimensionOffset(wfm, 0, 0);
    for (int k = 0; k < 2; ++k) {
        // With -500 rows a volt and offset 200, row 0 is 0.4 V; at 0.1 / 6400 V a code and no
        // acquisition offset that is code 25600, four divisions above the middle.
        const double units = (rows[k] - entry->unitsToRowOffset) / entry->unitsToRowScale;
        // Floating-point curves pass through their own scale to divisions first; 50 rows x 128
        // codes are the same 6400 codes a division as for integers.
        const double code = isFloat ? (units * setup->vertScale + setup->vertOffset) * 50.0 * 128.0
                                    : (scale == 0 ? 0.0 : (units - offset) / scale);
        double v = std::trunc(code);
        // The negated test lets NaN in as well, which becomes 0. Limiting both ends has to precede
        // the cast, since converting a double outside the 16-bit range is undefined.
        if (!(v >= -0x7FFF))
            v = v != v ? 0 : -0x7FFF;
        v = std::min(v, 32767.0);
        codes[k] = static_cast<int16_t>(v);
    }
    setup->highClip = codes[0];
    setup->lowClip = codes[1];
}

void dsySetupBrightnessParams(DsyTraceSetup* setup, DsyTxEntry* entry)
{
    setup->minCount = entry->minCount;
    setup->maxCount = entry->maxCount;
    setup->countsValid = entry->countsValid;
    // Set after the old value has been handed over, so this draw still sees whether the counts
    // were valid before it, and the next one finds them valid.
    entry->countsValid = 1;
}

namespace {

// Copies count samples from index start of src (n long) to dst; places outside the
// record repeat its first or last sample.
template <typename T>
void copyWindow(const T* src, uint32_t n, int64_t start, int32_t count, T* dst)
{
    // Reading 5 samples from start -3 takes indices 0, 0, 0, 0, 1. The index is signed and 64 bits
    // wide because start may be negative. n must be at least 1, or the clamp would have its upper
    // limit below its lower; doInterp returns before this when n is 0.
    for (int32_t k = 0; k < count; ++k) {
        int64_t i = start + k;
        i = std::clamp<int64_t>(i, 0, static_cast<int64_t>(n) - 1);
        dst[k] = src[i];
    }
}

}  // namespace

// Computes the interpolation parameters, copies a window of the record with some margin into the
// input buffer, runs the interpolator and loads its output into the trace engine. The set-up must
// already have passed through the horizontal and vertical steps. Windows, buffers and interpArgs
// are shared, so two calls must not overlap.
void doInterp(const WfmFacade* wfm, uint16_t frame, DsyTraceSetup* setup, uint32_t interpKind, uint32_t style)
{
    const uint32_t n = wfmGetRecordLength(wfm);
    const void* data = dsyFrameData(wfm, frame);
    if (interp_Debug != 0)
        printf("In doInterp,wfmPtr= 0x%lx, wfmDataPtr= 0x%lx \n", reinterpret_cast<unsigned long>(wfm),
               reinterpret_cast<unsigned long>(data));
    segments = wfmGetSweepMode(wfm) == SWEEP_ROLL ? 4 : 10;
    if (interp_Debug != 0)
        printf("In doInterp: calling dsyTRProcessCommonSetup\n");
    dsyTRProcessCommonSetup(setup);
    const bool realsOnly = style == dsyenum::INTENSIFIED_STYLE;
    if (interp_Debug != 0)
        printf("In doInterp, calling updateInterpParams()\n");
    // Works out the input length and offsets that the window below is cut from, so it has to
    // precede them. The ratio passed is output points per sample, the inverse of the compression:
    // c = 0.5 gives 2.
    updateInterpParams(wfm, &interpArgs, static_cast<float>(1.0 / setup->dCompRatio),
                       static_cast<int32_t>(setup->firstPoint), static_cast<int32_t>(setup->ulRecordLength),
                       interpKind != dsyenum::LINEAR_FILTER ? 1 : 0, realsOnly ? 1 : 0,
                       static_cast<float>(setup->skipped - setup->firstPoint),
                       static_cast<float>(wfmGetTToffset(wfm, 0, frame)));
    if (interpArgs.extraPoints <= 0)
        interpArgs.extraPoints = 16;
    // Nothing is loaded for an empty curve, though the common set-up and the parameters have
    // already been updated by now.
    if (data == nullptr || n == 0)
        return;
    // The window begins this far before the first wanted sample and ends extraPoints after the
    // last. With horizOffset 200, inputLength 100, 16 extra and a precharge of 4, it starts at 180
    // and copies 136 samples, up to 316.
    const int32_t lead = interpArgs.extraPoints + interpArgs.precharge;
    const int64_t start = static_cast<int64_t>(interpArgs.horizOffset) - lead;
    const int32_t copyLen = std::min<int32_t>(interpArgs.inputLength + 2 * interpArgs.extraPoints +
                                                  interpArgs.precharge,
                                              INTERP_IN_BUF_LEN);
    // In these cases the samples go into the input buffer unchanged; otherwise nulls are replaced
    // on the way, so that they do not enter the interpolation as values.
    const bool straight = realsOnly || wfmGetSweepMode(wfm) == SWEEP_ROLL;
    const bool fp = wfmGetCurveDataType(wfm) == EXPLICIT_FP32;
    // The record's three buffer pointers go to the curve's kind of buffers; the
    // trace is loaded from its valid output.
    interpArgs.inputPtr = fp ? reinterpret_cast<int16_t*>(interpInBufFloat) : interpInBuf;
    // The fields are typed for 16-bit samples, so float buffers are stored through a cast and cast
    // back before loading.
    interpArgs.outputPtr = fp ? reinterpret_cast<int16_t*>(interpOutBufFloat) : interpOutBuf;
    interpArgs.validOutputPtr =
        fp ? reinterpret_cast<int16_t*>(interpOutBufFloat + kInterpPrebuf) : interpOutBuf + kInterpPrebuf;
    if (interp_Debug != 0)
        printf(" doInterp: srcPtr= 0x%lx, interpArgs.inputPtr= 0x%lx,interpArgs.validOutputPtr=0x%lx,  "
               "interpArgs.inputLength= 0x%ld, copyLen=%ld \n",
               reinterpret_cast<unsigned long>(static_cast<const uint8_t*>(data) +
                                               (fp ? sizeof(float) : sizeof(int16_t)) * std::max<int64_t>(start, 0)),
               reinterpret_cast<unsigned long>(interpArgs.inputPtr),
               reinterpret_cast<unsigned long>(interpArgs.validOutputPtr), static_cast<long>(interpArgs.inputLength),
               static_cast<long>(copyLen));
    if (fp) {
        // Static, so this large array stays off the task's stack.
        static float window[INTERP_IN_BUF_LEN];
        copyWindow(static_cast<const float*>(data), n, start, copyLen, window);
        if (straight)
            std::memcpy(interpInBufFloat, window, sizeof(float) * static_cast<size_t>(copyLen));
        else
            copyDataAndReplaceNullsFloat(window, interpInBufFloat, copyLen);
        // Finds its input and output through interpArgs, so the pointers and the input buffer must
        // be ready at this point.
        const int16_t realOffset = interpolatorFloat(&interpArgs);
        if (interp_Debug != 0) {
            printf("doInterp: called interpolatorFloat, realPointOffset=%d\n", realOffset);
            printf(" doInterp: calling dsyTRLoadDataFloat\n");
        }
        dsyTRLoadDataFloat(reinterpret_cast<const float*>(interpArgs.validOutputPtr), setup);
    } else {
        static int16_t window[INTERP_IN_BUF_LEN];
        copyWindow(static_cast<const int16_t*>(data), n, start, copyLen, window);
        if (straight)
            std::memcpy(interpInBuf, window, sizeof(int16_t) * static_cast<size_t>(copyLen));
        else
            copyDataAndReplaceNulls(window, interpInBuf, copyLen);
        const int16_t realOffset = interpolator(&interpArgs);
        if (interp_Debug != 0) {
            printf("doInterp: called interpolator, realPointOffset=%d\n", realOffset);
            printf(" doInterp: calling dsyTRLoadData\n");
        }
        dsyTRLoadData(interpArgs.validOutputPtr, setup);
    }
}

// Cooks and draws one trace on private copies, so the caller's set-up can be reused for the next
// trace. The transform entry is the exception: it is updated in place, and also when the trace
// turns out not to be visible.
void dsyCookTemplateTrace(const WfmFacade* wfm, const DsyTraceSetup* setup, DsyTxEntry* entry, int16_t zoomed,
                          int16_t horzPixelOffset, const WfmFacade* xWfm, double vertPixelOffset)
{
    DsyTraceSetup copy = *setup;
    DsyTracePosition position = *setup->position;
    // The set-up steps write the start column and row offset through this pointer, so without a
    // position of its own the copy would change the caller's.
    copy.position = &position;
    copy.autoBright = 0;
    copy.usFormat = 1;
    copy.usDestSpace = kTemplateCheck0;
    if (xWfm != nullptr)
        dsySetupHorzTraceParamsXY(wfm, &copy, entry, zoomed, horzPixelOffset, xWfm);
    else
        dsySetupHorzTraceParams(wfm, &copy, entry, zoomed, horzPixelOffset);
    dsySetupVertTraceParams(wfm, &copy, entry, zoomed, vertPixelOffset);
    dsyClipVertTrace(wfm, &copy, entry, 0, zoomed);
    // Checked after all set-up steps: the horizontal step clears the flag when no sample falls on
    // the screen.
    if (copy.drawEnable != 1)
        return;
    // Reflects this trace because the horizontal step has just refreshed it; another trace's
    // set-up in between would change the choice.
    if (interpArgs.isInterp != 0) {
        const DsyGlobalModesRecord* gm = dsyExecGM();
        doInterp(wfm, copy.frameNumber, &copy, gm->interpolationFilter, gm->uiStyle);
    } else {
        dsyTRProcess(dsyFrameData(wfm, copy.frameNumber), &copy,
                     xWfm != nullptr ? dsyFrameData(xWfm, copy.frameNumber) : nullptr);
    }
}

// Shows the values of whichever trace last went through dsySetupVertTraceParams; nothing is
// recomputed here.
void dsyDumpVParams()
{
    printf("reqSca: %g\tattSca: %g\tresSca: %g\n", dsyReqScale, dsyAttScale, dsyResScale);
    printf("reqOff: %g\tattOff: %g\t\tresOff: %g\n", dsyReqOffset, dsyAttOffset, dsyResOffset);
    if (dsyPtType == 4)
        printf("%f, %f, %f, %f\n", static_cast<double>(dsyCurvePtsFp[0]), static_cast<double>(dsyCurvePtsFp[1]),
               static_cast<double>(dsyCurvePtsFp[2]), static_cast<double>(dsyCurvePtsFp[3]));
    else
        printf("%d, %d, %d, %d\n", dsyCurvePts[0], dsyCurvePts[1], dsyCurvePts[2], dsyCurvePts[3]);
}

SHELL_FUNC(dsyDumpVParams);
// Registered so that the flag can be changed from the shell; a new value takes effect when a
// floating-point trace is next set up.
SHELL_VAR(dsyForceFloatScale);
