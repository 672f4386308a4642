#include "measurements/screen_proxy.h"

#include <cstring>

#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_facade.h"

namespace {
// Units per division; a record without a view scale shows one unit per division.
double unitsPerDivision(WfmFacade* w)
{
    const double v = w->getExplicitDimensionUserViewScale(0, 0);
    return v != 0.0 ? v : 1.0;
}
}  // namespace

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
    dsyGetVertScaleAndOffset(wf, rowsPerDivision, rows, scale, offset, top);
}

void ScreenProxy::dsyGetVertScaleAndOffset(WfmFacade* wf, int32_t& rowsPerDivision, int32_t& rows, double& scale,
                                           double& offset, double& top)
{
    const WfmDataType type = wf->getWaveformDataType(0);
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

void ScreenProxy::columnAdaptor(Conversions_Strategy* strategy, double& topCode, double& bottomCode,
                                double& rowsPerCode, double& rowOffset)
{
    WfmFacade* w = strategy->getpmwWfmHeader();
    const double rowsPerUnit = kRowsPerDivision / unitsPerDivision(w);
    const double centre = w->getExplicitDimensionUserViewOffset(0, 0);
    rowsPerCode = strategy->unitsPerSampleGet() * rowsPerUnit;
    rowOffset = kRows / 2 + (strategy->samplesToUnits(0.0) - centre) * rowsPerUnit;
    topCode = (kRows - 1 + 0.499999 - rowOffset) / rowsPerCode;
    bottomCode = (-0.499999 - rowOffset) / rowsPerCode;
}

void ScreenProxy::columnAdaptor(Conversions_Strategy* strategy, double& topCode, double& bottomCode,
                                double& rowsPerCode, double& rowOffset, int32_t displayRows,
                                int32_t& rowsPerDivision)
{
    if (rowsPerDivision <= 0)
        rowsPerDivision = displayRows / 8;
    WfmFacade* w = strategy->getpmwWfmHeader();
    const double rowsPerUnit = rowsPerDivision / unitsPerDivision(w);
    const double centre = w->getExplicitDimensionUserViewOffset(0, 0);
    rowsPerCode = strategy->unitsPerSampleGet() * rowsPerUnit;
    rowOffset = displayRows / 2 + (strategy->samplesToUnits(0.0) - centre) * rowsPerUnit;
    topCode = (displayRows - 1 + 0.499999 - rowOffset) / rowsPerCode;
    bottomCode = (-0.499999 - rowOffset) / rowsPerCode;
}

int32_t ScreenProxy::rowAdaptor(Conversions_Strategy* strategy, int32_t& first, int32_t& last, double& rowFirst,
                                double& rowLast)
{
    const int32_t n = strategy->getRecordLength();
    rowFirst = rowLast = 0.0;
    first = 0;
    last = n > 0 ? n : 0;
    if (n <= 0)
        return 0;
    return n <= kColumns ? -(kColumns / n) : n / kColumns;
}

int32_t ScreenProxy::updateTargetDimensionInfo(GenericResourceAdaptor* target, Conversions_Strategy* source)
{
    WfmFacade* t = target->pwfWfmFacadeGet();
    WfmFacade* s = source->getpmwWfmHeader();
    const uint64_t stamp = t->getTransactionStamp();
    if (stamp != 0 && stamp == s->getTransactionStamp())
        return 0;
    const double perDivision = unitsPerDivision(s);
    const double rowScale = -perDivision / kRowsPerDivision;
    const double topRow = s->getExplicitDimensionUserViewOffset(0, 0) + 4 * perDivision;
    const double columnScale = source->getSampleInterval() * source->getRecordLength() / kColumns;
    const double columnOffset = source->getImplicitDimensionOffset();
    bool changed = false;
    auto put = [&](unsigned short d, double scale, double offset) {
        if (t->getImplicitDimensionScale(d, 0) != scale || t->getImplicitDimensionOffset(d, 0) != offset)
            changed = true;
        t->setImplicitDimensionScale(scale, d, 0);
        t->setImplicitDimensionOffset(offset, d, 0);
    };
    const WfmDataType type = t->getWaveformDataType(0);
    if (type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR) {
        put(0, columnScale, columnOffset);
        put(1, rowScale, topRow);
    } else if (t->getExplicitDimensionStorageType(0, 0) == EXPLICIT_VERT_HIST)
        put(0, rowScale, topRow);
    else
        put(0, columnScale, columnOffset);
    return changed ? 1 : 0;
}

void ScreenProxy::clearHistogram(GenericResourceAdaptor* target)
{
    WfmFacade* t = target->pwfWfmFacadeGet();
    const size_t bins = t->getExplicitDimensionStorageType(0, 0) == EXPLICIT_VERT_HIST ? kRows : kColumns;
    std::memset(target->pvBaseAddressGet(), 0, bins * sizeof(uint64_t));
    t->setAccumulatedWfmCnt(0, 0);
    t->setGeneralPurposeCounter(0, 0);
}

void ScreenProxy::clearPixmap(GenericResourceAdaptor* target)
{
    WfmFacade* t = target->pwfWfmFacadeGet();
    const size_t bytes = size_t{kRows} * kColumns * WfmFacade::bytesPerSample(t->getExplicitDimensionFormat(0, 0));
    std::memset(target->pvBaseAddressGet(), 0, bytes);
    t->setAccumulatedWfmCnt(0, 0);
    t->setGeneralPurposeCounter(0, 0);
    t->setPixMapMaxValue(0, 0);
}
