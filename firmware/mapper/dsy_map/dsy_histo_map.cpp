#include "mapper/dsy_histo_map.h"

#include "paramdb/isdb_facade.h"

using namespace histomap;

HistoModeRecord* DsyHistoModeRTLPtr = nullptr;

namespace {

HistoModeRecord& histo(MapperRtlDataList& list)
{
    return *static_cast<HistoModeRecord*>(list.openDataForWrite(DSY_HISTO_MODE_ITEM)->getDataPtr());
}

void addTransformer(MapperRtlDataList& list, uint32_t paramId, MapperMappingFunction function)
{
    MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{paramId, -1}, list, function));
}

}  // namespace

void histoDisplayFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).display = dbCheckPoint->getEnum(histogram_display, dbErrorAssert, 0);
}

void histoDisplayStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).displayState = dbCheckPoint->getEnum(histogram_displayState, dbErrorAssert, 0);
}

void histoSizeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).size = dbCheckPoint->getDouble(histogram_size, dbErrorAssert, 0);
}

void histoStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).state = dbCheckPoint->getEnum(histogram_state, dbErrorAssert, 0);
}

void histoX1PcntFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).boxX1Pcnt = dbCheckPoint->getDouble(histogram_boxX1Pcnt, dbErrorAssert, 0);
}

void histoX2PcntFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).boxX2Pcnt = dbCheckPoint->getDouble(histogram_boxX2Pcnt, dbErrorAssert, 0);
}

void histoY1PcntFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).boxY1Pcnt = dbCheckPoint->getDouble(histogram_boxY1Pcnt, dbErrorAssert, 0);
}

void histoY2PcntFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).boxY2Pcnt = dbCheckPoint->getDouble(histogram_boxY2Pcnt, dbErrorAssert, 0);
}

void histoSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    histo(list).source = dbCheckPoint->getEnum(histogram_source, dbErrorAssert, 0);
}

// The item is sent even when the zoom is none of the four windows and the number stays.
void histoZoomFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    HistoModeRecord& record = histo(list);
    const uint32_t zoom = dbCheckPoint->getEnum(zoomMgr_lastActivatedZoom, dbErrorAssert, 0);
    for (const ZoomWindowNumber& w : ZOOM_WINDOW_NUMBERS)
        if (w.zoom == zoom)
            record.zoomWindow = w.number;
}

void dsyHistoMapHookup(MapperRtlDataList& list)
{
    DsyHistoModeRTLPtr = new HistoModeRecord{};
    list.addRtlData(*new MapperRtlData(DSY_HISTO_MODE_ITEM, DsyHistoModeRTLPtr, sizeof(HistoModeRecord)));

    addTransformer(list, histogram_display, &histoDisplayFunction);
    addTransformer(list, histogram_displayState, &histoDisplayStateFunction);
    addTransformer(list, histogram_size, &histoSizeFunction);
    addTransformer(list, histogram_state, &histoStateFunction);
    addTransformer(list, histogram_boxX1Pcnt, &histoX1PcntFunction);
    addTransformer(list, histogram_boxX2Pcnt, &histoX2PcntFunction);
    addTransformer(list, histogram_boxY1Pcnt, &histoY1PcntFunction);
    addTransformer(list, histogram_boxY2Pcnt, &histoY2PcntFunction);
    addTransformer(list, histogram_source, &histoSourceFunction);
    addTransformer(list, zoomMgr_lastActivatedZoom, &histoZoomFunction);
}
