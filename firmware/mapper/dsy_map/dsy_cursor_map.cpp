/*
 * Copies committed cursor, measurement-gate and spectral-gate parameters into three display
 * records. dsyCursorMapHookup creates the records on the list and then subscribes the mapping
 * functions. When one runs, it takes at most the element number from its notification, reads the
 * parameter afresh through dbCheckPoint, opens the record that holds the field, which marks the
 * item changed, and stores the value. Functions that share a record own different fields and so do
 * not depend on each other's order; the spectral ones additionally refresh whichMath.
 */
#include "mapper/dsy_cursor_map.h"

#include "display/records/dsy_cursor_records.h"
#include "mapper/dsy_map_layers.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

using namespace cursormap;

// These pointers are null until dsyCursorMapHookup runs, then refer to the same areas the list
// items hold. The mapping functions do not use them; they look the item up on the list they are
// given.
CursorGeneralRecord* CursorGeneralDataRTLPtr = nullptr;
CursorPosRecord* CursorPosDataRTLPtr = nullptr;
SpectralGateRecord* SpectralGateDataRTLPtr = nullptr;

namespace {

// Only element 0 of the measurement-gate parameters reaches the display.
constexpr int32_t MEAS_GATE_ELEMENT = 0;

// Opening marks the item changed, so call this only to write a field; a mere read through it would
// mark the item as well.
CursorGeneralRecord& general(MapperRtlDataList& list)
{
    return *dsyMapOpen<CursorGeneralRecord>(list, DSY_CURSOR_GENERAL_ITEM);
}

// Bar positions have an item of their own, so moving a bar marks this one and leaves the general
// item alone.
CursorPosRecord& positions(MapperRtlDataList& list)
{
    return *dsyMapOpen<CursorPosRecord>(list, DSY_CURSOR_POS_ITEM);
}

// Every spectral-gate function refreshes the math waveform the gates belong to.
SpectralGateRecord& spectralGates(MapperRtlDataList& list)
{
    SpectralGateRecord& record = *dsyMapOpen<SpectralGateRecord>(list, DSY_SPECTRAL_GATE_ITEM);
    // The hookup does not subscribe spectral_gateWhichMath, so a change to it reaches the record
    // with the next gate function that runs.
    record.whichMath = dbCheckPoint->getEnum(spectral_gateWhichMath, dbErrorAssert, 0);
    return record;
}

// Turns the notified element into an array index. The check comes before the cast because -1, the
// whole-parameter element, would become 4294967295 as uint32_t.
uint32_t gateElement(CNotifyParamRecordType record)
{
    SYS_ASSERT(0 <= record.elem && record.elem < SPECTRAL_GATES);
    return static_cast<uint32_t>(record.elem);
}

}  // namespace

void cursorStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).state = dbCheckPoint->getEnum(cursorMgr_state, dbErrorAssert, 0);
}

void cursorFunctionFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).function = dbCheckPoint->getEnum(cursorMgr_function, dbErrorAssert, 0);
}

void cursorSource1Function(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).source1 = dbCheckPoint->getEnum(cursorMgr_source1, dbErrorAssert, 0);
}

void cursorSource2Function(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).source2 = dbCheckPoint->getEnum(cursorMgr_source2, dbErrorAssert, 0);
}

void cursor1HBarPosFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    positions(list).hBar1 = dbCheckPoint->getDouble(cursorMgr_cursor1HBarPos, dbErrorAssert, 0);
}

void cursor2HBarPosFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    positions(list).hBar2 = dbCheckPoint->getDouble(cursorMgr_cursor2HBarPos, dbErrorAssert, 0);
}

void cursor1VBarPosFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    positions(list).vBar1 = dbCheckPoint->getDouble(cursorMgr_cursor1VBarPos, dbErrorAssert, 0);
}

void cursor2VBarPosFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    positions(list).vBar2 = dbCheckPoint->getDouble(cursorMgr_cursor2VBarPos, dbErrorAssert, 0);
}

// The tick type is a preferenceMgr parameter, yet it belongs to the general record beside the
// cursorMgr settings.
void cursorTickTypeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).tickType = dbCheckPoint->getEnum(preferenceMgr_cursorTickType, dbErrorAssert, 0);
}

void cursorScreenTickTypeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).screenTickType = dbCheckPoint->getEnum(cursorMgr_screenTickType, dbErrorAssert, 0);
}

void measGateStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // The element is the constant the hookup subscribes with, not the one in the notification; the
    // two uses must stay the same.
    general(list).gating = dbCheckPoint->getEnumAt(measMgr_gating, MEAS_GATE_ELEMENT, dbErrorAssert, 0);
}

void measGateStartPosFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).gateStart = dbCheckPoint->getDoubleAt(measMgr_startGate, MEAS_GATE_ELEMENT, dbErrorAssert, 0);
}

void measGateEndPosFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    general(list).gateEnd = dbCheckPoint->getDoubleAt(measMgr_endGate, MEAS_GATE_ELEMENT, dbErrorAssert, 0);
}

void spectralGateStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    SpectralGateRecord& record = spectralGates(list);
    record.state = dbCheckPoint->getEnum(spectral_gateState, dbErrorAssert, 0);
    // gateOn restates the enum as a flag: 0x00268004 (ON) gives 1, any other value gives 0. Both
    // fields come from one read and so agree.
    record.gateOn = record.state == ON ? 1 : 0;
}

void spectralGateSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    spectralGates(list).source = dbCheckPoint->getLong(spectral_gateSource, dbErrorAssert, 0);
}

void spectralGatePosFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // The index is checked before the item is opened. Element 1 rewrites position[1] and leaves
    // the other positions as they were.
    const uint32_t e = gateElement(record);
    spectralGates(list).position[e] = dbCheckPoint->getDoubleAt(spectral_gatePosition, e, dbErrorAssert, 0);
}

void spectralGateWidthFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const uint32_t e = gateElement(record);
    spectralGates(list).width[e] = dbCheckPoint->getDoubleAt(spectral_gateWidth, e, dbErrorAssert, 0);
}

void dsyCursorMapHookup(MapperRtlDataList& list)
{
    // The records come first: the mapping functions find their items by identifier, so the items
    // must be on the list before a subscribed function can run.
    CursorGeneralDataRTLPtr = dsyMapCreateRecord<CursorGeneralRecord>(list, DSY_CURSOR_GENERAL_ITEM);
    CursorPosDataRTLPtr = dsyMapCreateRecord<CursorPosRecord>(list, DSY_CURSOR_POS_ITEM);
    SpectralGateDataRTLPtr = dsyMapCreateRecord<SpectralGateRecord>(list, DSY_SPECTRAL_GATE_ITEM);

    dsyMapSubscribe(list, cursorMgr_state, -1, &cursorStateFunction);
    dsyMapSubscribe(list, cursorMgr_function, -1, &cursorFunctionFunction);
    dsyMapSubscribe(list, cursorMgr_source1, -1, &cursorSource1Function);
    dsyMapSubscribe(list, cursorMgr_source2, -1, &cursorSource2Function);
    dsyMapSubscribe(list, cursorMgr_cursor1HBarPos, -1, &cursor1HBarPosFunction);
    dsyMapSubscribe(list, cursorMgr_cursor2HBarPos, -1, &cursor2HBarPosFunction);
    dsyMapSubscribe(list, cursorMgr_cursor1VBarPos, -1, &cursor1VBarPosFunction);
    dsyMapSubscribe(list, cursorMgr_cursor2VBarPos, -1, &cursor2VBarPosFunction);
    dsyMapSubscribe(list, preferenceMgr_cursorTickType, -1, &cursorTickTypeFunction);
    dsyMapSubscribe(list, cursorMgr_screenTickType, -1, &cursorScreenTickTypeFunction);
    dsyMapSubscribe(list, measMgr_gating, MEAS_GATE_ELEMENT, &measGateStateFunction);
    dsyMapSubscribe(list, measMgr_startGate, MEAS_GATE_ELEMENT, &measGateStartPosFunction);
    dsyMapSubscribe(list, measMgr_endGate, MEAS_GATE_ELEMENT, &measGateEndPosFunction);
    dsyMapSubscribe(list, spectral_gateState, -1, &spectralGateStateFunction);
    dsyMapSubscribe(list, spectral_gateSource, -1, &spectralGateSourceFunction);
    // Registered per element rather than with -1, since both functions index their arrays by
    // record.elem and gateElement rejects -1.
    for (int32_t e = 0; e < SPECTRAL_GATES; ++e) {
        dsyMapSubscribe(list, spectral_gatePosition, e, &spectralGatePosFunction);
        dsyMapSubscribe(list, spectral_gateWidth, e, &spectralGateWidthFunction);
    }
}
