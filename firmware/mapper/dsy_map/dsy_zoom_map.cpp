/*
 * Mirrors the zoom parameters into three kinds of display record: one general record, one per zoom
 * window and one per waveform in each window. dsyZoomMapHookup creates them all, then subscribes;
 * a handler checks its element if the parameter has one, reads the database and writes the records
 * concerned. Waveform records form one flat run, ordered by window and then by waveform, while
 * window records are reached by window number.
 */
#include "mapper/dsy_zoom_map.h"

#include <iterator>

#include "display/records/dsy_zoom_records.h"
#include "mapper/dsy_map_layers.h"
#include "mapper/mapper_assert.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

using namespace zoommap;

ZoomGeneralRecord* ZoomGeneralDataRTLPtr = nullptr;
ZoomWaveformRecord* ZoomWaveformDataRTLPtr[DSY_ZOOM_WAVEFORM_ITEMS] = {};
// The hookup fills ZOOM_WINDOWS entries, so that count must not exceed DSY_ZOOM_MULTI_ITEMS.
ZoomMultiRecord* ZoomMultiDataRTLPtr[DSY_ZOOM_MULTI_ITEMS] = {};

namespace {

constexpr int32_t WAVEFORM_RECORDS = DSY_ZOOM_WAVEFORM_ITEMS;

ZoomGeneralRecord& general(MapperRtlDataList& list)
{
    return *dsyMapOpen<ZoomGeneralRecord>(list, DSY_ZOOM_GENERAL_ITEM);
}

ZoomMultiRecord& window(MapperRtlDataList& list, int32_t z)
{
    return *dsyMapOpen<ZoomMultiRecord>(list, DSY_ZOOM_MULTI_FIRST_ITEM + z);
}

// The index is flat: ZOOM_WAVEFORMS * window + waveform. With twelve waveforms, waveform 3 of
// window 1 is index 15. Nothing is checked here; callers pass either the result of waveformOf or
// an index built from a checked window and a bounded loop.
ZoomWaveformRecord& waveform(MapperRtlDataList& list, int32_t index)
{
    return *dsyMapOpen<ZoomWaveformRecord>(list, DSY_ZOOM_WAVEFORM_FIRST_ITEM + index);
}

// The range check matters because window() adds the number straight to the first item number, so a
// bad element could select an item of another record.
int32_t windowOf(CNotifyParamRecordType record)
{
    SYS_ASSERT(0 <= record.elem && record.elem < ZOOM_WINDOWS);
    return record.elem;
}

// The range spans the waveforms of all windows, not just the twelve of one.
int32_t waveformOf(CNotifyParamRecordType record)
{
    SYS_ASSERT(0 <= record.elem && record.elem < WAVEFORM_RECORDS);
    return record.elem;
}

// Linear search that returns the first match, or null if the enumerator is not in the table.
// Callers must deal with null: zoomWinSizeFunction falls back to DEFAULT_WINDOW_SIZE,
// zoomMultiSourceFunction asserts and gives up.
const Translation* find(const Translation* begin, const Translation* end, uint32_t enumerator)
{
    for (const Translation* t = begin; t != end; ++t)
        if (t->enumerator == enumerator)
            return t;
    return nullptr;
}

}  // namespace

void zoomStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).state = dbCheckPoint->getEnum(zoomMgr_state, dbErrorAssert, 0);
}

void zoomWinSizeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const Translation* size = find(std::begin(WINDOW_SIZES), std::end(WINDOW_SIZES),
                                   dbCheckPoint->getEnum(zoomMgr_graticuleSplit, dbErrorAssert, 0));
    general(list).windowSize = size != nullptr ? size->value : DEFAULT_WINDOW_SIZE;
}

void zoomScrollStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).scrollState = dbCheckPoint->getEnum(zoomMgr_scrollState, dbErrorAssert, 0);
}

void zoomScrollSpeedFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).scrollSpeed = dbCheckPoint->getShort(zoomMgr_scrollSpeed, dbErrorAssert, 0);
}

void zoomScrollDirectionFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).scrollDirection = dbCheckPoint->getEnum(zoomMgr_scrollDirection, dbErrorAssert, 0);
}

void zoomMultiStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t z = windowOf(record);
    window(list, z).state = dbCheckPoint->getEnumAt(zoomMgr_multiState, static_cast<uint32_t>(z), dbErrorAssert, 0);
}

void zoomScrollLockFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t z = windowOf(record);
    window(list, z).scrollLock = dbCheckPoint->getEnumAt(zoomMgr_scrollLock, static_cast<uint32_t>(z), dbErrorAssert, 0);
}

// The definition lists exactly the translated sources, so another value never
// comes from a client.
void zoomMultiSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t z = windowOf(record);
    const Translation* source = find(std::begin(SOURCE_INDEXES), std::end(SOURCE_INDEXES),
                                     dbCheckPoint->getEnumAt(zoomMgr_source, static_cast<uint32_t>(z), dbErrorAssert, 0));
    if (source == nullptr) {
        MAPPER_ASSERT(0, "../src/dsyZoomMapper.cpp, line 414");
        // Leaves the window's sourceIndex as it was and avoids reading through the null pointer if
        // MAPPER_ASSERT returns.
        return;
    }
    window(list, z).sourceIndex = source->value;
}

// A horizontal setting is the same in the twelve records of its window: read once,
// copied into each.
void zoomHorzScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t z = windowOf(record);
    const int32_t scale = dbCheckPoint->getLongAt(zoomMgr_horzScale, static_cast<uint32_t>(z), dbErrorAssert, 0);
    // For window 1 this writes records 12 to 23. ZOOM_WAVEFORMS * ZOOM_WINDOWS has to stay within
    // WAVEFORM_RECORDS, or the last windows would run past the waveform items.
    for (int32_t w = 0; w < ZOOM_WAVEFORMS; ++w)
        waveform(list, ZOOM_WAVEFORMS * z + w).horzScale = scale;
}

void zoomHorzPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t z = windowOf(record);
    const float position = dbCheckPoint->getFloatAt(zoomMgr_horzPos, static_cast<uint32_t>(z), dbErrorAssert, 0);
    for (int32_t w = 0; w < ZOOM_WAVEFORMS; ++w)
        waveform(list, ZOOM_WAVEFORMS * z + w).horzPos = position;
}

void zoomVertScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // The database element is already the flat record index, so, unlike the horizontal settings,
    // it needs no conversion and one change touches one record.
    const int32_t e = waveformOf(record);
    waveform(list, e).vertScale = dbCheckPoint->getFloatAt(zoomMgr_vertScale, static_cast<uint32_t>(e), dbErrorAssert, 0);
}

void zoomVertPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t e = waveformOf(record);
    waveform(list, e).vertPos = dbCheckPoint->getDoubleAt(zoomMgr_vertPos, static_cast<uint32_t>(e), dbErrorAssert, 0);
}

void dsyZoomMapHookup(MapperRtlDataList& list)
{
    // All the zoom records are created before the first subscription, so no handler is registered
    // ahead of the record it writes.
    ZoomGeneralDataRTLPtr = dsyMapCreateRecord<ZoomGeneralRecord>(list, DSY_ZOOM_GENERAL_ITEM);
    for (int32_t i = 0; i < WAVEFORM_RECORDS; ++i)
        ZoomWaveformDataRTLPtr[i] = dsyMapCreateRecord<ZoomWaveformRecord>(list, DSY_ZOOM_WAVEFORM_FIRST_ITEM + i);
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z)
        ZoomMultiDataRTLPtr[z] = dsyMapCreateRecord<ZoomMultiRecord>(list, DSY_ZOOM_MULTI_FIRST_ITEM + z);

    dsyMapSubscribe(list, zoomMgr_state, -1, &zoomStateFunction);
    dsyMapSubscribe(list, zoomMgr_graticuleSplit, -1, &zoomWinSizeFunction);
    dsyMapSubscribe(list, zoomMgr_scrollSpeed, -1, &zoomScrollSpeedFunction);
    dsyMapSubscribe(list, zoomMgr_scrollDirection, -1, &zoomScrollDirectionFunction);
    dsyMapSubscribe(list, zoomMgr_scrollState, -1, &zoomScrollStateFunction);
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z) {
        dsyMapSubscribe(list, zoomMgr_multiState, z, &zoomMultiStateFunction);
        dsyMapSubscribe(list, zoomMgr_source, z, &zoomMultiSourceFunction);
        dsyMapSubscribe(list, zoomMgr_scrollLock, z, &zoomScrollLockFunction);
    }
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z)
        dsyMapSubscribe(list, zoomMgr_horzScale, z, &zoomHorzScaleFunction);
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z)
        dsyMapSubscribe(list, zoomMgr_horzPos, z, &zoomHorzPosFunction);
    // Subscribed per waveform record, as vertical settings may differ within a window; the
    // horizontal loops above run per window only.
    for (int32_t e = 0; e < WAVEFORM_RECORDS; ++e)
        dsyMapSubscribe(list, zoomMgr_vertScale, e, &zoomVertScaleFunction);
    for (int32_t e = 0; e < WAVEFORM_RECORDS; ++e)
        dsyMapSubscribe(list, zoomMgr_vertPos, e, &zoomVertPosFunction);
}
