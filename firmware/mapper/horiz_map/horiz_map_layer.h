// The horizontal map layer of the acquisition block: acquisition state, time base
// in user units, trigger position, averaging, run/stop, acquisition counting,
// reference oscillator and optical-reference-receiver settings, each an item of
// AcqMapperRtlDataList (layouts in acquisition/horiz_records.h).
#pragma once
#include <cstdint>

#include "acquisition/horiz_records.h"
#include "mapper/mapper_control.h"

// Enables the interleave search of the acquisition state (1 at load); only the
// shell writes it.
extern int32_t xtryInterleave;
// meta_inProgress as the acquisition and mask-display code read it (OFF at load).
extern uint32_t rtl_meta_inProgress;

void horizMapInit();
// Items and subscriptions; after initAcqMapper, before the power-up transaction.
void horizMapHookup();
void horizMapStartup();

void horizMapAcquireState(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapAcqType(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapUserUnits(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapTrigPos(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapAverages(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapAcqRun(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapGetAcqCount(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapChangeRefOsc(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapORR(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMapResetAll_Wfm(MapperRtlDataList& list, CNotifyParamRecordType record);
void horizMap_meta_inProgress(MapperRtlDataList& list, CNotifyParamRecordType record);

// The layer's own records, as the last mapping run left them.
const HorizAcqState& horizMapAcqStateRecord();
const HorizUserUnits& horizMapUserUnitsRecord();
const HorizTrigPos& horizMapTrigPosRecord();
const HorizAverages& horizMapAveragesRecord();
const HorizRunStop& horizMapRunStopRecord();
const HorizOrr& horizMapOrrRecord();
uint32_t horizMapAcqTypeRecord();
uint32_t horizMapAcqCountRecord();
uint32_t horizMapRefOscRecord();
