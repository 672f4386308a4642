#include "mapper/dsy_trace_mapper.h"

#include "display/records/dsy_trace_records.h"
#include "mapper/mapper_assert.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

using namespace dsytrace;

const uint16_t DsyIndToBPos[16] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
                                   0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000};

DsyTraceData* DsyTraceDataRTLPtr = nullptr;
DsyGlobalModes* DsyGlobalModesRTLPtr = nullptr;
DsyTraceVLimitData* DsyTraceVLimitDataRtlPtr = nullptr;

namespace {

DsyUserPalette* userPaletteRTLPtr = nullptr;

// The acquisition-mode record of the area: thirteen words, then its change mask.
constexpr int32_t ACQ_MODE_ITEM = 0x100002;
constexpr int ACQ_MODE_CHANGE_MASK_WORD = 13;
constexpr int FIRST_MATH_TRACE = 4;
constexpr int LAST_MATH_TRACE = 7;
constexpr uint16_t MATH_TRACE_BITS = 0x00F0;

// The area is zeroed: reserved words stay 0 whatever the allocator left.
template <typename T>
T* createItem(MapperRtlDataList& list, int32_t identifier)
{
    T* area = new T();
    list.addRtlData(*new MapperRtlData(identifier, area, static_cast<int32_t>(sizeof(T))));
    return area;
}

void subscribe(MapperRtlDataList& list, uint32_t paramId, int32_t elem, MapperMappingFunction fn)
{
    MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{paramId, elem}, list, fn));
}

template <typename T>
T& openRecord(MapperRtlDataList& list, int32_t identifier)
{
    return *static_cast<T*>(list.openDataForWrite(identifier)->getDataPtr());
}

DsyGlobalModes& globalModes(MapperRtlDataList& list)
{
    return openRecord<DsyGlobalModes>(list, DSY_GLOBAL_MODES_ITEM);
}

uint32_t enumOf(uint32_t paramId)
{
    return dbCheckPoint->getEnum(paramId, dbErrorAssert, 0);
}

// Fast raster and the waveform database draw with the second element of the
// intensity and palette settings.
uint32_t elementInUse()
{
    if (enumOf(acqMgr_acqType) == ACQzvh)
        return 1;
    return enumOf(horzCmdr_acqMode) == DIGwfmDB ? 1 : 0;
}

uint32_t elementOf(CNotifyParamRecordType record, int32_t count)
{
    SYS_ASSERT(0 <= record.elem && record.elem < count);
    return static_cast<uint32_t>(record.elem);
}

void mapRefDimCounts(DsyGlobalModes& modes)
{
    for (uint32_t k = 0; k < 4; ++k)
        modes.refImpDimCnt[k] = dbCheckPoint->getLongAt(refMgr_impDimCnt, k, dbErrorAssert, 0);
}

}  // namespace

void formatFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).format = enumOf(dsyMgr_format);
}

void interpFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).interpolationFilter = enumOf(dsyMgr_interpolationFilter);
}

void persistenceFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).persistence = enumOf(dsyMgr_persistence);
}

void persistenceTimeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).persistenceTime = dbCheckPoint->getFloat(dsyMgr_persistenceTime, dbErrorAssert, 0);
}

// A one-shot command: the count moves on every reported change, whatever the value.
void persistenceResetFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    ++globalModes(list).persistenceResetCount;
}

void styleFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).uiStyle = enumOf(dsyMgr_UIstyle);
}

void gratFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).gratType = enumOf(dsyMgr_gratType);
}

void mathColorFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).mathColor = enumOf(dsyMgr_mathColor);
}

void refColorFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).refColor = enumOf(dsyMgr_refColor);
}

void gratSizeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).gratSize = enumOf(extAppMgr_grendavik);
}

void autoBrightFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    globalModes(list).autoBright = enumOf(dsyMgr_autoBright) == ON ? 1 : 0;
}

void traceStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t e = elementOf(record, DSY_NUM_TRACES);
    DsyTraceData& traces = openRecord<DsyTraceData>(list, DSY_TRACE_DATA_ITEM);
    // In roll mode the maths may be forbidden: shown off, their settings kept.
    const bool mathsForbidden = enumOf(acqMgr_rollAllowsMathMeasToRun) == DBMSfalse;
    if (mathsForbidden && FIRST_MATH_TRACE <= e && e <= LAST_MATH_TRACE)
        traces.traceState[e] = OFF;
    else
        traces.traceState[e] = dbCheckPoint->getEnumAt(wfmMgr_state, e, dbErrorAssert, 0);
    traces.changedTraces |= DsyIndToBPos[e];
    uint32_t* acqMode = static_cast<uint32_t*>(list.openDataForWrite(ACQ_MODE_ITEM)->getDataPtr());
    acqMode[ACQ_MODE_CHANGE_MASK_WORD] |= DSY_ACQ_MODE_TRACE_STATE_BIT;
}

void rollMathTraceStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyTraceData& traces = openRecord<DsyTraceData>(list, DSY_TRACE_DATA_ITEM);
    const bool mathsAllowed = enumOf(acqMgr_rollAllowsMathMeasToRun) == DBMStrue;
    for (uint32_t e = FIRST_MATH_TRACE; e <= LAST_MATH_TRACE; ++e)
        traces.traceState[e] = mathsAllowed ? dbCheckPoint->getEnumAt(wfmMgr_state, e, dbErrorAssert, 0) : OFF;
    traces.changedTraces |= MATH_TRACE_BITS;
}

void activeStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t e = record.elem;
    SYS_ASSERT((0 <= e && e < DSY_NUM_TRACES) || e == HISTOGRAM_ACTIVATION_ELEM);
    const int entry = e == HISTOGRAM_ACTIVATION_ELEM ? DSY_NUM_ACTIVATIONS - 1 : e;
    openRecord<DsyTraceData>(list, DSY_TRACE_DATA_ITEM).activationState[entry] =
        dbCheckPoint->getShortAt(wfmMgr_activationState, static_cast<uint32_t>(e), dbErrorAssert, 0);
}

void wfmIntenFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t e = elementOf(record, 2);
    DsyGlobalModes& modes = globalModes(list);
    if (e == elementInUse())
        modes.traceIntensityInUse = dbCheckPoint->getFloatAt(dsyMgr_traceIntensity, e, dbErrorAssert, 0);
    for (uint32_t k = 0; k < 2; ++k)
        modes.traceIntensity[k] = dbCheckPoint->getFloatAt(dsyMgr_traceIntensity, k, dbErrorAssert, 0);
}

void paletteFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t e = elementOf(record, 2);
    DsyGlobalModes& modes = globalModes(list);
    if (e == elementInUse())
        modes.paletteInUse = dbCheckPoint->getEnumAt(dsyMgr_palette, e, dbErrorAssert, 0);
    for (uint32_t k = 0; k < 2; ++k)
        modes.palette[k] = dbCheckPoint->getEnumAt(dsyMgr_palette, k, dbErrorAssert, 0);
    mapRefDimCounts(modes);
}

void refUpdateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyGlobalModes& modes = globalModes(list);
    modes.refUpdate = dbCheckPoint->getLong(dsyMgr_refUpdate, dbErrorAssert, 0);
    mapRefDimCounts(modes);
}

void hardCopyToggleFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const uint32_t v = enumOf(hardcopyMgr_toggle);
    DsyGlobalModes& modes = globalModes(list);
    if (v == HARDCOPYready && modes.hardcopyState == DONE) {
        // The hard-copy constraint keeps DONE in this case; getting here is a fault.
        SYS_logMsg("DSY Mapping: hardCopyToggleFunction, going ready in done state\n");
        MAPPER_ASSERT(0, "../src/dsyTraceMapper.cpp, line 767");
    }
    modes.hardcopyState = v;
}

void userPaletteFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    DsyUserPalette& palette = openRecord<DsyUserPalette>(list, DSY_USER_PALETTE_ITEM);
    int16_t* entries = nullptr;
    switch (record.paramId) {
    case dsyMgr_usrPaletteColorsH: entries = palette.hue; break;
    case dsyMgr_usrPaletteColorsL: entries = palette.lightness; break;
    case dsyMgr_usrPaletteColorsS: entries = palette.saturation; break;
    default:
        SYS_logMsg("Bad parameter id in userPaletteFunction\n");
        MAPPER_ASSERT(0, "../src/dsyTraceMapper.cpp, line 822");
        return;
    }
    const uint32_t k = elementOf(record, DSY_USER_PALETTE_COLORS);
    entries[k] = dbCheckPoint->getShortAt(record.paramId, k, dbErrorAssert, 0);
}

// Whichever element changed, all four are read again.
void maxValidInputFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyTraceVLimitData& limits = openRecord<DsyTraceVLimitData>(list, DSY_TRACE_VLIMIT_ITEM);
    for (uint32_t k = 0; k < DSY_NUM_CHANNELS; ++k)
        limits.maxValidInput[k] = dbCheckPoint->getFloatAt(signalPathMgr_maxValidInput, k, dbErrorAssert, 0);
}

void minValidInputFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyTraceVLimitData& limits = openRecord<DsyTraceVLimitData>(list, DSY_TRACE_VLIMIT_ITEM);
    for (uint32_t k = 0; k < DSY_NUM_CHANNELS; ++k)
        limits.minValidInput[k] = dbCheckPoint->getFloatAt(signalPathMgr_minValidInput, k, dbErrorAssert, 0);
}

void dsyTraceMapHookup(MapperRtlDataList& list)
{
    DsyGlobalModesRTLPtr = createItem<DsyGlobalModes>(list, DSY_GLOBAL_MODES_ITEM);
    DsyTraceDataRTLPtr = createItem<DsyTraceData>(list, DSY_TRACE_DATA_ITEM);

    subscribe(list, dsyMgr_format, -1, &formatFunction);
    subscribe(list, dsyMgr_interpolationFilter, -1, &interpFunction);
    subscribe(list, dsyMgr_persistenceTime, -1, &persistenceTimeFunction);
    subscribe(list, dsyMgr_persistenceReset, -1, &persistenceResetFunction);
    subscribe(list, dsyMgr_persistence, -1, &persistenceFunction);
    for (int32_t e = 0; e < DSY_NUM_TRACES; ++e)
        subscribe(list, wfmMgr_state, e, &traceStateFunction);
    subscribe(list, acqMgr_rollAllowsMathMeasToRun, -1, &rollMathTraceStateFunction);
    for (int32_t e = 0; e < DSY_NUM_TRACES; ++e)
        subscribe(list, wfmMgr_activationState, e, &activeStateFunction);
    subscribe(list, wfmMgr_activationState, HISTOGRAM_ACTIVATION_ELEM, &activeStateFunction);
    subscribe(list, dsyMgr_UIstyle, -1, &styleFunction);
    for (int32_t e = 0; e < 2; ++e)
        subscribe(list, dsyMgr_traceIntensity, e, &wfmIntenFunction);
    subscribe(list, dsyMgr_autoBright, -1, &autoBrightFunction);
    subscribe(list, dsyMgr_gratType, -1, &gratFunction);
    for (int32_t e = 0; e < 2; ++e)
        subscribe(list, dsyMgr_palette, e, &paletteFunction);
    subscribe(list, dsyMgr_mathColor, -1, &mathColorFunction);
    subscribe(list, dsyMgr_refColor, -1, &refColorFunction);
    subscribe(list, dsyMgr_refUpdate, -1, &refUpdateFunction);
    subscribe(list, hardcopyMgr_toggle, -1, &hardCopyToggleFunction);
    subscribe(list, extAppMgr_grendavik, -1, &gratSizeFunction);

    userPaletteRTLPtr = createItem<DsyUserPalette>(list, DSY_USER_PALETTE_ITEM);
    for (uint32_t p : {dsyMgr_usrPaletteColorsH, dsyMgr_usrPaletteColorsL, dsyMgr_usrPaletteColorsS})
        for (int32_t k = 0; k < DSY_USER_PALETTE_COLORS; ++k)
            subscribe(list, p, k, &userPaletteFunction);
}

void dsyTraceVLimitMapHookup(MapperRtlDataList& list)
{
    DsyTraceVLimitDataRtlPtr = createItem<DsyTraceVLimitData>(list, DSY_TRACE_VLIMIT_ITEM);
    for (int32_t k = 0; k < DSY_NUM_CHANNELS; ++k)
        subscribe(list, signalPathMgr_maxValidInput, k, &maxValidInputFunction);
    for (int32_t k = 0; k < DSY_NUM_CHANNELS; ++k)
        subscribe(list, signalPathMgr_minValidInput, k, &minValidInputFunction);
}
