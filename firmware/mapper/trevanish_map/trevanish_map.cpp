/*
 * Copies settings from the parameter store into five records that travel to the acquisition block
 * as items. A hookup function ties an item to its record and subscribes a mapping function to one
 * parameter or aggregate. When a change is reported, a mapping run calls that function, which
 * announces the record through downmapHelper and refills it from dbCheckPoint. The hookups
 * therefore have to come before the first mapping run, and downmapHelper must be set before the
 * hookups. The records are shared by the mapping functions, which write them, and the accessors at
 * the end, which show what the last run left.
 */
#include "mapper/trevanish_map.h"

#include "mapper/downmap_helper.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

namespace {

// Parameters.
constexpr uint32_t acqMgr_trevanishMode = 0x00078070;
constexpr uint32_t trevanish_count = 0x00B180D4;
constexpr uint32_t trevanish_refWfmR = 0x00B4C070;
constexpr uint32_t trevanish_refFrameR = 0x00B44054;
constexpr uint32_t trevanish_selFrameLiveR = 0x011A4054;
constexpr uint32_t trevanish_selFrameRefR = 0x011A8054;
constexpr uint32_t trevanish_trackR = 0x011C0070;
constexpr uint32_t trevanish_readouts = 0x00B28070;
constexpr uint32_t trevanish_tableWfm = 0x011B8070;
constexpr uint32_t trevanish_tableFrom = 0x011B0054;
constexpr uint32_t trevanish_tableTo = 0x011B4054;
constexpr uint32_t realDateTime_ppcOffset = 0x01278054;
constexpr uint32_t dsyMgr_autoBright = 0x0076C070;
constexpr uint32_t dsyMgr_format = 0x00124070;
constexpr uint32_t dsyMgr_persistence = 0x00130070;
constexpr uint32_t dsyMgr_style = 0x0013C070;
constexpr uint32_t dsyMgr_traceIntensity = 0x01BD40DC;
// Aggregates serve for subscribing only; the mapping functions read the member parameters one by
// one. A field added to a record also has to be in its aggregate, or its change will not start the
// mapping.
constexpr uint32_t trevanish_controlsAgg = 0x02024064;
constexpr uint32_t trevanish_controlsTableAgg = 0x02028064;
constexpr uint32_t zvh_dsyZvhAgg = 0x02020064;

// The fast-raster intensity is the second element of the trace intensities.
constexpr uint32_t kZvhIntensityElement = 1;

// The layer's records; the block receives copies (zvhDsyInfo is its own destination).
TrevanishControls controls;
TrevanishControlsTable table;
// The same parameter also fills controls.count. The two are written by different functions and can
// differ: after a change reported for the count alone, this one is new and the other still old.
int32_t frameCount;
int32_t clockOffset;

uint32_t enumOf(uint32_t paramId) { return dbCheckPoint->getEnum(paramId, dbErrorAssert, 0); }
int32_t longOf(uint32_t paramId) { return dbCheckPoint->getLong(paramId, dbErrorAssert, 0); }

// Announces the record and hands it back for writing. The address is the sole link to the item, so
// the argument must be the very object that the hookup gave to sendDataThrough, not a copy.
template <typename T>
T& publish(T& record)
{
    downmapHelper->publishDataChange(&record);
    return record;
}

// Used by the hookups, so a wrong start-up order stops at once and not at the first mapping run.
DownmapHelper& helper()
{
    SYS_ASSERT(downmapHelper != nullptr);
    return *downmapHelper;
}

}  // namespace

// Both parameters are ignored: whichever pair armed the function, the whole record is read again.
void mapTrevanishControlsAggInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    TrevanishControls& r = publish(controls);
    r.mode = enumOf(acqMgr_trevanishMode);
    r.count = longOf(trevanish_count);
    r.refWfm = enumOf(trevanish_refWfmR);
    r.refFrame = longOf(trevanish_refFrameR);
    r.selFrameLive = longOf(trevanish_selFrameLiveR);
    r.selFrameRef = longOf(trevanish_selFrameRefR);
    r.track = enumOf(trevanish_trackR);
    r.readouts = enumOf(trevanish_readouts);
}

void mapTrevanishControlsTableAggInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    TrevanishControlsTable& r = publish(table);
    r.tableWfm = enumOf(trevanish_tableWfm);
    r.from = longOf(trevanish_tableFrom);
    r.to = longOf(trevanish_tableTo);
}

void mapTrevanishCountInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    // The assignment happens after publish() has returned, whichever side is evaluated first.
    publish(frameCount) = longOf(trevanish_count);
}

void mapRealDateTimePpcOffsetInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    publish(clockOffset) = longOf(realDateTime_ppcOffset);
}

void mapZvhInfo(MapperRtlDataList&, CNotifyParamRecordType)
{
    ZvhDsyInfo& r = publish(zvhDsyInfo);
    r.autoBright = enumOf(dsyMgr_autoBright);
    r.format = enumOf(dsyMgr_format);
    r.persistence = enumOf(dsyMgr_persistence);
    r.style = enumOf(dsyMgr_style);
    // The intensities form an array, so this read names its element; the other fields are scalars.
    r.traceIntensity = dbCheckPoint->getFloatAt(dsyMgr_traceIntensity, kZvhIntensityElement, dbErrorAssert, 0.0f);
}

void mapTrevanishControlsAggHookup()
{
    // The item is tied to the record before the subscription, because the mapping function
    // publishes this address as soon as it runs.
    helper().sendDataThrough(TREVANISH_CONTROLS_ITEM, &controls, sizeof controls);
    helper().subscribeToChange(trevanish_controlsAgg, &mapTrevanishControlsAggInfo);
}

void mapTrevanishControlsTableAggHookup()
{
    helper().sendDataThrough(TREVANISH_TABLE_ITEM, &table, sizeof table);
    helper().subscribeToChange(trevanish_controlsTableAgg, &mapTrevanishControlsTableAggInfo);
}

void mapTrevanishCountHookup()
{
    helper().sendDataThrough(TREVANISH_COUNT_ITEM, &frameCount, sizeof frameCount);
    helper().subscribeToChange(trevanish_count, &mapTrevanishCountInfo);
}

void mapRealDateTimePpcOffsetHookup()
{
    helper().sendDataThrough(TREVANISH_ACQ_DATA_ITEM, &clockOffset, sizeof clockOffset);
    helper().subscribeToChange(realDateTime_ppcOffset, &mapRealDateTimePpcOffsetInfo);
}

// Empty, but part of the init, hookup, startup sequence that callers go through.
void trevanishMapInit() {}

void trevanishMapHookup()
{
    mapTrevanishControlsAggHookup();
    mapTrevanishControlsTableAggHookup();
    mapTrevanishCountHookup();
    mapRealDateTimePpcOffsetHookup();
}

void trevanishMapStartup() {}

// Not called from trevanishMapHookup(), so start-up code has to call it too or the fast-raster
// item is not sent.
void zvhMapHookup()
{
    helper().sendDataThrough(ZVH_DSY_INFO_ITEM, &zvhDsyInfo, sizeof zvhDsyInfo);
    helper().subscribeToChange(zvh_dsyZvhAgg, &mapZvhInfo);
}

// Returns the live record, which the next mapping run overwrites; copy it to compare before and
// after.
const TrevanishControls& trevanishMapControlsRecord() { return controls; }
const TrevanishControlsTable& trevanishMapTableRecord() { return table; }
int32_t trevanishMapCountRecord() { return frameCount; }
int32_t trevanishMapClockOffsetRecord() { return clockOffset; }

SHELL_FUNC(trevanishMapInit);
SHELL_FUNC(trevanishMapHookup);
SHELL_FUNC(trevanishMapStartup);
SHELL_FUNC(zvhMapHookup);
