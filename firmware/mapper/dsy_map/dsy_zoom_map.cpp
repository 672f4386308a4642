#include "mapper/dsy_zoom_map.h"

#include <iterator>

#include "mapper/mapper_assert.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

using namespace zoommap;

ZoomGeneralRecord* ZoomGeneralDataRTLPtr = nullptr;
ZoomWaveformRecord* ZoomWaveformDataRTLPtr[ZOOM_WINDOWS * ZOOM_WAVEFORMS] = {};
ZoomMultiRecord* ZoomMultiDataRTLPtr[ZOOM_WINDOWS] = {};

namespace {

constexpr int32_t WAVEFORM_RECORDS = ZOOM_WINDOWS * ZOOM_WAVEFORMS;

ZoomGeneralRecord& general(MapperRtlDataList& list)
{
    return *static_cast<ZoomGeneralRecord*>(list.openDataForWrite(DSY_ZOOM_GENERAL_ITEM)->getDataPtr());
}

ZoomMultiRecord& window(MapperRtlDataList& list, int32_t z)
{
    return *static_cast<ZoomMultiRecord*>(list.openDataForWrite(DSY_ZOOM_MULTI_ITEM + z)->getDataPtr());
}

ZoomWaveformRecord& waveform(MapperRtlDataList& list, int32_t index)
{
    return *static_cast<ZoomWaveformRecord*>(list.openDataForWrite(DSY_ZOOM_WAVEFORM_ITEM + index)->getDataPtr());
}

int32_t windowOf(CNotifyParamRecordType record)
{
    SYS_ASSERT(0 <= record.elem && record.elem < ZOOM_WINDOWS);
    return record.elem;
}

int32_t waveformOf(CNotifyParamRecordType record)
{
    SYS_ASSERT(0 <= record.elem && record.elem < WAVEFORM_RECORDS);
    return record.elem;
}

const Translation* find(const Translation* begin, const Translation* end, uint32_t enumerator)
{
    for (const Translation* t = begin; t != end; ++t)
        if (t->enumerator == enumerator)
            return t;
    return nullptr;
}

void addTransformer(MapperRtlDataList& list, uint32_t paramId, int32_t elem, MapperMappingFunction function)
{
    MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{paramId, elem}, list, function));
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
    general(list).windowSize = (size != nullptr ? size : &WINDOW_SIZES[0])->value;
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
    ZoomGeneralDataRTLPtr = new ZoomGeneralRecord{};
    list.addRtlData(*new MapperRtlData(DSY_ZOOM_GENERAL_ITEM, ZoomGeneralDataRTLPtr, sizeof(ZoomGeneralRecord)));
    for (int32_t i = 0; i < WAVEFORM_RECORDS; ++i) {
        ZoomWaveformDataRTLPtr[i] = new ZoomWaveformRecord{};
        list.addRtlData(*new MapperRtlData(DSY_ZOOM_WAVEFORM_ITEM + i, ZoomWaveformDataRTLPtr[i],
                                           sizeof(ZoomWaveformRecord)));
    }
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z) {
        ZoomMultiDataRTLPtr[z] = new ZoomMultiRecord{};
        list.addRtlData(*new MapperRtlData(DSY_ZOOM_MULTI_ITEM + z, ZoomMultiDataRTLPtr[z], sizeof(ZoomMultiRecord)));
    }

    addTransformer(list, zoomMgr_state, -1, &zoomStateFunction);
    addTransformer(list, zoomMgr_graticuleSplit, -1, &zoomWinSizeFunction);
    addTransformer(list, zoomMgr_scrollSpeed, -1, &zoomScrollSpeedFunction);
    addTransformer(list, zoomMgr_scrollDirection, -1, &zoomScrollDirectionFunction);
    addTransformer(list, zoomMgr_scrollState, -1, &zoomScrollStateFunction);
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z) {
        addTransformer(list, zoomMgr_multiState, z, &zoomMultiStateFunction);
        addTransformer(list, zoomMgr_source, z, &zoomMultiSourceFunction);
        addTransformer(list, zoomMgr_scrollLock, z, &zoomScrollLockFunction);
    }
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z)
        addTransformer(list, zoomMgr_horzScale, z, &zoomHorzScaleFunction);
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z)
        addTransformer(list, zoomMgr_horzPos, z, &zoomHorzPosFunction);
    for (int32_t e = 0; e < WAVEFORM_RECORDS; ++e)
        addTransformer(list, zoomMgr_vertScale, e, &zoomVertScaleFunction);
    for (int32_t e = 0; e < WAVEFORM_RECORDS; ++e)
        addTransformer(list, zoomMgr_vertPos, e, &zoomVertPosFunction);
}
