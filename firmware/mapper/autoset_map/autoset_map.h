// Two small map layers of the acquisition block. The autoset layer starts the
// real-time autoset: when the autoset request becomes AUTOSETrtlStart it sends the
// displayed channels and the main edge source's channel (diagnostics/autoset_request.h).
// The time-synchronisation layer sends the clock offset and the time zone
// (acquisition/time_sync_records.h).
#pragma once
#include <cstdint>

#include "diagnostics/autoset_request.h"
#include "mapper/mapper_control.h"

// The autoset item (its word is its own change word) and the subscription of
// mapAutoset to autosetMgr_autosetInProgress.
void autosetMapHookup();
void timeSyncMapInit();
// The two time items and their subscriptions, offset first.
void timeSyncMapHookup();
void timeSyncMapStartup();

void mapAutoset(MapperRtlDataList& list, CNotifyParamRecordType record);
void timeSyncMapSysOffset(MapperRtlDataList& list, CNotifyParamRecordType record);
void timeSyncMapTimeZone(MapperRtlDataList& list, CNotifyParamRecordType record);

// The layer's records, as the last mapping run (or the last fetch) left them.
AutosetRequest autosetMapRecord();
int32_t timeSyncMapOffsetRecord();
int16_t timeSyncMapZoneRecord();
