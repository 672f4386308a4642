/*
 * Keeps one display record in step with the committed histogram parameters and the last activated
 * zoom. dsyHistoMapHookup creates the record and subscribes a function for each parameter. Each
 * function opens the shared item, which marks it changed, and stores the value read through
 * dbCheckPoint in its own field. Only the zoom function translates its value, from an enum to a
 * window number by way of a table.
 */
#include "mapper/dsy_histo_map.h"

#include "display/records/dsy_histo_mode_record.h"
#include "mapper/dsy_map_layers.h"
#include "paramdb/isdb_facade.h"

using namespace histomap;

// Null until the hookup runs; afterwards it refers to the area held by the list item, which the
// functions reach through the list instead.
DsyHistoModeRecord* DsyHistoModeRTLPtr = nullptr;

namespace {

// Marks the item changed as a side effect, so it is meant for writers.
DsyHistoModeRecord& histo(MapperRtlDataList& list)
{
    return *dsyMapOpen<DsyHistoModeRecord>(list, DSY_HISTO_MODE_ITEM);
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

// Each box edge has its own function and field, so a change of one edge leaves the other three as
// stored.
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
    DsyHistoModeRecord& record = histo(list);
    const uint32_t zoom = dbCheckPoint->getEnum(zoomMgr_lastActivatedZoom, dbErrorAssert, 0);
    // The table's zoom values are distinct, so at most one entry matches and the loop needs no
    // break. For 0x0170C004 (ZOOM3) it stores 3.
    for (const ZoomWindowNumber& w : ZOOM_WINDOW_NUMBERS)
        if (w.zoom == zoom)
            record.zoomWindow = w.number;
}

void dsyHistoMapHookup(MapperRtlDataList& list)
{
    // The item must be on the list before any function subscribed below can open it.
    DsyHistoModeRTLPtr = dsyMapCreateRecord<DsyHistoModeRecord>(list, DSY_HISTO_MODE_ITEM);

    dsyMapSubscribe(list, histogram_display, -1, &histoDisplayFunction);
    dsyMapSubscribe(list, histogram_displayState, -1, &histoDisplayStateFunction);
    dsyMapSubscribe(list, histogram_size, -1, &histoSizeFunction);
    dsyMapSubscribe(list, histogram_state, -1, &histoStateFunction);
    dsyMapSubscribe(list, histogram_boxX1Pcnt, -1, &histoX1PcntFunction);
    dsyMapSubscribe(list, histogram_boxX2Pcnt, -1, &histoX2PcntFunction);
    dsyMapSubscribe(list, histogram_boxY1Pcnt, -1, &histoY1PcntFunction);
    dsyMapSubscribe(list, histogram_boxY2Pcnt, -1, &histoY2PcntFunction);
    dsyMapSubscribe(list, histogram_source, -1, &histoSourceFunction);
    dsyMapSubscribe(list, zoomMgr_lastActivatedZoom, -1, &histoZoomFunction);
}
