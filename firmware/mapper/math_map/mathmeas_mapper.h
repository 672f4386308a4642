// The math and measurement area of the mapper: TheMathMeasRtlDataList's items
// (programs, activation, kills, up-map lists, environments), the hookup that
// builds them with their transformers, and the mapping functions.
//
// Program items carry handles of compiled programs, never addresses. The
// mapper owns a handle from the moment it stores it in an item until the math
// block takes the item (the handshake zeroes the word); a handle that is not
// live, or that the block already holds, is never stored.
#pragma once
#include <cstdint>

#include "mapper/block_mapper_lists.h"
#include "mapper/mapper_control.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/mathmeas_rtl_records.h"

// 0 before the hookup: the list is built and bound, but holds nothing.
extern int32_t MathMeasCreateMappingFcns;

// Start-up script entries.
void MathMeasMapHookup();
void MathMeasMapStartup();

// A (parameter, mapping function) pair of the area's tables.
struct MathMeasParamFcn {
    uint32_t paramId;
    MapperMappingFunction function;
};

constexpr int32_t MATHMEAS_PARAMS_PER_MATH = 21;
constexpr int32_t MATHMEAS_MEAS_PARAMS = 31;
constexpr int32_t MATHMEAS_GLOBAL_MEAS_PARAMS = 5;
constexpr int32_t MATHMEAS_GLOBAL_ALL_PARAMS = 4;
constexpr int32_t MATHMEAS_PARAMS_PER_HISTO = 5;

extern const uint32_t paramsPerMath[MATHMEAS_PARAMS_PER_MATH];
extern const MathMeasParamFcn measParamIds[MATHMEAS_MEAS_PARAMS];
extern const MathMeasParamFcn globalMeasParamIds[MATHMEAS_GLOBAL_MEAS_PARAMS];
extern const MathMeasParamFcn globalAllMathMeasParamIds[MATHMEAS_GLOBAL_ALL_PARAMS];
extern const uint32_t paramsPerHisto[MATHMEAS_PARAMS_PER_HISTO];

// The initial contents of items 1000 to 1008.
MathMeas_RTL_MeasSpecificEnvironment mathMeasInitialMeasEnvironment();

// Program hand-over, kills and up-map requests.
void mathMeas_MathCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_MathActiveMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_MeasCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_MeasActiveMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_ImmedMeasCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_SnapshotMeasCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_HistoCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_HistoActiveMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasKillMappingFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_MeasResultsToISDB(MapperRtlDataList& list, CNotifyParamRecordType record);

// Environments.
void mathMeasEnvir_highRefAbsolute_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_highRefPercent_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_lowRefAbsolute_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_lowRefPercent_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_midRefAbsolute_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_midRefPercent_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_mid2RefAbsolute_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_mid2RefPercent_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_startGate_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_endGate_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_delayEdge1_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_delayEdge2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_delayDirection_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_signalType_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_signalTypeSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_gating_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_noiseLocation_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_highLowMethod_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_refLevelMethod_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_measTracking_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_measUserHigh_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_measUserLow_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_startGateSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_endGateSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_highLowMethodSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_refLevelMethodSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_measTrackingSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_measUserHighSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_measUserLowSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_timeBetweenMeas_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_clearStatistic_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_statisticMode_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_statisticWeighting_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_trevanishSelFrames_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_lmeasIdxToIndicate_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_allMathMeas_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeasEnvir_histogramEnvir_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathParamsMappingFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMainHorzScaleMappingFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathMeas_UserConstMapper(MapperRtlDataList& list, CNotifyParamRecordType record);

// The translations of the environment functions, each as (enumerator, code);
// the definition's enumerator lists hold exactly these enumerators.
struct MathMeasEnumCode {
    uint32_t enumerator;
    int32_t code;
};
struct MathMeasTranslation {
    uint32_t paramId;
    const MathMeasEnumCode* rows;
    int32_t count;
};
extern const MathMeasTranslation mathMeasTranslations[];
extern const int32_t mathMeasTranslationCount;
