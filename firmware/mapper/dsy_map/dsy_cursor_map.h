// The cursor and gate map layer of the display area (items 0x300000-0x300002, 23
// transformers): cursor settings, the measurement gate (element 0) and the
// spectral gates of the math waveforms.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace cursormap {
// Database identifiers of the mapped parameters. The getter used in the mapping function has to
// suit the parameter: here enums, doubles and, for spectral_gateSource, a long.
constexpr uint32_t cursorMgr_state = 0x00E74070;
constexpr uint32_t cursorMgr_function = 0x00E700F0;
constexpr uint32_t cursorMgr_source1 = 0x01100070;
constexpr uint32_t cursorMgr_source2 = 0x01104070;
constexpr uint32_t cursorMgr_cursor1HBarPos = 0x00F74060;
constexpr uint32_t cursorMgr_cursor2HBarPos = 0x00F84060;
constexpr uint32_t cursorMgr_cursor1VBarPos = 0x00F7C0E0;
constexpr uint32_t cursorMgr_cursor2VBarPos = 0x00F8C0E0;
constexpr uint32_t preferenceMgr_cursorTickType = 0x01CE40F0;
constexpr uint32_t cursorMgr_screenTickType = 0x01E60070;
// The three measMgr parameters are arrays by element; this layer subscribes and reads element 0 of
// them.
constexpr uint32_t measMgr_gating = 0x007A4170;
constexpr uint32_t measMgr_startGate = 0x007B0060;
constexpr uint32_t measMgr_endGate = 0x00750060;
constexpr uint32_t spectral_gateState = 0x00F68070;
constexpr uint32_t spectral_gateSource = 0x00F64054;
// Read by every spectral-gate function but not subscribed itself.
constexpr uint32_t spectral_gateWhichMath = 0x016D8070;
// Position and width hold one double per spectral gate and are read at the notified element.
constexpr uint32_t spectral_gatePosition = 0x01094060;
constexpr uint32_t spectral_gateWidth = 0x01098060;

// Enum value compared with spectral_gateState to derive the 1 or 0 in gateOn.
constexpr uint32_t ON = 0x00268004;
}  // namespace cursormap

// The signatures must match MapperMappingFunction, because dsyCursorMapHookup passes the addresses
// to dsyMapSubscribe. Functions for whole parameters ignore their record argument.
void cursorStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursorFunctionFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursorSource1Function(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursorSource2Function(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursor1HBarPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursor2HBarPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursor1VBarPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursor2VBarPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursorTickTypeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void cursorScreenTickTypeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void measGateStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void measGateStartPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void measGateEndPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void spectralGateStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void spectralGateSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Needs record.elem from 0 to SPECTRAL_GATES - 1, as does the width function; another element
// asserts.
void spectralGatePosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void spectralGateWidthFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
