#include "display/dsy_tx.h"

#include <cmath>
#include <mutex>

#include "display/dsy_sync.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_zoom_records.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

namespace {

constexpr double kColumns = 500.0;     // waveform area width
constexpr double kDivisions = 10.0;
constexpr double kColumnsPerDiv = 50.0;
constexpr int32_t kAreaTopRow = 42;    // screen row of the waveform area's first row
constexpr uint32_t kEnumOn = 0x00268004;

constexpr DsyTxEntry startEntry(int32_t trace)
{
    DsyTxEntry e{};
    e.horzPos = 50.0;
    e.shownPos = 50.0;
    e.horzZoom = 1.0;
    e.vertPos = 0.0;
    e.vertZoom = 1.0f;
    e.countsValid = 0;
    e.minCount = 1;
    e.maxCount = 1;
    e.zoomTraceNum = trace + 1;
    return e;
}

std::mutex& txLock()
{
    static std::mutex lock;
    return lock;
}

void checkIndex(int32_t trace, int32_t zoom)
{
    SYS_ASSERT(trace >= 0 && trace < DSY_TX_WAVEFORMS);
    SYS_ASSERT(zoom >= 0 && zoom < DSY_TX_VIEWS);
}

DsyGratTxRecord gratOf(int32_t zoom) { return dsyTxGetGrat(zoom != 0 ? DSY_GRAT_ZOOM : DSY_GRAT_MAIN); }

}  // namespace

constinit DsyTxEntry DsyTx[DSY_TX_VIEWS][DSY_TX_WAVEFORMS] = {};
constinit DsyGratTxRecord DsyGratTx[2] = {{442, 400}, {242, 200}};

namespace {
// The starting values, set before any task runs.
const bool started = [] {
    for (auto& view : DsyTx)
        for (int32_t t = 0; t < DSY_TX_WAVEFORMS; ++t)
            view[t] = startEntry(t);
    return true;
}();
}  // namespace

DsyTxEntry dsyTxGetEntry(int32_t trace, int32_t zoom)
{
    checkIndex(trace, zoom);
    std::lock_guard<std::mutex> hold(txLock());
    return DsyTx[zoom][trace];
}

void dsyTxPutEntry(int32_t trace, int32_t zoom, const DsyTxEntry& entry)
{
    checkIndex(trace, zoom);
    std::lock_guard<std::mutex> hold(txLock());
    DsyTx[zoom][trace] = entry;
}

DsyGratTxRecord dsyTxGetGrat(int32_t which)
{
    SYS_ASSERT(which == DSY_GRAT_MAIN || which == DSY_GRAT_ZOOM);
    std::lock_guard<std::mutex> hold(txLock());
    return DsyGratTx[which];
}

void dsyInitDsyTxFields()
{
    std::lock_guard<std::mutex> hold(txLock());
    for (auto& view : DsyTx)
        for (DsyTxEntry& e : view) {
            e.divToRowScale = 400.0;
            e.divToRowOffset = 0.0;
            e.unitsToRowScale = 1.0;
            e.unitsToRowOffset = 0.0;
            e.pctToColScale = 500.0;
            e.pctToColOffset = 0.0;
            e.secPerColumn = 1.0;
            e.colOffset = 0.0;
            e.trigPos = 0.0;
        }
}

void dsyTxSetGratForZoom(bool zoomOn, int32_t zoomSizePercent)
{
    DsyGratTxRecord main{442, 400};
    DsyGratTxRecord zoom{0, 0};
    if (zoomOn) {
        if (zoomSizePercent == 50) {
            main = {242, 200};
            zoom = {446, 200};
        } else if (zoomSizePercent == 80) {
            main = {122, 80};
            zoom = {446, 320};
        } else {
            zoom = {442, 400};
        }
    }
    std::lock_guard<std::mutex> hold(txLock());
    DsyGratTx[DSY_GRAT_MAIN] = main;
    DsyGratTx[DSY_GRAT_ZOOM] = zoom;
}

void dsyUpdateGratTxfm()
{
    const auto* zoom = static_cast<const ZoomGeneralRecord*>(dsyWorkingRecord(DSY_ZOOM_GENERAL_ITEM));
    dsyTxSetGratForZoom(zoom->state == kEnumOn, zoom->windowSize);
}

int32_t dsyTxTimeToColumn(int32_t trace, int32_t zoom, double seconds)
{
    const DsyTxEntry main = dsyTxGetEntry(trace, 0);
    const DsyTxEntry e = zoom == 0 ? main : dsyTxGetEntry(trace, zoom);
    // The divisions the record spans, in single precision as the cooker leaves them.
    const auto d = static_cast<float>(main.pctToColScale / kColumns * kDivisions);
    if (d == 10.0f || d == 0.0f)
        return static_cast<int32_t>(seconds / e.secPerColumn + e.colOffset);
    // A record shorter than the screen is centred.
    return static_cast<int32_t>(seconds / e.secPerColumn + d * e.colOffset / kDivisions +
                                (kDivisions - d) / 2.0 * kColumnsPerDiv);
}

double dsyTxColumnToTime(int32_t trace, int32_t zoom, double column)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, zoom);
    return (column - e.colOffset) * e.secPerColumn;
}

int32_t dsyTxPctToColumn(int32_t trace, int32_t zoom, double percent)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, zoom);
    return static_cast<int32_t>(e.pctToColScale * percent + e.pctToColOffset);
}

int32_t dsyTxPctToScreenColumn(int32_t trace, int32_t zoom, double fraction)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, zoom);
    if (zoom == 0)
        return static_cast<int32_t>(fraction * kColumns);
    return static_cast<int32_t>((fraction - (e.horzPos - 50.0 / e.horzZoom) / 100.0) * kColumns * e.horzZoom);
}

double dsyTxTimeToPct(int32_t trace, int32_t, double)
{
    const DsyTxEntry main = dsyTxGetEntry(trace, 0);
    return main.horzPos - main.trigPos / main.samplesPerColPerPoint;
}

int32_t dsyGetTCoff(int32_t trace, int32_t zoom) { return dsyTxGetEntry(trace, zoom).visibleStartColumn; }

int32_t dsyTxDivToRow(int32_t trace, int32_t zoom, double divisions)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, zoom);
    return static_cast<int32_t>(e.divToRowScale * divisions + e.divToRowOffset);
}

int32_t dsyTxVUnitsToRow(int32_t trace, int32_t zoom, double units)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, zoom);
    return static_cast<int32_t>(units * e.unitsToRowScale + e.unitsToRowOffset + 0.5);
}

double dsyTxRowToVUnits(int32_t trace, int32_t zoom, int32_t row)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, zoom);
    return (row - e.unitsToRowOffset) / e.unitsToRowScale;
}

int32_t dsyTxGratPctToRow(int32_t trace, int32_t zoom, double fraction)
{
    checkIndex(trace, zoom);
    const DsyGratTxRecord g = gratOf(zoom);
    return static_cast<int32_t>(g.height * fraction + 0.001) + g.bottomRow - g.height - kAreaTopRow;
}

double dsyTxGratPctToVUnits(int32_t trace, int32_t zoom, double fraction)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, zoom);
    const DsyGratTxRecord g = gratOf(zoom);
    if (g.bottomRow < 0)
        fraction = -fraction;
    return (g.height * fraction - e.unitsToRowOffset) / e.unitsToRowScale;
}

double frint(double value) { return std::nearbyint(value); }

SHELL_FUNC(dsyInitDsyTxFields);
SHELL_FUNC(dsyUpdateGratTxfm);
SHELL_FUNC(dsyGetTCoff);
