#include "mapper/dsy_cursor_map.h"

#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

using namespace cursormap;

CursorGeneralRecord* CursorGeneralDataRTLPtr = nullptr;
CursorPosRecord* CursorPosDataRTLPtr = nullptr;
SpectralGateRecord* SpectralGateDataRTLPtr = nullptr;

namespace {

// Only element 0 of the measurement-gate parameters reaches the display.
constexpr uint32_t MEAS_GATE_ELEMENT = 0;

CursorGeneralRecord& general(MapperRtlDataList& list)
{
    return *static_cast<CursorGeneralRecord*>(list.openDataForWrite(DSY_CURSOR_GENERAL_ITEM)->getDataPtr());
}

CursorPosRecord& positions(MapperRtlDataList& list)
{
    return *static_cast<CursorPosRecord*>(list.openDataForWrite(DSY_CURSOR_POS_ITEM)->getDataPtr());
}

// Every spectral-gate function refreshes the math waveform the gates belong to.
SpectralGateRecord& spectralGates(MapperRtlDataList& list)
{
    auto& record = *static_cast<SpectralGateRecord*>(list.openDataForWrite(DSY_SPECTRAL_GATE_ITEM)->getDataPtr());
    record.whichMath = dbCheckPoint->getEnum(spectral_gateWhichMath, dbErrorAssert, 0);
    return record;
}

uint32_t gateElement(CNotifyParamRecordType record)
{
    SYS_ASSERT(0 <= record.elem && record.elem < SPECTRAL_GATES);
    return static_cast<uint32_t>(record.elem);
}

template <typename T>
T* createItem(MapperRtlDataList& list, int32_t identifier)
{
    auto* area = new T{};
    list.addRtlData(*new MapperRtlData(identifier, area, sizeof(T)));
    return area;
}

void addTransformer(MapperRtlDataList& list, uint32_t paramId, int32_t elem, MapperMappingFunction function)
{
    MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{paramId, elem}, list, function));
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
    record.gateOn = record.state == ON ? 1 : 0;
}

void spectralGateSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    spectralGates(list).source = dbCheckPoint->getLong(spectral_gateSource, dbErrorAssert, 0);
}

void spectralGatePosFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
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
    CursorGeneralDataRTLPtr = createItem<CursorGeneralRecord>(list, DSY_CURSOR_GENERAL_ITEM);
    CursorPosDataRTLPtr = createItem<CursorPosRecord>(list, DSY_CURSOR_POS_ITEM);
    SpectralGateDataRTLPtr = createItem<SpectralGateRecord>(list, DSY_SPECTRAL_GATE_ITEM);

    addTransformer(list, cursorMgr_state, -1, &cursorStateFunction);
    addTransformer(list, cursorMgr_function, -1, &cursorFunctionFunction);
    addTransformer(list, cursorMgr_source1, -1, &cursorSource1Function);
    addTransformer(list, cursorMgr_source2, -1, &cursorSource2Function);
    addTransformer(list, cursorMgr_cursor1HBarPos, -1, &cursor1HBarPosFunction);
    addTransformer(list, cursorMgr_cursor2HBarPos, -1, &cursor2HBarPosFunction);
    addTransformer(list, cursorMgr_cursor1VBarPos, -1, &cursor1VBarPosFunction);
    addTransformer(list, cursorMgr_cursor2VBarPos, -1, &cursor2VBarPosFunction);
    addTransformer(list, preferenceMgr_cursorTickType, -1, &cursorTickTypeFunction);
    addTransformer(list, cursorMgr_screenTickType, -1, &cursorScreenTickTypeFunction);
    addTransformer(list, measMgr_gating, MEAS_GATE_ELEMENT, &measGateStateFunction);
    addTransformer(list, measMgr_startGate, MEAS_GATE_ELEMENT, &measGateStartPosFunction);
    addTransformer(list, measMgr_endGate, MEAS_GATE_ELEMENT, &measGateEndPosFunction);
    addTransformer(list, spectral_gateState, -1, &spectralGateStateFunction);
    addTransformer(list, spectral_gateSource, -1, &spectralGateSourceFunction);
    for (int32_t e = 0; e < SPECTRAL_GATES; ++e) {
        addTransformer(list, spectral_gatePosition, e, &spectralGatePosFunction);
        addTransformer(list, spectral_gateWidth, e, &spectralGateWidthFunction);
    }
}
