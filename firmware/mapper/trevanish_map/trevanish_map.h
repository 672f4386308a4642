// The segmented-frame, clock-offset and fast-raster display map layers of the
// acquisition block: five items passed through unchanged (layouts in
// digitizer/trevanish_records.h), each subscribed to one parameter or aggregate.
#pragma once
#include <cstdint>

#include "digitizer/trevanish_records.h"
#include "mapper/mapper_control.h"

void trevanishMapInit();
// The four segmented-frame items and subscriptions, in item order; after
// initAcqMapper, before the power-up transaction.
void trevanishMapHookup();
void trevanishMapStartup();
// Item 0x280001 (the record is zvhDsyInfo) and its subscription.
void zvhMapHookup();

void mapTrevanishControlsAggHookup();
void mapTrevanishControlsTableAggHookup();
void mapTrevanishCountHookup();
void mapRealDateTimePpcOffsetHookup();

void mapTrevanishControlsAggInfo(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapTrevanishControlsTableAggInfo(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapTrevanishCountInfo(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapRealDateTimePpcOffsetInfo(MapperRtlDataList& list, CNotifyParamRecordType record);
void mapZvhInfo(MapperRtlDataList& list, CNotifyParamRecordType record);

// The layer's own records, as the last mapping run left them.
const TrevanishControls& trevanishMapControlsRecord();
const TrevanishControlsTable& trevanishMapTableRecord();
int32_t trevanishMapCountRecord();
int32_t trevanishMapClockOffsetRecord();
