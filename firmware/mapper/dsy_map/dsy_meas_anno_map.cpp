/*
 * Keeps the measurement-annotation record in step with the parameter database.
 * dsyMeasAnnoMapHookup creates the record and subscribes one handler per parameter; each handler
 * ignores the notification record, reads the current value through dbCheckPoint and stores it in
 * the field it serves.
 */
#include "mapper/dsy_meas_anno_map.h"

#include "display/records/dsy_meas_anno_record.h"
#include "mapper/dsy_map_layers.h"
#include "paramdb/isdb_facade.h"

using namespace dsyannomap;

DsyMeasAnnoRecord* DsyMeasAnnoDataRtlPtr = nullptr;

namespace {

DsyMeasAnnoRecord* openAnno(MapperRtlDataList& list)
{
    return dsyMapOpen<DsyMeasAnnoRecord>(list, DSY_MEAS_ANNO_ITEM);
}

}  // namespace

void annoDetailFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openAnno(list)->indicatorDetail = dbCheckPoint->getEnum(measMgr_indicatorDetail, dbErrorAssert, 0);
}

void measDisplayStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openAnno(list)->allDisplayState = dbCheckPoint->getEnum(measMgr_allDisplayState, dbErrorAssert, 0);
}

void measIdxFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openAnno(list)->measIdxToAnnotate = dbCheckPoint->getLong(measMgr_measIdxToAnnotate, dbErrorAssert, 0);
}

void dsyMeasAnnoMapHookup(MapperRtlDataList& list)
{
    // The record is created before the subscriptions, since the three handlers open the same item
    // to write to it.
    DsyMeasAnnoDataRtlPtr = dsyMapCreateRecord<DsyMeasAnnoRecord>(list, DSY_MEAS_ANNO_ITEM);
    dsyMapSubscribe(list, measMgr_indicatorDetail, -1, &annoDetailFunction);
    dsyMapSubscribe(list, measMgr_allDisplayState, -1, &measDisplayStateFunction);
    dsyMapSubscribe(list, measMgr_measIdxToAnnotate, -1, &measIdxFunction);
}
