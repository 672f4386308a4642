/*
 * Fills the trigger-level record from the trigger and tposMgr parameters, and one field,
 * trigTState, of the global display-mode record. dsyTrigMapHookup creates only the former; the
 * latter is created by dsyTraceMapHookup. Handlers take nothing from the notification: each reads
 * its parameter anew through dbCheckPoint, so running one twice on unchanged settings gives the
 * same result.
 */
#include "mapper/dsy_trig_map.h"

#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_trig_level_record.h"
#include "mapper/dsy_map_layers.h"
#include "paramdb/isdb_facade.h"

using namespace dsytrigmap;

DsyTrigLevelRecord* DsyTrigLevelRTLPtr = nullptr;

namespace {

DsyTrigLevelRecord* openTrig(MapperRtlDataList& list)
{
    return dsyMapOpen<DsyTrigLevelRecord>(list, DSY_TRIG_LEVEL_ITEM);
}

// Depends on two parameters, so both are subscribed and both lead here. While the roll setting is
// DBMSfalse the field is OFF and dsyMgr_trigTState is not read; that setting is not overwritten in
// the database either, so the next call with another roll value brings it back.
void mapTrigTState(MapperRtlDataList& list)
{
    DsyGlobalModesRecord* modes = dsyMapOpen<DsyGlobalModesRecord>(list, DSY_GLOBAL_MODES_ITEM);
    if (dbCheckPoint->getEnum(acqMgr_rollAllowsMathMeasToRun, dbErrorAssert, 0) == DBMSfalse)
        modes->trigTState = OFF;
    else
        modes->trigTState = dbCheckPoint->getEnum(dsyMgr_trigTState, dbErrorAssert, 0);
}

}  // namespace

void trigTStateFunction(MapperRtlDataList& list, CNotifyParamRecordType) { mapTrigTState(list); }

void rollTrigTStateFunction(MapperRtlDataList& list, CNotifyParamRecordType) { mapTrigTState(list); }

void trigBarStyleFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openTrig(list)->trigBarStyle = dbCheckPoint->getEnum(dsyMgr_trigBarStyle, dbErrorAssert, 0);
}

void trigMainSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyTrigLevelRecord* rec = openTrig(list);
    for (uint32_t e = 0; e < DSY_TRIG_MAIN_ELEMENTS; ++e)
        rec->mainSource[e] = dbCheckPoint->getEnumAt(trigMgr_mainSource, e, dbErrorAssert, 0);
}

void trigDelaySourceFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openTrig(list)->delaySource = dbCheckPoint->getEnum(trigMgr_delaySource, dbErrorAssert, 0);
}

void trigMainLevelFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyTrigLevelRecord* rec = openTrig(list);
    // As with the sources, a change to one level reloads them all; the record is opened once,
    // before the loop.
    for (uint32_t e = 0; e < DSY_TRIG_MAIN_ELEMENTS; ++e)
        rec->mainLevel[e] = dbCheckPoint->getFloatAt(trigMgr_mainLevel, e, dbErrorAssert, 0.0f);
}

void trigDelayLevelFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openTrig(list)->delayLevel = dbCheckPoint->getFloat(trigMgr_delayLevel, dbErrorAssert, 0.0f);
}

void tPosMainDelayModeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openTrig(list)->mainDelayMode = dbCheckPoint->getEnum(tposMgr_mainDelayMode, dbErrorAssert, 0);
}

void tPosMainHRefFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openTrig(list)->mainHRef = dbCheckPoint->getDouble(tposMgr_mainHRef, dbErrorAssert, 0.0);
}

void tPosDelayHRefFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openTrig(list)->mainDelayHRef = dbCheckPoint->getDouble(tposMgr_mainDelayHRef, dbErrorAssert, 0.0);
}

void dsyTrigMapHookup(MapperRtlDataList& list)
{
    // Created first because the handlers below, apart from the two trigger-T ones, write to it.
    DsyTrigLevelRTLPtr = dsyMapCreateRecord<DsyTrigLevelRecord>(list, DSY_TRIG_LEVEL_ITEM);
    dsyMapSubscribe(list, dsyMgr_trigTState, -1, &trigTStateFunction);
    // The trace layer subscribes to this parameter too, with a handler for the math traces.
    // Without this second subscription trigTState would keep its old value after a change of the
    // roll setting.
    dsyMapSubscribe(list, acqMgr_rollAllowsMathMeasToRun, -1, &rollTrigTStateFunction);
    dsyMapSubscribe(list, dsyMgr_trigBarStyle, -1, &trigBarStyleFunction);
    // A parameter with elements gets one subscription for each; the single-valued ones use -1.
    for (int32_t e = 0; e < DSY_TRIG_MAIN_ELEMENTS; ++e)
        dsyMapSubscribe(list, trigMgr_mainSource, e, &trigMainSourceFunction);
    dsyMapSubscribe(list, trigMgr_delaySource, -1, &trigDelaySourceFunction);
    for (int32_t e = 0; e < DSY_TRIG_MAIN_ELEMENTS; ++e)
        dsyMapSubscribe(list, trigMgr_mainLevel, e, &trigMainLevelFunction);
    dsyMapSubscribe(list, trigMgr_delayLevel, -1, &trigDelayLevelFunction);
    dsyMapSubscribe(list, tposMgr_mainDelayMode, -1, &tPosMainDelayModeFunction);
    dsyMapSubscribe(list, tposMgr_mainHRef, -1, &tPosMainHRefFunction);
    dsyMapSubscribe(list, tposMgr_mainDelayHRef, -1, &tPosDelayHRefFunction);
}
