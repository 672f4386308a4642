/*
 * Copies trace, display-mode, palette and input-limit parameters from the database into the
 * display records. The two hookups create the records and subscribe the handlers; a handler then
 * opens its record through the list and, with the persistence reset as the exception, reads the
 * current value through dbCheckPoint. The notification itself carries no value used here, only
 * which parameter or element changed. Some fields depend on more than one parameter: math trace
 * states also follow the roll setting, and the in-use intensity and palette follow the acquisition
 * type and mode.
 */
#include "mapper/dsy_trace_mapper.h"

#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_trace_record.h"
#include "display/records/dsy_trace_vlimit_record.h"
#include "display/records/dsy_user_palette_record.h"
#include "mapper/dsy_map_layers.h"
#include "mapper/mapper_assert.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

using namespace dsytrace;

// Entry n is 1 << n, so index 5 gives 0x0020. The table ends at index 15, which limits
// DSY_TRACE_WAVEFORMS to 16, since traceStateFunction indexes it with whatever waveform passes the
// range check.
const uint16_t DsyIndToBPos[16] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
                                   0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000};

DsyTraceRecord* DsyTraceDataRTLPtr = nullptr;
DsyGlobalModesRecord* DsyGlobalModesRTLPtr = nullptr;
DsyTraceVLimitRecord* DsyTraceVLimitDataRtlPtr = nullptr;

namespace {

DsyUserPaletteRecord* userPaletteRTLPtr = nullptr;

constexpr uint32_t FIRST_MATH_TRACE = 4;
constexpr uint32_t LAST_MATH_TRACE = 7;
// Bits 4 to 7, the DsyIndToBPos entries of FIRST_MATH_TRACE to LAST_MATH_TRACE (0x10 + 0x20 + 0x40
// + 0x80 = 0xF0). The three constants have to change together.
constexpr uint16_t MATH_TRACE_BITS = 0x00F0;

DsyGlobalModesRecord& globalModes(MapperRtlDataList& list)
{
    return *dsyMapOpen<DsyGlobalModesRecord>(list, DSY_GLOBAL_MODES_ITEM);
}

DsyTraceRecord& traces(MapperRtlDataList& list)
{
    return *dsyMapOpen<DsyTraceRecord>(list, DSY_TRACE_ITEM);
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
    // The check comes before the cast because a negative element would turn into a very large
    // index, and callers use the result to index record arrays.
    SYS_ASSERT(0 <= record.elem && record.elem < count);
    return static_cast<uint32_t>(record.elem);
}

// refMgr_impDimCnt has no subscription in this layer's hookup; the counts are refreshed here on a
// palette or reference-update notification, four elements at once.
void mapRefDimCounts(DsyGlobalModesRecord& modes)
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
    // Reduces the enumerator to a flag: ON gives 1, and any other value, not just OFF, gives 0.
    globalModes(list).autoBright = enumOf(dsyMgr_autoBright) == ON ? 1 : 0;
}

void traceStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t e = elementOf(record, DSY_TRACE_WAVEFORMS);
    DsyTraceRecord& trace = traces(list);
    // In roll mode the maths may be forbidden: shown off, their settings kept.
    const bool mathsForbidden = enumOf(acqMgr_rollAllowsMathMeasToRun) == DBMSfalse;
    // Only indexes 4 to 7 are held off. With maths forbidden, a change of waveform 5 stores OFF
    // without reading wfmMgr_state, while waveform 2 still gets its database state.
    if (mathsForbidden && FIRST_MATH_TRACE <= e && e <= LAST_MATH_TRACE)
        trace.traceState[e] = OFF;
    else
        trace.traceState[e] = dbCheckPoint->getEnumAt(wfmMgr_state, e, dbErrorAssert, 0);
    // Bits are OR-ed in so that changes of several traces add up: from an empty mask, waveform 2
    // and then waveform 5 leave 0x0024.
    trace.changedTraces |= DsyIndToBPos[e];
    // A trace-state change is also flagged in the acquisition-mode record, which neither hookup
    // here creates.
    dsyMapOpen<DsyAcqModeRecord>(list, DSY_ACQ_MODE_ITEM)->changeMask |= DSY_ACQ_CHG_TRACE_STATE;
}

// Re-evaluates the four math traces when the roll setting itself changes: DBMStrue brings back the
// states held in the database, any other value stores OFF. The database states are not written,
// which is what makes the return possible.
void rollMathTraceStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyTraceRecord& trace = traces(list);
    const bool mathsAllowed = enumOf(acqMgr_rollAllowsMathMeasToRun) == DBMStrue;
    for (uint32_t e = FIRST_MATH_TRACE; e <= LAST_MATH_TRACE; ++e)
        trace.traceState[e] = mathsAllowed ? dbCheckPoint->getEnumAt(wfmMgr_state, e, dbErrorAssert, 0) : OFF;
    trace.changedTraces |= MATH_TRACE_BITS;
}

void activeStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t e = record.elem;
    SYS_ASSERT((0 <= e && e < DSY_TRACE_WAVEFORMS) || e == HISTOGRAM_ACTIVATION_ELEM);
    // Element 20 is translated for the record only: the histogram goes into the last activation
    // entry, while the database is still read with element 20. An element that is neither a
    // waveform nor 20 fails the assertion above.
    const int entry = e == HISTOGRAM_ACTIVATION_ELEM ? DSY_TRACE_ACTIVATION_ENTRIES - 1 : e;
    traces(list).activation[entry] =
        dbCheckPoint->getShortAt(wfmMgr_activationState, static_cast<uint32_t>(e), dbErrorAssert, 0);
}

void wfmIntenFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t e = elementOf(record, 2);
    DsyGlobalModesRecord& modes = globalModes(list);
    // The in-use value follows only the element being drawn with. In waveform-database mode
    // elementInUse gives 1, so a change of element 0 updates intensity[0] but leaves
    // intensityInUse alone.
    if (e == elementInUse())
        modes.intensityInUse = dbCheckPoint->getFloatAt(dsyMgr_traceIntensity, e, dbErrorAssert, 0);
    for (uint32_t k = 0; k < 2; ++k)
        modes.intensity[k] = dbCheckPoint->getFloatAt(dsyMgr_traceIntensity, k, dbErrorAssert, 0);
}

void paletteFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t e = elementOf(record, 2);
    DsyGlobalModesRecord& modes = globalModes(list);
    if (e == elementInUse())
        modes.paletteInUse = dbCheckPoint->getEnumAt(dsyMgr_palette, e, dbErrorAssert, 0);
    for (uint32_t k = 0; k < 2; ++k)
        modes.palette[k] = dbCheckPoint->getEnumAt(dsyMgr_palette, k, dbErrorAssert, 0);
    mapRefDimCounts(modes);
}

void refUpdateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyGlobalModesRecord& modes = globalModes(list);
    modes.refUpdate = dbCheckPoint->getLong(dsyMgr_refUpdate, dbErrorAssert, 0);
    mapRefDimCounts(modes);
}

void hardCopyToggleFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const uint32_t v = enumOf(hardcopyMgr_toggle);
    DsyGlobalModesRecord& modes = globalModes(list);
    // hardcopyToggle still holds the previous value here, so the transition is judged from the
    // record; the store at the end has to stay after this test.
    if (v == HARDCOPYready && modes.hardcopyToggle == DONE) {
        // The hard-copy constraint keeps DONE in this case; getting here is a fault.
        SYS_logMsg("DSY Mapping: hardCopyToggleFunction, going ready in done state\n");
        MAPPER_ASSERT(0, "../src/dsyTraceMapper.cpp, line 767");
    }
    modes.hardcopyToggle = v;
}

void userPaletteFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    DsyUserPaletteRecord& palette = *dsyMapOpen<DsyUserPaletteRecord>(list, DSY_USER_PALETTE_ITEM);
    int16_t* entries = nullptr;
    switch (record.paramId) {
    case dsyMgr_usrPaletteColorsH: entries = palette.hue; break;
    case dsyMgr_usrPaletteColorsL: entries = palette.lightness; break;
    case dsyMgr_usrPaletteColorsS: entries = palette.saturation; break;
    default:
        SYS_logMsg("Bad parameter id in userPaletteFunction\n");
        MAPPER_ASSERT(0, "../src/dsyTraceMapper.cpp, line 822");
        // Returning here keeps the null entries pointer from being written through should
        // MAPPER_ASSERT come back.
        return;
    }
    const uint32_t k = elementOf(record, DSY_USER_PALETTE_COLORS);
    entries[k] = dbCheckPoint->getShortAt(record.paramId, k, dbErrorAssert, 0);
}

// Whichever element changed, all four are read again.
void maxValidInputFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyTraceVLimitRecord& limits = *dsyMapOpen<DsyTraceVLimitRecord>(list, DSY_TRACE_VLIMIT_ITEM);
    for (uint32_t k = 0; k < DSY_VLIMIT_CHANNELS; ++k)
        limits.maxValidInput[k] = dbCheckPoint->getFloatAt(signalPathMgr_maxValidInput, k, dbErrorAssert, 0);
}

void minValidInputFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyTraceVLimitRecord& limits = *dsyMapOpen<DsyTraceVLimitRecord>(list, DSY_TRACE_VLIMIT_ITEM);
    for (uint32_t k = 0; k < DSY_VLIMIT_CHANNELS; ++k)
        limits.minValidInput[k] = dbCheckPoint->getFloatAt(signalPathMgr_minValidInput, k, dbErrorAssert, 0);
}

void dsyTraceMapHookup(MapperRtlDataList& list)
{
    // Each record is created before the subscriptions whose handlers fill it; the palette record
    // follows the same rule further down.
    DsyGlobalModesRTLPtr = dsyMapCreateRecord<DsyGlobalModesRecord>(list, DSY_GLOBAL_MODES_ITEM);
    DsyTraceDataRTLPtr = dsyMapCreateRecord<DsyTraceRecord>(list, DSY_TRACE_ITEM);

    dsyMapSubscribe(list, dsyMgr_format, -1, &formatFunction);
    dsyMapSubscribe(list, dsyMgr_interpolationFilter, -1, &interpFunction);
    dsyMapSubscribe(list, dsyMgr_persistenceTime, -1, &persistenceTimeFunction);
    dsyMapSubscribe(list, dsyMgr_persistenceReset, -1, &persistenceResetFunction);
    dsyMapSubscribe(list, dsyMgr_persistence, -1, &persistenceFunction);
    // One subscription per element, as traceStateFunction needs to know which waveform changed.
    // Parameters subscribed with -1 have handlers that do not look at the element.
    for (int32_t e = 0; e < DSY_TRACE_WAVEFORMS; ++e)
        dsyMapSubscribe(list, wfmMgr_state, e, &traceStateFunction);
    dsyMapSubscribe(list, acqMgr_rollAllowsMathMeasToRun, -1, &rollMathTraceStateFunction);
    for (int32_t e = 0; e < DSY_TRACE_WAVEFORMS; ++e)
        dsyMapSubscribe(list, wfmMgr_activationState, e, &activeStateFunction);
    // The histogram element lies outside the waveform loop and needs a subscription of its own;
    // without it activeStateFunction would not be told of its changes.
    dsyMapSubscribe(list, wfmMgr_activationState, HISTOGRAM_ACTIVATION_ELEM, &activeStateFunction);
    dsyMapSubscribe(list, dsyMgr_UIstyle, -1, &styleFunction);
    for (int32_t e = 0; e < 2; ++e)
        dsyMapSubscribe(list, dsyMgr_traceIntensity, e, &wfmIntenFunction);
    dsyMapSubscribe(list, dsyMgr_autoBright, -1, &autoBrightFunction);
    dsyMapSubscribe(list, dsyMgr_gratType, -1, &gratFunction);
    for (int32_t e = 0; e < 2; ++e)
        dsyMapSubscribe(list, dsyMgr_palette, e, &paletteFunction);
    dsyMapSubscribe(list, dsyMgr_mathColor, -1, &mathColorFunction);
    dsyMapSubscribe(list, dsyMgr_refColor, -1, &refColorFunction);
    dsyMapSubscribe(list, dsyMgr_refUpdate, -1, &refUpdateFunction);
    dsyMapSubscribe(list, hardcopyMgr_toggle, -1, &hardCopyToggleFunction);
    dsyMapSubscribe(list, extAppMgr_grendavik, -1, &gratSizeFunction);

    userPaletteRTLPtr = dsyMapCreateRecord<DsyUserPaletteRecord>(list, DSY_USER_PALETTE_ITEM);
    // The three parameters share one handler, so an id added to this list also needs a case in
    // userPaletteFunction.
    for (uint32_t p : {dsyMgr_usrPaletteColorsH, dsyMgr_usrPaletteColorsL, dsyMgr_usrPaletteColorsS})
        for (int32_t k = 0; k < DSY_USER_PALETTE_COLORS; ++k)
            dsyMapSubscribe(list, p, k, &userPaletteFunction);
}

void dsyTraceVLimitMapHookup(MapperRtlDataList& list)
{
    DsyTraceVLimitDataRtlPtr = dsyMapCreateRecord<DsyTraceVLimitRecord>(list, DSY_TRACE_VLIMIT_ITEM);
    for (int32_t k = 0; k < DSY_VLIMIT_CHANNELS; ++k)
        dsyMapSubscribe(list, signalPathMgr_maxValidInput, k, &maxValidInputFunction);
    for (int32_t k = 0; k < DSY_VLIMIT_CHANNELS; ++k)
        dsyMapSubscribe(list, signalPathMgr_minValidInput, k, &minValidInputFunction);
}
