// The math area's hookup, its tables, the hand-over of compiled programs, the
// kill merge and the up-map lists.
#include "mapper/mathmeas_mapper.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "mapper/mathmeas_map_ids.h"
#include "mathmeas/runtime/math_cpp_net_mgr.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "paramdb/dbms_byte_order.h"
#include "paramdb/isdb_facade.h"
#include "shellSym.h"

using namespace mathmap;

int32_t MathMeasCreateMappingFcns = 1;

const uint32_t paramsPerMath[MATHMEAS_PARAMS_PER_MATH] = {
    mathWfmMgr_numAvgs,      mathMgr_filterRisetime,      mathMgr_filterMode,     mathMgr_calculateVertScaleOffset,
    mathMgr_vertScale,       mathMgr_vertPosition,        spectral_centerFreq,    spectral_refLevelOffset,
    spectral_freqSpan,       spectral_gatePosition,       spectral_gateWidth,     spectral_magType,
    spectral_phaseSuppress,  spectral_phaseType,          spectral_phaseUnwrap,   spectral_refLevel,
    spectral_resBW,          spectral_windowType,         spectral_fftLength,     spectral_interpolationRatio,
    mathMgr_baseType,
};

const MathMeasParamFcn measParamIds[MATHMEAS_MEAS_PARAMS] = {
    {measMgr_highRefAbsolute, &mathMeasEnvir_highRefAbsolute_Mapper},
    {measMgr_highRefPercent, &mathMeasEnvir_highRefPercent_Mapper},
    {measMgr_lowRefAbsolute, &mathMeasEnvir_lowRefAbsolute_Mapper},
    {measMgr_lowRefPercent, &mathMeasEnvir_lowRefPercent_Mapper},
    {measMgr_midRefAbsolute, &mathMeasEnvir_midRefAbsolute_Mapper},
    {measMgr_midRefPercent, &mathMeasEnvir_midRefPercent_Mapper},
    {measMgr_mid2RefAbsolute, &mathMeasEnvir_mid2RefAbsolute_Mapper},
    {measMgr_mid2RefPercent, &mathMeasEnvir_mid2RefPercent_Mapper},
    {measMgr_startGate, &mathMeasEnvir_startGate_Mapper},
    {measMgr_endGate, &mathMeasEnvir_endGate_Mapper},
    {measMgr_delayEdge1, &mathMeasEnvir_delayEdge1_Mapper},
    {measMgr_delayEdge2, &mathMeasEnvir_delayEdge2_Mapper},
    {measMgr_delayDirection, &mathMeasEnvir_delayDirection_Mapper},
    {zizIR_signalType, &mathMeasEnvir_signalType_Mapper},
    {zizIR_signalTypeSource2, &mathMeasEnvir_signalTypeSource2_Mapper},
    {measMgr_gating, &mathMeasEnvir_gating_Mapper},
    {measMgr_noiseLocation, &mathMeasEnvir_noiseLocation_Mapper},
    {measMgr_highLowMethod, &mathMeasEnvir_highLowMethod_Mapper},
    {measMgr_refLevelMethod, &mathMeasEnvir_refLevelMethod_Mapper},
    {measMgr_measTracking, &mathMeasEnvir_measTracking_Mapper},
    {measMgr_measUserHigh, &mathMeasEnvir_measUserHigh_Mapper},
    {measMgr_measUserLow, &mathMeasEnvir_measUserLow_Mapper},
    {measMgr_startGateSource2, &mathMeasEnvir_startGateSource2_Mapper},
    {measMgr_endGateSource2, &mathMeasEnvir_endGateSource2_Mapper},
    {measMgr_highLowMethodSource2, &mathMeasEnvir_highLowMethodSource2_Mapper},
    {measMgr_refLevelMethodSource2, &mathMeasEnvir_refLevelMethodSource2_Mapper},
    {measMgr_measTrackingSource2, &mathMeasEnvir_measTrackingSource2_Mapper},
    {measMgr_measUserHighSource2, &mathMeasEnvir_measUserHighSource2_Mapper},
    {measMgr_measUserLowSource2, &mathMeasEnvir_measUserLowSource2_Mapper},
    {measMgr_timeBetweenMeas, &mathMeasEnvir_timeBetweenMeas_Mapper},
    {measMgr_clearStatistic, &mathMeasEnvir_clearStatistic_Mapper},
};

const MathMeasParamFcn globalMeasParamIds[MATHMEAS_GLOBAL_MEAS_PARAMS] = {
    {measMgr_statisticMode, &mathMeasEnvir_statisticMode_GlobalMapper},
    {measMgr_statisticWeighting, &mathMeasEnvir_statisticWeighting_GlobalMapper},
    {trevanish_selFrameLiveR, &mathMeasEnvir_trevanishSelFrames_GlobalMapper},
    {trevanish_selFrameRefR, &mathMeasEnvir_trevanishSelFrames_GlobalMapper},
    {measMgr_measIdxToAnnotate, &mathMeasEnvir_lmeasIdxToIndicate_GlobalMapper},
};

const MathMeasParamFcn globalAllMathMeasParamIds[MATHMEAS_GLOBAL_ALL_PARAMS] = {
    {acqMgr_rollAllowsMathMeasToRun, &mathMeasEnvir_allMathMeas_GlobalMapper},
    {mask_proxyCountReset, &mathMeasEnvir_allMathMeas_GlobalMapper},
    {acqMgr_runAgg, &mathMeasEnvir_allMathMeas_GlobalMapper},
    {wfmMgr_newTransactionCountToRTL, &mathMeasEnvir_allMathMeas_GlobalMapper},
};

const uint32_t paramsPerHisto[MATHMEAS_PARAMS_PER_HISTO] = {
    histogram_boxX1Pcnt, histogram_boxX2Pcnt, histogram_boxY1Pcnt, histogram_boxY2Pcnt, histogram_countReset,
};

namespace {

constexpr int32_t kMaths = 4;
constexpr int32_t kMeasSlots = MATHMEAS_MEAS_SLOTS;
constexpr int32_t kMathActivation = 4;    // wfmMgr_activationState element of math 0
constexpr int32_t kMeasActivation = 11;   // element of slot k is 11 + k
constexpr int32_t kHistoActivation = 20;
constexpr int32_t kKillBlockBytes = 80;

// Item areas live until power-off, like the items.
void* createItem(MapperRtlDataList& list, int32_t id, int32_t size)
{
    void* area = ::operator new(static_cast<size_t>(size));
    std::memset(area, 0, static_cast<size_t>(size));   // fields nobody writes start at zero
    list.addRtlData(*new MapperRtlData(id, area, size));
    return area;
}

// The fourteen program items, to find a handle already waiting in one of them.
constexpr int32_t kTargets = 14;
MathMeas_RTL_Data_Pointer* programRecords[kTargets] = {};
int32_t programRecordCount = 0;

void createProgramItem(MapperRtlDataList& list, int32_t id, int16_t flag)
{
    auto* record = new MathMeas_RTL_Data_Pointer{flag, 0};
    list.addRtlData(*new MapperRtlDataWRtlHnsk(id, record, sizeof *record, &record->program));
    programRecords[programRecordCount++] = record;
}

void subscribe(MapperRtlDataList& list, uint32_t paramId, int32_t elem, MapperMappingFunction function)
{
    MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{paramId, elem}, list, function));
}

MathMeas_RTL_Data_Pointer& programItem(MapperRtlDataList& list, int32_t id)
{
    return *static_cast<MathMeas_RTL_Data_Pointer*>(list.openDataForWrite(id)->getDataPtr());
}

// The replacement rule on handles. A handle the compiler never gave, one already
// destroyed, or one the math block already holds is not stored: a parameter a
// client wrote must never make either side destroy or adopt a program twice.
bool waitsInAnotherItem(const MathMeas_RTL_Data_Pointer& item, uint32_t handle)
{
    for (int32_t t = 0; t < programRecordCount; ++t)
        if (programRecords[t] != &item && programRecords[t]->program == handle)
            return true;
    return false;
}

void storeProgram(MathMeas_RTL_Data_Pointer& item, uint32_t handle)
{
    if (handle != 0 && (mathProgramFind(handle) == nullptr || mathProgramIsAdopted(handle) ||
                        waitsInAnotherItem(item, handle)))
        return;
    if (item.program != 0 && item.program != handle)
        mathProgramDestroy(item.program);   // never delivered: delivery zeroes the word
    item.program = handle;
}

uint32_t programAt(uint32_t paramId, int32_t elem)
{
    return static_cast<uint32_t>(dbCheckPoint->getLongAt(paramId, static_cast<uint32_t>(elem), dbErrorAssert, 0));
}

int16_t activation(int32_t elem)
{
    return dbCheckPoint->getShortAt(wfmMgr_activationState, static_cast<uint32_t>(elem), dbErrorAssert, 0);
}

void codeMapper(MapperRtlDataList& list, int32_t item, int32_t activationElem, uint32_t programParam, int32_t programElem)
{
    if (activation(activationElem) == 0)
        return;   // the program waits in the database until the target is activated
    MathMeas_RTL_Data_Pointer& record = programItem(list, item);
    storeProgram(record, programAt(programParam, programElem));
    record.activationFlag = 1;
}

void activeMapper(MapperRtlDataList& list, int32_t item, int32_t activationElem, uint32_t programParam, int32_t programElem)
{
    MathMeas_RTL_Data_Pointer& record = programItem(list, item);
    record.activationFlag = activation(activationElem);
    if (record.activationFlag == 1)
        storeProgram(record, programAt(programParam, programElem));
}

// Slot 0 is always active: its program goes down with each request.
void slotZeroRequest(MapperRtlDataList& list, uint32_t requestParam)
{
    if (dbCheckPoint->getEnum(requestParam, dbErrorAssert, 0) == DONE)
        return;
    storeProgram(programItem(list, MATHMEAS_MEAS_CODE_ITEM), programAt(measMgr_parsedExprMeasPtr, 0));
}

// The block parameter in its big-endian layout, its count bounded to the list's
// room. A client may write a shorter block: the bytes it lacks read as zero.
MathMeas_RTL_KillRequests readKillBlock()
{
    uint8_t bytes[kKillBlockBytes] = {};
    dbmsBlock block = {};
    dbCheckPoint->getBlock(mathmeasWfmMgr_KillRequests, &block, dbErrorAssert);
    if (block.length > 0 && block.data != nullptr)
        std::memcpy(bytes, block.data, static_cast<size_t>(block.length < kKillBlockBytes ? block.length : kKillBlockBytes));
    std::free(block.data);
    MathMeas_RTL_KillRequests kills = {};
    const uint16_t count = dbmsGetBE16(bytes);
    kills.count = count > MATHMEAS_MAX_KILLS ? MATHMEAS_MAX_KILLS : count;
    for (int32_t i = 0; i < kills.count; ++i)
        kills.slot[i] = dbmsGetBE32(bytes + 4 + 4 * i);
    return kills;
}

}  // namespace

void mathMeas_MathCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    codeMapper(list, MATHMEAS_MATH_CODE_ITEM + record.elem, kMathActivation + record.elem,
               mathWfmMgr_parsedExprMathPtr, record.elem);
}

void mathMeas_MathActiveMapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    activeMapper(list, record.elem + 96, record.elem, mathWfmMgr_parsedExprMathPtr, record.elem - kMathActivation);
}

void mathMeas_MeasCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    codeMapper(list, MATHMEAS_MEAS_CODE_ITEM + record.elem, kMeasActivation + record.elem, measMgr_parsedExprMeasPtr,
               record.elem);
}

void mathMeas_MeasActiveMapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    activeMapper(list, record.elem + 189, record.elem, measMgr_parsedExprMeasPtr, record.elem - kMeasActivation);
}

void mathMeas_ImmedMeasCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    slotZeroRequest(list, measMgr_doImmedMeas);
}

void mathMeas_SnapshotMeasCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    slotZeroRequest(list, measMgr_snapshot);
}

void mathMeas_HistoCodeMapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    if (activation(kHistoActivation) == 0)
        return;
    MathMeas_RTL_Data_Pointer& record = programItem(list, MATHMEAS_HISTO_CODE_ITEM);
    storeProgram(record, static_cast<uint32_t>(dbCheckPoint->getLong(histogram_parsedExprHistoPtr, dbErrorAssert, 0)));
    record.activationFlag = 1;
}

void mathMeas_HistoActiveMapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    MathMeas_RTL_Data_Pointer& item = programItem(list, record.elem + 280);
    item.activationFlag = activation(record.elem);
    if (item.activationFlag == 1)
        storeProgram(item, static_cast<uint32_t>(dbCheckPoint->getLong(histogram_parsedExprHistoPtr, dbErrorAssert, 0)));
}

// Requests accumulate until the block takes the item; the merge adds only slots
// not yet listed, and never past the list's room.
void mathMeasKillMappingFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    auto& item = *static_cast<MathMeas_RTL_KillRequests*>(list.openDataForWrite(MATHMEAS_KILL_ITEM)->getDataPtr());
    const MathMeas_RTL_KillRequests requests = readKillBlock();
    if (item.count == 0) {
        item = requests;
        return;
    }
    for (int32_t i = requests.count - 1; i >= 0; --i) {
        bool listed = false;
        for (int32_t j = item.count - 1; j >= 0 && !listed; --j)
            listed = item.slot[j] == requests.slot[i];
        if (!listed && item.count < MATHMEAS_MAX_KILLS)
            item.slot[item.count++] = requests.slot[i];
    }
}

void mathMeas_MeasResultsToISDB(MapperRtlDataList& list, CNotifyParamRecordType)
{
    auto& item = *static_cast<MathMeas_RTL_UpMapRequests*>(list.openDataForWrite(MATHMEAS_UPMAP_ITEM)->getDataPtr());
    uint16_t slow = 0;
    for (int32_t k = 1; k < kMeasSlots; ++k)
        if (dbCheckPoint->getEnumAt(measMgr_displayState, static_cast<uint32_t>(k), dbErrorAssert, 0) == ON)
            item.slow[slow++] = static_cast<uint32_t>(13 + k);
    item.slowCount = slow;
    item.fastCount = 0;
}

void MathMeasMapHookup()
{
    // In place: the net manager and "Map_Dll" keep the list's address.
    new (&TheMathMeasRtlDataList) MapperRtlDataList();
    programRecordCount = 0;
    TheMathMeasRtlDataList.registerCppNetMgr(&TheMathCppNetMgr);
    if (MathMeasCreateMappingFcns == 0)
        return;
    MapperRtlDataList& list = TheMathMeasRtlDataList;

    for (int32_t m = 0; m < kMaths; ++m) {
        createProgramItem(list, MATHMEAS_MATH_CODE_ITEM + m, 0);
        createItem(list, MATHMEAS_MATH_SPECIFIC_ITEM + m, sizeof(MathMeas_RTL_MathSpecificEnvironment));
    }
    for (int32_t k = 0; k < kMeasSlots; ++k) {
        createProgramItem(list, MATHMEAS_MEAS_CODE_ITEM + k, k == 0 ? 1 : 0);
        auto* e = static_cast<MathMeas_RTL_MeasSpecificEnvironment*>(
            createItem(list, MATHMEAS_MEAS_SPECIFIC_ITEM + k, sizeof(MathMeas_RTL_MeasSpecificEnvironment)));
        *e = mathMeasInitialMeasEnvironment();
    }
    createItem(list, MATHMEAS_UPMAP_ITEM, sizeof(MathMeas_RTL_UpMapRequests));
    createProgramItem(list, MATHMEAS_HISTO_CODE_ITEM, 0);
    createItem(list, MATHMEAS_ENVIRONMENT_ITEM, sizeof(MathMeas_RTL_Environment));
    {
        auto* kills = new MathMeas_RTL_KillRequests{};
        uint32_t* countWord = reinterpret_cast<uint32_t*>(kills);   // the count and its padding
        list.addRtlData(*new MapperRtlDataWRtlHnsk(MATHMEAS_KILL_ITEM, kills, sizeof *kills, countWord));
    }
    auto* meas = static_cast<MathMeas_RTL_MeasEnvironment*>(
        createItem(list, MATHMEAS_MEAS_ENVIRONMENT_ITEM, sizeof(MathMeas_RTL_MeasEnvironment)));
    meas->statisticMode = OFF;
    meas->statisticWeighting = 100;
    createItem(list, MATHMEAS_MATH_ENVIRONMENT_ITEM, sizeof(MathMeas_RTL_MathEnvironment));
    createItem(list, MATHMEAS_HISTO_ENVIRONMENT_ITEM, sizeof(MathMeas_RTL_HistogramEnvironment));

    for (int32_t m = 0; m < kMaths; ++m) {
        subscribe(list, mathWfmMgr_parsedExprMathPtr, m, &mathMeas_MathCodeMapper);
        subscribe(list, wfmMgr_activationState, kMathActivation + m, &mathMeas_MathActiveMapper);
        for (uint32_t p : paramsPerMath)
            subscribe(list, p, m, &mathParamsMappingFunction);
    }
    subscribe(list, horzCmdr_mainTDiv, -1, &mathMainHorzScaleMappingFunction);
    subscribe(list, histogram_parsedExprHistoPtr, -1, &mathMeas_HistoCodeMapper);
    subscribe(list, wfmMgr_activationState, kHistoActivation, &mathMeas_HistoActiveMapper);
    for (int32_t k = 0; k < kMeasSlots; ++k) {
        if (k == 0) {
            subscribe(list, measMgr_doImmedMeas, -1, &mathMeas_ImmedMeasCodeMapper);
            subscribe(list, measMgr_snapshot, -1, &mathMeas_SnapshotMeasCodeMapper);
        } else {
            subscribe(list, measMgr_displayState, k, &mathMeas_MeasResultsToISDB);
            subscribe(list, measMgr_parsedExprMeasPtr, k, &mathMeas_MeasCodeMapper);
            subscribe(list, wfmMgr_activationState, kMeasActivation + k, &mathMeas_MeasActiveMapper);
        }
        for (const MathMeasParamFcn& p : measParamIds)
            subscribe(list, p.paramId, k, p.function);
    }
    for (const MathMeasParamFcn& p : globalMeasParamIds)
        subscribe(list, p.paramId, -1, p.function);
    for (const MathMeasParamFcn& p : globalAllMathMeasParamIds)
        subscribe(list, p.paramId, -1, p.function);
    subscribe(list, mathmeasWfmMgr_KillRequests, -1, &mathMeasKillMappingFunction);
    for (uint32_t p : paramsPerHisto)
        subscribe(list, p, -1, &mathMeasEnvir_histogramEnvir_Mapper);
    for (int32_t e = 0; e < MATHMEAS_USER_CONSTANTS; ++e)
        subscribe(list, mathMgr_userConst, e, &mathMeas_UserConstMapper);
}

void MathMeasMapStartup() {}

SHELL_FUNC(MathMeasMapHookup);
SHELL_FUNC(MathMeasMapStartup);
SHELL_VAR(MathMeasCreateMappingFcns);
