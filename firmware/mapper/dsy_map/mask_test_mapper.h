// The mask test layer of the display area: the set-up of a mask test and the
// hit-count reset, stamped with the transaction that reported it. It keeps no
// change mask.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace masktestmap {
// These numbers are both subscribed and read, so a wrong digit compiles without complaint and ties
// a field to another parameter.
constexpr uint32_t maskCount_testState = 0x01814070;
constexpr uint32_t maskCount_numberOfWfmsOnATest = 0x01870054;
constexpr uint32_t maskCount_numberOfSamplesOnATest = 0x01D20054;
// Fills failureThreshold; the sample threshold below is a separate parameter with a field of its
// own, and neither is derived from the other.
constexpr uint32_t maskCount_thresholdForFailure = 0x0187C0D4;
constexpr uint32_t maskCount_samplesThresholdForFailure = 0x01D24054;
// Read with getFloat, unlike the counts and thresholds around it, which are read as longs.
constexpr uint32_t maskCount_pretestDelay = 0x018000DC;
constexpr uint32_t maskCount_beepOnFailure = 0x017CC070;
constexpr uint32_t maskCount_AuxoutOnFailure = 0x017A4070;
constexpr uint32_t maskCount_SRQOnFailure = 0x017A8070;
constexpr uint32_t maskCount_logDateTimeOnFailure = 0x0181C070;
// The only text parameter here; its value is copied into a fixed-size field of the record.
constexpr uint32_t maskCount_saveWfmOnFailureDir = 0x018780E8;
constexpr uint32_t maskCount_saveWfmOnFailure = 0x0180C070;
constexpr uint32_t maskCount_stopOnFailure = 0x0191C070;
constexpr uint32_t maskCount_stopOnViolation = 0x01810070;
constexpr uint32_t maskCount_hardcopyOnFailure = 0x017DC070;
constexpr uint32_t maskCount_repeatOnCompletion = 0x01804070;
constexpr uint32_t maskCount_beepOnCompletion = 0x017C8070;
constexpr uint32_t maskCount_SRQOnCompletion = 0x019B0070;
constexpr uint32_t maskCount_AuxoutOnCompletion = 0x019AC070;
constexpr uint32_t auxOutMgr_auxPolarity = 0x01318070;
constexpr uint32_t mask_polarityOption = 0x0178C0F0;
constexpr uint32_t mask_invertAllowed = 0x0177C070;
// Subscribed but not read: a change of the aggregate triggers maskTestMapAcqRunStop.
constexpr uint32_t acqMgr_runAgg = 0x0200C064;
// Read but not subscribed in this layer, so a notice for this parameter alone does not run the
// function.
constexpr uint32_t acqMgr_runStop = 0x00938070;
// Ends up in the record's hitCountMode field, which the parameter's name does not suggest.
constexpr uint32_t maskCount_UserState = 0x017F80F0;
// Subscribed for the notice only; its value is never fetched by the mapping function.
constexpr uint32_t mask_proxyCountReset = 0x01B0C0F0;
}  // namespace masktestmap

// The hookup maskTestMapHookup: mapper/dsy_map_layers.h.

void maskTestMapTestState(MapperRtlDataList& list, CNotifyParamRecordType record);
// All these functions share one signature because the hookup passes their addresses as
// MapperMappingFunction; the record argument is required by that type even though the bodies
// ignore it.
void maskTestMapNumWfmsInTest(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapNumSamplesInTest(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapFailureThreshold(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapSampleFailureThreshold(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapPreTestDelay(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapBellOnFailure(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapAuxOnFailure(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapSrqOnFailure(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapSaveTimestampOnFailure(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapSaveWfmDir(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapSaveWaveformOnFailure(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapStopAcqOnFailure(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapStopAcqOnViolation(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapHardcopyOnFailure(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapRepeatOnCompletion(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapBellOnCompletion(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapSrqOnCompletion(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapAuxOnCompletion(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapAuxPolarity(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapPolarityOption(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskTestMapInvertAllowed(MapperRtlDataList& list, CNotifyParamRecordType record);
// Subscribed to acqMgr_runAgg, not to the parameter it reads.
void maskTestMapAcqRunStop(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskCountMapHitCountMode(MapperRtlDataList& list, CNotifyParamRecordType record);
// The one function here that uses the list for more than opening the record: it also takes the
// transaction identifier from it.
void maskCountMapCountReset(MapperRtlDataList& list, CNotifyParamRecordType record);
