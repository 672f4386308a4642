/*
 * Maps a record's view settings onto the measurement screen and prepares histogram and pixmap
 * targets for accumulation. The vertical scale reader serves both columnAdaptor, which places
 * codes on rows, and updateTargetDimensionInfo, which gives a target the geometry of its source;
 * rowAdaptor works out the horizontal side from the record itself. The clear functions zero the
 * target's cells and then restart its counters, and they skip a target whose count, stamp and
 * curve state show that it is clear already. All state lives in the facades passed in.
 */
#include "measurements/screen_proxy.h"

#include <cmath>
#include <cstring>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "platform/log/sys_assert.h"
#include "platform/time/sequence_tag.h"
#include "waveform/wfm_facade.h"

// The text is passed apart from the expression, so the message can word the condition differently
// from the code that tests it.
#define SCREEN_ASSERT_AS(expr, text)                                                                \
    ((expr) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " text ", file mathmeas/mathmeas_screenproxy, line "      \
                       SYS_ASSERT_STR(__LINE__) "\n"))

void ScreenProxy::getHorzScaleAndOffset(WfmFacade* wf, double& scale, double& offset, double& origin)
{
    scale = wf->getImplicitDimensionUserViewScale(0, 0);
    offset = wf->getImplicitDimensionUserViewOffset(0, 0);
    origin = wf->getImplicitDimensionOffset(0, 0);
}

void ScreenProxy::getVertScaleAndOffset(WfmFacade* wf, double& scale, double& offset, double& top)
{
    // The measurement screen: four divisions above the centre.
    int32_t rowsPerDivision = 1, rows = 8;
    // One row per division and eight rows make the top 4 divisions above the centre, the same as
    // 200 rows at 25 a division.
    dsyGetVertScaleAndOffset(wf, rowsPerDivision, rows, scale, offset, top);
}

void ScreenProxy::dsyGetVertScaleAndOffset(WfmFacade* wf, int32_t& rowsPerDivision, int32_t& rows, double& scale,
                                           double& offset, double& top)
{
    const WfmDataType type = wf->getWaveformDataType(0);
    // A vector record has its vertical axis in explicit dimension 0, so the top is worked out from
    // the view: scale 2 and offset 1 give 2 * (4 - 1) = 6. A pixel map has it in implicit
    // dimension 1, whose offset is the top already.
    if (type == WFMDATA_VECTOR) {
        scale = wf->getExplicitDimensionUserViewScale(0, 0);
        offset = wf->getExplicitDimensionUserViewOffset(0, 0);
        top = scale * (rows * 0.5 / rowsPerDivision - offset);
    } else if (type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR) {
        scale = wf->getImplicitDimensionUserViewScale(1, 0);
        offset = wf->getImplicitDimensionUserViewOffset(1, 0);
        top = wf->getImplicitDimensionOffset(1, 0);
    } else {
        SCREEN_ASSERT_AS(0, "0");
    }
}

namespace {
constexpr double kHalfRow = 0.4999;

// Rows of a record's codes for a screen of eight divisions about centre, given
// its view (units per division, offset in divisions).
void codeRows(Conversions_Strategy* strategy, double scale, double offset, int32_t rowsPerDivision, double centre,
              double& topCode, double& bottomCode, double& rowsPerCode, double& rowOffset)
{
    WfmFacade* w = strategy->getpmwWfmHeader();
    // A record without a vertical view shows one unit a division.
    if (scale == 0.0)
        scale = 1.0;
    // The screen's edges, 4 divisions either side of the centre, turned into codes.
    topCode = strategy->unitsToSamples((4 - offset) * scale);
    bottomCode = strategy->unitsToSamples((-4 - offset) * scale);
    // Units per code over units per row: 0.01 units a code at 1 unit and 25 rows a division is
    // 0.25 rows a code.
    rowsPerCode = w->getExplicitDimensionScale(0, 0) / (scale / rowsPerDivision);
    // Puts the code midway between the edges on the centre row. It needs the unshifted edges, so
    // it has to come before the half-row shift below.
    rowOffset = centre - (topCode + bottomCode) * rowsPerCode * 0.5;
    // Both edges move down by just under half a row: on the 200-row screen from rows 200 and 0 to
    // 199.5001 and -0.4999.
    topCode -= kHalfRow / rowsPerCode;
    bottomCode -= kHalfRow / rowsPerCode;
}
}  // namespace

void ScreenProxy::columnAdaptor(Conversions_Strategy* strategy, double& topCode, double& bottomCode,
                                double& rowsPerCode, double& rowOffset)
{
    double scale, offset, top;
    getVertScaleAndOffset(strategy->getpmwWfmHeader(), scale, offset, top);
    codeRows(strategy, scale, offset, kRowsPerDivision, kRows / 2, topCode, bottomCode, rowsPerCode, rowOffset);
}

void ScreenProxy::columnAdaptor(Conversions_Strategy* strategy, int32_t& rowsPerDivision, int32_t& rows,
                                double& topCode, double& bottomCode, double& rowsPerCode, double& rowOffset)
{
    // Has to be settled before the calls below, which divide by it; the caller gets the value
    // back. 400 rows give 50 a division.
    if (rowsPerDivision <= 0)
        rowsPerDivision = rows / 8;
    double scale, offset, top;
    dsyGetVertScaleAndOffset(strategy->getpmwWfmHeader(), rowsPerDivision, rows, scale, offset, top);
    codeRows(strategy, scale, offset, rowsPerDivision, rows / 2, topCode, bottomCode, rowsPerCode, rowOffset);
    rowOffset -= kHalfRow;
}

// The first and last sample and the column offset are set even when the result is 0 for want of a
// horizontal view.
int32_t ScreenProxy::rowAdaptor(Conversions_Strategy* strategy, int32_t& first, int32_t& last,
                                double& samplesPerColumn, double& columnOffset)
{
    WfmFacade* w = strategy->getpmwWfmHeader();
    unsigned char mode;
    uint32_t record;
    strategy->getRecordAccessInfo(mode, record);
    // Time per division over the time of the 50 samples that would fill it at one a column: 0.1 s
    // a division with samples 1 ms apart gives 2 samples a column.
    samplesPerColumn = w->getImplicitDimensionUserViewScale(0, record) /
                       (w->getImplicitDimensionScale(0, record) * (kColumns / 10));
    first = 0;
    last = strategy->getHorzSize() - 1;
    columnOffset = 0;
    // A record without a horizontal view has no columns: nothing to draw.
    if (!(samplesPerColumn > 0.0) || !std::isfinite(samplesPerColumn))
        return 0;
    // Min/max pairs need two samples a column before they share one.
    const double threshold = w->getExplicitDimensionStorageType(0, record) == EXPLICIT_MIN_MAX ? 1.75 : 0.9999;
    // The result is cut to a whole number, 2.5 becoming 2, while samplesPerColumn keeps the exact
    // ratio.
    if (samplesPerColumn >= threshold)
        return static_cast<int32_t>(samplesPerColumn);
    // Fewer samples than columns: 0.25 samples a column answers -4, four columns to a sample.
    return static_cast<int32_t>(-1.0 / samplesPerColumn);
}

namespace {
// One dimension's screen view: user-view scale and offset, implicit scale and offset.
void putView(WfmFacade* t, unsigned short d, double viewScale, double viewOffset, double scale, double offset)
{
    t->setImplicitDimensionUserViewScale(viewScale, d, 0);
    t->setImplicitDimensionUserViewOffset(viewOffset, d, 0);
    t->setImplicitDimensionScale(scale, d, 0);
    t->setImplicitDimensionOffset(offset, d, 0);
}

// The base type of the source's vertical axis: a pixel map keeps one of its
// own, a sampled record has only its horizontal one.
BaseType verticalBase(WfmFacade* s)
{
    const WfmDataType type = s->getWaveformDataType(0);
    return s->getBaseType(0, type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR ? 1 : 0);
}
}  // namespace

int32_t ScreenProxy::updateTargetDimensionInfo(WfmFacade* target, WfmFacade* source)
{
    // A zero stamp never counts as a match. The stamp is only compared here, not copied, so the
    // geometry is set again on each call until the target carries the source's stamp.
    const uint64_t stamp = target->getTransactionStamp();
    if (stamp != 0 && stamp == source->getTransactionStamp())
        return 0;
    double hScale, hOffset, origin, vScale, vOffset, top;
    getHorzScaleAndOffset(source, hScale, hOffset, origin);
    getVertScaleAndOffset(source, vScale, vOffset, top);
    auto horizontal = [&](unsigned short d) {
        putView(target, d, hScale, hOffset, hScale / (kColumns / 10), origin);
        target->setBaseType(source->getBaseType(0, 0), 0, d);
    };
    // Rows count down from the top: units per row are negative.
    auto vertical = [&](unsigned short d) {
        // At 1 unit a division a row is -0.04 units, so with the top at 4.0 row 100 lies at 0.
        putView(target, d, vScale, vOffset, -(vScale / kRowsPerDivision), top);
        target->setBaseType(verticalBase(source), 0, d);
    };
    const WfmDataType type = target->getWaveformDataType(0);
    // A map takes both axes, columns in dimension 0 and rows in dimension 1. A histogram has its
    // bins along one axis only, and its storage type below says which.
    if (type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR) {
        horizontal(0);
        vertical(1);
        return 1;
    }
    const ExpStorageType storage = target->getExplicitDimensionStorageType(0, 0);
    if (storage == EXPLICIT_VERT_HIST)
        vertical(0);
    else if (storage == EXPLICIT_HOR_HIST)
        horizontal(0);
    else
        SCREEN_ASSERT_AS(0, "0");
    return 1;
}

namespace {
// Nothing accumulated since a clear that stamped and characterised it.
bool alreadyClear(WfmFacade* t)
{
    // The count alone is not enough: a target with count 0 but no stamp or curve state still has
    // to be zeroed.
    return t->getAccumulatedWfmCnt(0) == 0 && t->getTransactionStamp() != 0 && t->hasCurveStateBeenSet(0, 0);
}

void zero(WfmFacade* t, size_t bytes)
{
    // Without storage there is nothing to zero, but the caller still restarts the counters.
    if (void* p = t->getBegOfCurveStorage(0, 0))
        std::memset(p, 0, bytes);
}

// Runs after the cells are zeroed; the count of 0 it leaves is one of the three things
// alreadyClear looks for.
void restart(WfmFacade* t)
{
    t->setAcquisitionCounter(newSequenceTag(2));
    t->setCurveBufferStateToNull(0);
    t->setAccumulatedWfmCnt(0, 0);
    t->setGeneralPurposeCounter(0, 0);
}
}  // namespace

void ScreenProxy::clearHistogram(WfmFacade* target)
{
    if (alreadyClear(target))
        return;
    const int32_t count = target->getExplicitDimensionStorageType(0, 0) == EXPLICIT_HOR_HIST ? kColumns : kRows;
    // Checked before the memory is written, because the clear covers count bins whatever size the
    // target reports.
    SCREEN_ASSERT_AS(static_cast<int32_t>(target->getImplicitDimensionSize(0, 0)) >= count,
                     "(Long)(pwfTarget->getImplicitDimensionSize()) >= count");
    // The format gives the bytes per bin: 200 rows of 32-bit counts are 800 bytes, 500 columns of
    // 64-bit counts 4000.
    const ExpFormatType format = target->getExplicitDimensionFormat(0, 0);
    if (format == EXPLICIT_UINT32)
        zero(target, size_t(count) * 4);
    else if (format == EXPLICIT_UINT64)
        zero(target, size_t(count) * 8);
    else
        SCREEN_ASSERT_AS(0, "0");
    restart(target);
}

void ScreenProxy::clearPixmap(WfmFacade* target)
{
    if (alreadyClear(target))
        return;
    // 100000 cells, cleared in one block of 2, 4 or 8 bytes a cell.
    const size_t cells = size_t{kRows} * kColumns;
    switch (target->getExplicitDimensionFormat(0, 0)) {
    case EXPLICIT_INT16: zero(target, cells * 2); break;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32: zero(target, cells * 4); break;
    case EXPLICIT_UINT64: zero(target, cells * 8); break;
    default: SCREEN_ASSERT_AS(0, "0");
    }
    restart(target);
    // The stored maximum goes back to 0 along with the cells it describes.
    target->setPixMapMaxValue(0, 0);
}
