// The environment records of the math area: per-measurement, global, histogram,
// per-math and user-constant mapping functions. Each writes only its own fields;
// percentages are stored as fractions.
#include <cstring>
#include <iterator>

#include "mapper/mapper_assert.h"
#include "mapper/mathmeas_map_ids.h"
#include "mapper/mathmeas_mapper.h"
#include "paramdb/isdb_facade.h"

using namespace mathmap;

namespace {

constexpr int32_t kMeasSlots = MATHMEAS_MEAS_SLOTS;
// Multiplies a percentage into a fraction: 50 becomes 0.5.
constexpr double kPercent = 0.01;

// The translation tables; an enumerator outside one is a programming error that
// stops "tmgr" at the function's own place.
constexpr MathMeasEnumCode kGating[] = {
    {MEASgatingOff, static_cast<int32_t>(OFF)}, {MEASgatingCursor, static_cast<int32_t>(ON)},
    {MEASgatingZoom, static_cast<int32_t>(ON)}, {ZOOM1, static_cast<int32_t>(ON)},
    {ZOOM2, static_cast<int32_t>(ON)},          {ZOOM3, static_cast<int32_t>(ON)},
    {ZOOM4, static_cast<int32_t>(ON)},
};
// The code is the skip value that mathParamsMappingFunction stores: 0 for time, 1 for both
// spectral types.
constexpr MathMeasEnumCode kBaseType[] = {{BASEtime, 0}, {BASEspectralMag, 1}, {BASEspectralPhase, 1}};
// The codes are the characters themselves, so a record's polarity reads as '+', '-' or '?'.
constexpr MathMeasEnumCode kEdge[] = {{MEASrise, '+'}, {MEASfall, '-'}, {MEASeither, '?'}};
// The code is a signed step, which is why translated codes are int32_t and not unsigned.
constexpr MathMeasEnumCode kDirection[] = {{MEASforwards, 1}, {MEASbackwards, -1}};
constexpr MathMeasEnumCode kSignalType[] = {{ZIZirEye, 1}, {ZIZirPulse, 0}};
constexpr MathMeasEnumCode kNoiseLocation[] = {{MEASnoiseHigh, 0}, {MEASnoiseLow, 1}};
constexpr MathMeasEnumCode kHighLowMethod[] = {
    {MEASTrackingAuto, 0}, {MEAShistogram, 1}, {MEASTrackingMean, 2}, {MEASminMax, 3}};
// The two delta methods travel as their enumerator identifiers.
constexpr MathMeasEnumCode kRefLevelMethod[] = {
    {MEASrefPercent, 0},
    {MEASrefAbsolute, 1},
    {MEASrefHighDelta, static_cast<int32_t>(MEASrefHighDelta)},
    {MEASrefLowDelta, static_cast<int32_t>(MEASrefLowDelta)},
};

// Searches the table from the top and stops at the first match. With kEdge, MEASfall sets code to
// '-' and returns true. When nothing matches, code is left as it was and the result is false, so
// callers must test the result and not the code.
template <size_t N>
bool translate(const MathMeasEnumCode (&table)[N], uint32_t enumerator, int32_t* code)
{
    for (const MathMeasEnumCode& row : table)
        if (row.enumerator == enumerator) {
            *code = row.code;
            return true;
        }
    return false;
}

// Opens the slot's item for writing and returns its data as a record. Items are consecutive, so
// slot 3 is MATHMEAS_MEAS_SPECIFIC_ITEM + 3. There is no range check: the caller keeps slot within
// 0 to kMeasSlots - 1.
MathMeas_RTL_MeasSpecificEnvironment& measRecord(MapperRtlDataList& list, int32_t slot)
{
    return *static_cast<MathMeas_RTL_MeasSpecificEnvironment*>(
        list.openDataForWrite(MATHMEAS_MEAS_SPECIFIC_ITEM + slot)->getDataPtr());
}

// Works like measRecord for the per-math items; math counts from 0.
MathMeas_RTL_MathSpecificEnvironment& mathRecord(MapperRtlDataList& list, int32_t math)
{
    return *static_cast<MathMeas_RTL_MathSpecificEnvironment*>(
        list.openDataForWrite(MATHMEAS_MATH_SPECIFIC_ITEM + math)->getDataPtr());
}

// The cast is unchecked, so Record must be the type that the item really holds. Each caller names
// the pair together.
template <class Record>
Record& openRecord(MapperRtlDataList& list, int32_t item)
{
    return *static_cast<Record*>(list.openDataForWrite(item)->getDataPtr());
}

// Database reads take an unsigned element, while the record's own signed one is used to pick the
// slot.
uint32_t elem(CNotifyParamRecordType record) { return static_cast<uint32_t>(record.elem); }

// These two read through dbCheckPoint with dbErrorAssert, so the mapping functions have no error
// result to test.
double doubleAt(uint32_t paramId, uint32_t element) { return dbCheckPoint->getDoubleAt(paramId, element, dbErrorAssert, 0); }
uint32_t enumAt(uint32_t paramId, uint32_t element) { return dbCheckPoint->getEnumAt(paramId, element, dbErrorAssert, 0); }

// Element 0 of a setting shared by every slot, written into all nine records.
template <class Store>
void spread(MapperRtlDataList& list, Store store)
{
    // Every slot is opened for writing, even when its value does not change. The caller reads the
    // database once beforehand, so all slots receive the same value.
    for (int32_t k = 0; k < kMeasSlots; ++k)
        store(measRecord(list, k));
}

}  // namespace

// Pairs each translated parameter with the table its mapping function uses. The functions refer to
// the tables directly and not through this list, so a parameter that gets a table, or changes to
// another, must be updated in both places.
const MathMeasTranslation mathMeasTranslations[] = {
    {measMgr_gating, kGating, static_cast<int32_t>(std::size(kGating))},
    {mathMgr_baseType, kBaseType, static_cast<int32_t>(std::size(kBaseType))},
    {measMgr_delayEdge1, kEdge, static_cast<int32_t>(std::size(kEdge))},
    {measMgr_delayEdge2, kEdge, static_cast<int32_t>(std::size(kEdge))},
    {measMgr_delayDirection, kDirection, static_cast<int32_t>(std::size(kDirection))},
    {zizIR_signalType, kSignalType, static_cast<int32_t>(std::size(kSignalType))},
    {zizIR_signalTypeSource2, kSignalType, static_cast<int32_t>(std::size(kSignalType))},
    {measMgr_noiseLocation, kNoiseLocation, static_cast<int32_t>(std::size(kNoiseLocation))},
    {measMgr_highLowMethod, kHighLowMethod, static_cast<int32_t>(std::size(kHighLowMethod))},
    {measMgr_refLevelMethod, kRefLevelMethod, static_cast<int32_t>(std::size(kRefLevelMethod))},
};
const int32_t mathMeasTranslationCount = static_cast<int32_t>(std::size(mathMeasTranslations));

// Builds the record a measurement slot starts from, before any mapping function has written to it.
// Values are in the stored form, not the database form: references and gates are fractions and
// polarity is a character code.
MathMeas_RTL_MeasSpecificEnvironment mathMeasInitialMeasEnvironment()
{
    MathMeas_RTL_MeasSpecificEnvironment e;
    std::memset(&e, 0, sizeof e);   // the fields without an initial value start at zero
    e.gating = OFF;
    e.eyeWindow = 0.2f;
    e.eyeOffset = 0.5f;
    e.highRefRelative = 0.9f;
    e.lowRefRelative = 0.1f;
    // Both sources start out identical; mapping functions such as those for delay and mid
    // reference make them differ later.
    for (MathMeas_RTL_ParamsPerSource* s : {&e.source1, &e.source2}) {
        s->tracking = MEAStrackBoth;
        s->midRefRelative = 0.5f;
        s->direction = 1;
        s->polarity = '+';
        // The start gate stays at zero from the memset, so the initial gate covers 0.0 to 1.0, the
        // whole range.
        s->endGate = 1.0;
    }
    return e;
}

// ---- Per-measurement functions: item 1000 + k ----

void mathMeasEnvir_highRefAbsolute_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // Absolute levels are stored unscaled; only the narrowing to float changes the value.
    measRecord(list, record.elem).highRefAbsolute = static_cast<float>(doubleAt(measMgr_highRefAbsolute, elem(record)));
}

// Writes the relative field and leaves highRefAbsolute alone, so both forms are held side by side
// and refLevelMethod tells which kind is selected. A setting of 90 is stored as about 0.9, the
// same as the initial value.
void mathMeasEnvir_highRefPercent_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    measRecord(list, record.elem).highRefRelative =
        static_cast<float>(doubleAt(measMgr_highRefPercent, elem(record)) * kPercent);
}

void mathMeasEnvir_lowRefAbsolute_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    measRecord(list, record.elem).lowRefAbsolute = static_cast<float>(doubleAt(measMgr_lowRefAbsolute, elem(record)));
}

void mathMeasEnvir_lowRefPercent_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // The product is formed in double and narrowed once at the end; a setting of 10 gives about
    // 0.1.
    measRecord(list, record.elem).lowRefRelative =
        static_cast<float>(doubleAt(measMgr_lowRefPercent, elem(record)) * kPercent);
}

// The mid reference is kept per source, unlike the high and low references, which the record holds
// once. This parameter goes to source 1 only.
void mathMeasEnvir_midRefAbsolute_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    measRecord(list, record.elem).source1.midRefAbsolute =
        static_cast<float>(doubleAt(measMgr_midRefAbsolute, elem(record)));
}

void mathMeasEnvir_midRefPercent_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // A setting of 50 is stored as 0.5, in source 1 only.
    measRecord(list, record.elem).source1.midRefRelative =
        static_cast<float>(doubleAt(measMgr_midRefPercent, elem(record)) * kPercent);
}

// The source 2 counterpart of the mid reference: a parameter of its own, written to source2
// without touching source1.
void mathMeasEnvir_mid2RefAbsolute_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    measRecord(list, record.elem).source2.midRefAbsolute =
        static_cast<float>(doubleAt(measMgr_mid2RefAbsolute, elem(record)));
}

void mathMeasEnvir_mid2RefPercent_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // Scaled like source 1, so the two fractions can be compared directly.
    measRecord(list, record.elem).source2.midRefRelative =
        static_cast<float>(doubleAt(measMgr_mid2RefPercent, elem(record)) * kPercent);
}

// The gate is one setting for all slots, so the record argument is unused and element 0 is read.
// Both sources of every slot get the same fraction.
void mathMeasEnvir_startGate_Mapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const double gate = doubleAt(measMgr_startGate, 0) * kPercent;
    spread(list, [gate](MathMeas_RTL_MeasSpecificEnvironment& e) { e.source1.startGate = e.source2.startGate = gate; });
}

void mathMeasEnvir_endGate_Mapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Kept as double, unlike the reference levels; a setting of 100 gives 1.0, the end of the
    // range.
    const double gate = doubleAt(measMgr_endGate, 0) * kPercent;
    spread(list, [gate](MathMeas_RTL_MeasSpecificEnvironment& e) { e.source1.endGate = e.source2.endGate = gate; });
}

void mathMeasEnvir_delayEdge1_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t code = 0;
    // The check comes before the record is opened, so an unknown enumerator never reaches it as
    // the default code 0.
    MAPPER_ASSERT_AS(translate(kEdge, enumAt(measMgr_delayEdge1, elem(record)), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 3496");
    measRecord(list, record.elem).source1.polarity = static_cast<uint32_t>(code);
}

// Same table as the first edge, but the result goes to source2, so the two edges of a delay can
// differ, for example '+' on source 1 and '-' on source 2.
void mathMeasEnvir_delayEdge2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t code = 0;
    MAPPER_ASSERT_AS(translate(kEdge, enumAt(measMgr_delayEdge2, elem(record)), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 3549");
    measRecord(list, record.elem).source2.polarity = static_cast<uint32_t>(code);
}

// Only source 2 follows the setting. MEASbackwards leaves source 1 at 1 and sets source 2 to -1;
// MEASforwards sets both to 1.
void mathMeasEnvir_delayDirection_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t code = 0;
    MAPPER_ASSERT_AS(translate(kDirection, enumAt(measMgr_delayDirection, elem(record)), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 3597");
    MathMeas_RTL_MeasSpecificEnvironment& e = measRecord(list, record.elem);
    // Written again although the initial record already has 1, so the pair is complete whatever
    // the record held before.
    e.source1.direction = 1;
    e.source2.direction = code;
}

void mathMeasEnvir_signalType_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t code = 0;
    MAPPER_ASSERT_AS(translate(kSignalType, enumAt(zizIR_signalType, elem(record)), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 3706");
    // The signal type is per source; source 2 has its own parameter and function, so nothing is
    // copied across here.
    measRecord(list, record.elem).source1.signalType = static_cast<uint32_t>(code);
}

void mathMeasEnvir_signalTypeSource2_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t code = 0;
    MAPPER_ASSERT_AS(translate(kSignalType, enumAt(zizIR_signalTypeSource2, elem(record)), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 3772");
    // Uses the same codes as source 1: 1 for ZIZirEye and 0 for ZIZirPulse.
    measRecord(list, record.elem).source2.signalType = static_cast<uint32_t>(code);
}

// Reduces the kind of gating to on or off: cursor gating and each of the zoom choices all become
// ON. The record therefore does not tell which kind was chosen. The setting is shared, so it goes
// to every slot.
void mathMeasEnvir_gating_Mapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    int32_t code = 0;
    MAPPER_ASSERT_AS(translate(kGating, enumAt(measMgr_gating, 0), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 3838");
    spread(list, [code](MathMeas_RTL_MeasSpecificEnvironment& e) { e.gating = static_cast<uint32_t>(code); });
}

void mathMeasEnvir_noiseLocation_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t code = 0;
    MAPPER_ASSERT_AS(translate(kNoiseLocation, enumAt(measMgr_noiseLocation, elem(record)), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 4160");
    // The code is stored signed and once per slot, not per source: 0 for high, 1 for low.
    measRecord(list, record.elem).noiseLocation = code;
}

void mathMeasEnvir_highLowMethod_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t code = 0;
    MAPPER_ASSERT_AS(translate(kHighLowMethod, enumAt(measMgr_highLowMethod, elem(record)), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 4237");
    MathMeas_RTL_MeasSpecificEnvironment& e = measRecord(list, record.elem);
    // One parameter sets both sources. A method written for source 1 alone would leave source 2 on
    // the old one, because the source 2 function is empty.
    e.source1.highLowMethod = e.source2.highLowMethod = static_cast<uint32_t>(code);
}

// The stored number mixes two kinds of value: 0 and 1 for percent and absolute, and the
// enumerators themselves for the two delta methods. Whoever reads the field must compare against
// those enumerators and not expect codes 2 and 3.
void mathMeasEnvir_refLevelMethod_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    int32_t code = 0;
    MAPPER_ASSERT_AS(translate(kRefLevelMethod, enumAt(measMgr_refLevelMethod, elem(record)), &code), "0",
                     "../src/mathmeas_Mapper.cpp, line 4318");
    MathMeas_RTL_MeasSpecificEnvironment& e = measRecord(list, record.elem);
    e.source1.refLevelMethod = e.source2.refLevelMethod = static_cast<uint32_t>(code);
}

// No table is used: the enumerator is stored as it is, in the same form as the initial
// MEAStrackBoth.
void mathMeasEnvir_measTracking_Mapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const uint32_t tracking = enumAt(measMgr_measTracking, 0);
    spread(list, [tracking](MathMeas_RTL_MeasSpecificEnvironment& e) {
        e.source1.tracking = e.source2.tracking = tracking;
    });
}

// Shared by all slots and both sources, and stored as an absolute level without percentage
// scaling.
void mathMeasEnvir_measUserHigh_Mapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const float level = static_cast<float>(doubleAt(measMgr_measUserHigh, 0));
    spread(list, [level](MathMeas_RTL_MeasSpecificEnvironment& e) { e.source1.userHigh = e.source2.userHigh = level; });
}

void mathMeasEnvir_measUserLow_Mapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Read once from element 0, so a run cannot leave different low levels in different slots.
    const float level = static_cast<float>(doubleAt(measMgr_measUserLow, 0));
    spread(list, [level](MathMeas_RTL_MeasSpecificEnvironment& e) { e.source1.userLow = e.source2.userLow = level; });
}

// The source-2 settings reach the record through their source-1 functions,
// which write both sources.
void mathMeasEnvir_startGateSource2_Mapper(MapperRtlDataList&, CNotifyParamRecordType) {}
// These stay empty but callable, so a change of a source 2 parameter can be bound to a function
// without altering the record.
void mathMeasEnvir_endGateSource2_Mapper(MapperRtlDataList&, CNotifyParamRecordType) {}
void mathMeasEnvir_highLowMethodSource2_Mapper(MapperRtlDataList&, CNotifyParamRecordType) {}
void mathMeasEnvir_refLevelMethodSource2_Mapper(MapperRtlDataList&, CNotifyParamRecordType) {}
void mathMeasEnvir_measTrackingSource2_Mapper(MapperRtlDataList&, CNotifyParamRecordType) {}
void mathMeasEnvir_measUserHighSource2_Mapper(MapperRtlDataList&, CNotifyParamRecordType) {}
void mathMeasEnvir_measUserLowSource2_Mapper(MapperRtlDataList&, CNotifyParamRecordType) {}

// Slot 0 (immediate and snapshot measurements) runs at once, never on an interval.
void mathMeasEnvir_timeBetweenMeas_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // For slot 0 the database is not read at all. For another slot, say 3, the value of element 3
    // is stored unchanged.
    measRecord(list, record.elem).executionInterval =
        record.elem == 0 ? 0.0 : doubleAt(measMgr_timeBetweenMeas, elem(record));
}

// The parameter's value is not read; the notice itself is the request. The stamp is the list's
// transaction identifier, so requests handled under different identifiers leave different tags,
// which a plain flag could not show.
void mathMeasEnvir_clearStatistic_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    measRecord(list, record.elem).clearTag = list.getTransactionId();
}

// ---- Global functions: items 800, 802, 803 ----

void mathMeasEnvir_statisticMode_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // The global settings have no element, so the plain getEnum and getLong are used and the
    // record argument is ignored.
    openRecord<MathMeas_RTL_MeasEnvironment>(list, MATHMEAS_MEAS_ENVIRONMENT_ITEM).statisticMode =
        dbCheckPoint->getEnum(measMgr_statisticMode, dbErrorAssert, 0);
}

void mathMeasEnvir_statisticWeighting_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Shares its item with the statistic mode and writes only the weighting, so the two functions
    // can run in either order.
    openRecord<MathMeas_RTL_MeasEnvironment>(list, MATHMEAS_MEAS_ENVIRONMENT_ITEM).statisticWeighting =
        dbCheckPoint->getLong(measMgr_statisticWeighting, dbErrorAssert, 0);
}

void mathMeasEnvir_trevanishSelFrames_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Reads both frame selections whichever one changed, so the pair in the record is refreshed
    // together.
    auto& e = openRecord<MathMeas_RTL_MeasEnvironment>(list, MATHMEAS_MEAS_ENVIRONMENT_ITEM);
    e.selFrameLive = dbCheckPoint->getLong(trevanish_selFrameLiveR, dbErrorAssert, 0);
    e.selFrameRef = dbCheckPoint->getLong(trevanish_selFrameRefR, dbErrorAssert, 0);
}

// The field takes its value from measMgr_measIdxToAnnotate; the index is stored as read, without
// translation or a range check.
void mathMeasEnvir_lmeasIdxToIndicate_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType)
{
    openRecord<MathMeas_RTL_MeasEnvironment>(list, MATHMEAS_MEAS_ENVIRONMENT_ITEM).measIdxToIndicate =
        dbCheckPoint->getLong(measMgr_measIdxToAnnotate, dbErrorAssert, 0);
}

// Serves several parameters. The permission to run is refreshed on every call, and what else
// happens depends on the parameter in the record: a count reset or a run change may also stamp
// clearTag, and any other parameter stops after the refresh.
void mathMeasEnvir_allMathMeas_GlobalMapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    auto& e = openRecord<MathMeas_RTL_Environment>(list, MATHMEAS_ENVIRONMENT_ITEM);
    e.mathMayRun = dbCheckPoint->getEnum(acqMgr_rollAllowsMathMeasToRun, dbErrorAssert, 0) == DBMStrue ? 1 : 0;
    if (record.paramId == mask_proxyCountReset) {
        // Only START clears; a notice with another value of this parameter leaves the tag alone.
        if (dbCheckPoint->getEnum(mask_proxyCountReset, dbErrorAssert, 0) == START)
            e.clearTag = list.getTransactionId();
    } else if (record.paramId == acqMgr_runAgg) {
        // A single sequence that starts clears what the maths and measurements accumulated.
        if (dbCheckPoint->getEnum(acqMgr_stopAfter, dbErrorAssert, 0) == ACQsingleSeq &&
            dbCheckPoint->getEnum(acqMgr_runStop, dbErrorAssert, 0) == ACQrun &&
            dbCheckPoint->getEnum(acqMgr_lockAcquisitions, dbErrorAssert, 0) == DBMSfalse)
            e.clearTag = list.getTransactionId();
    }
}

// Handles both the count reset and the box edges. A reset stamps the tag and returns, leaving the
// box as it was.
void mathMeasEnvir_histogramEnvir_Mapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    auto& e = openRecord<MathMeas_RTL_HistogramEnvironment>(list, MATHMEAS_HISTO_ENVIRONMENT_ITEM);
    if (record.paramId == histogram_countReset) {
        e.clearTag = list.getTransactionId();
        return;
    }
    // All four edges are read again whichever one changed, so the box is always written whole. Y1
    // is the top and Y2 the bottom, X1 the left and X2 the right; an edge at 25 percent becomes
    // 0.25.
    e.boxTop = dbCheckPoint->getDouble(histogram_boxY1Pcnt, dbErrorAssert, 0) * kPercent;
    e.boxBottom = dbCheckPoint->getDouble(histogram_boxY2Pcnt, dbErrorAssert, 0) * kPercent;
    e.boxLeft = dbCheckPoint->getDouble(histogram_boxX1Pcnt, dbErrorAssert, 0) * kPercent;
    e.boxRight = dbCheckPoint->getDouble(histogram_boxX2Pcnt, dbErrorAssert, 0) * kPercent;
}

// ---- Per-math and per-constant functions: items 900 + m, 801 ----

void mathParamsMappingFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t m = elem(record);
    const uint32_t p = record.paramId;
    // Opened before the parameter is examined, so the item is open for writing in every branch.
    MathMeas_RTL_MathSpecificEnvironment& e = mathRecord(list, record.elem);
    MathMeas_RTL_SpectralParams& s = e.spectral;
    if (p == mathWfmMgr_numAvgs)
        e.numAvgs = dbCheckPoint->getLongAt(p, m, dbErrorAssert, 0);
    else if (p == mathMgr_filterRisetime)
        e.filterRisetime = doubleAt(p, m);
    else if (p == mathMgr_filterMode)
        e.filterMode = enumAt(p, m);
    else if (p == mathMgr_calculateVertScaleOffset)
        e.calculateVertScaleOffset = enumAt(p, m) == DBMStrue ? 1 : 0;
    else if (p == mathMgr_vertScale)
        e.vertScale = doubleAt(p, m);
    else if (p == mathMgr_vertPosition)
        e.vertPosition = doubleAt(p, m);
    else if (p == spectral_centerFreq)
        s.centerFreq = doubleAt(p, m);
    else if (p == spectral_refLevelOffset)
        s.refLevelOffset = doubleAt(p, m);
    else if (p == spectral_freqSpan)
        s.freqSpan = doubleAt(p, m);
    else if (p == spectral_gatePosition)
        s.gatePosition = doubleAt(p, m);
    else if (p == spectral_gateWidth)
        s.gateWidth = doubleAt(p, m);
    else if (p == spectral_magType)
        s.magType = enumAt(p, m);
    else if (p == spectral_phaseSuppress)
        s.phaseSuppress = doubleAt(p, m);
    else if (p == spectral_phaseType)
        s.phaseType = enumAt(p, m);
    else if (p == spectral_phaseUnwrap)
        s.phaseUnwrap = enumAt(p, m);
    else if (p == spectral_refLevel)
        s.refLevel = doubleAt(p, m);
    else if (p == spectral_resBW)
        s.resBW = doubleAt(p, m);
    else if (p == spectral_windowType)
        s.windowType = enumAt(p, m);
    else if (p == spectral_fftLength)
        s.fftLength = dbCheckPoint->getLongAt(p, m, dbErrorAssert, 0);
    else if (p == spectral_interpolationRatio)
        s.interpolationRatio = doubleAt(p, m);
    else if (p == mathMgr_baseType) {
        // The base type is translated because the record holds only a skip value. Magnitude and
        // phase both give 1, so they cannot be told apart by this field.
        int32_t skip = 0;
        MAPPER_ASSERT_AS(translate(kBaseType, enumAt(p, m), &skip), "0", "../src/mathmeas_Mapper.cpp, line 2344");
        s.spectralSkip = static_cast<int16_t>(skip);
    } else {
        // Reached when a transformer binds this function to a parameter with no branch above; a
        // new per-math parameter needs its own branch first.
        MAPPER_ASSERT_AS(false, "0", "../src/mathmeas_Mapper.cpp, line 2350");
    }
}

// The main time per division is one setting without elements, copied into the records of maths 0
// to 3 so that each holds its own horizontal scale.
void mathMainHorzScaleMappingFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Read once before the loop, so all four maths get the same scale.
    const double scale = dbCheckPoint->getDouble(horzCmdr_mainTDiv, dbErrorAssert, 0);
    for (int32_t m = 0; m < 4; ++m)
        mathRecord(list, m).horizScale = scale;
}

// All constants share one item, and the record's element is both the database element and the
// array index. A notice for element 2 therefore rewrites userConst[2] alone. The index is not
// checked here, so transformers may bind only elements that the array has.
void mathMeas_UserConstMapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    openRecord<MathMeas_RTL_MathEnvironment>(list, MATHMEAS_MATH_ENVIRONMENT_ITEM).userConst[record.elem] =
        doubleAt(mathMgr_userConst, elem(record));
}
