// The trace and display-mode layers of the display area: trace on/off and
// activation states, the global display modes and the user palette (trace layer),
// and the channels' valid input ranges (vertical-limit layer).
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace dsytrace {
constexpr uint32_t wfmMgr_state = 0x003C8070;
// Elements below DSY_TRACE_WAVEFORMS are the waveforms; HISTOGRAM_ACTIVATION_ELEM is subscribed
// separately.
constexpr uint32_t wfmMgr_activationState = 0x00C14050;
constexpr uint32_t acqMgr_rollAllowsMathMeasToRun = 0x01360070;
// This and horzCmdr_acqMode are not subscribed by the trace hookups; they are read when an
// intensity or palette change arrives, to find which element is in use.
constexpr uint32_t acqMgr_acqType = 0x009AC070;
constexpr uint32_t horzCmdr_acqMode = 0x00194170;
constexpr uint32_t dsyMgr_format = 0x00124070;
constexpr uint32_t dsyMgr_UIstyle = 0x01DB0070;
constexpr uint32_t dsyMgr_interpolationFilter = 0x0012C070;
constexpr uint32_t dsyMgr_persistence = 0x00130070;
constexpr uint32_t dsyMgr_persistenceTime = 0x0013405C;
constexpr uint32_t dsyMgr_persistenceReset = 0x01CE0070;
constexpr uint32_t dsyMgr_traceIntensity = 0x01BD40DC;
constexpr uint32_t dsyMgr_autoBright = 0x0076C070;
constexpr uint32_t dsyMgr_gratType = 0x001601F0;
constexpr uint32_t dsyMgr_palette = 0x01BD01F0;
constexpr uint32_t dsyMgr_mathColor = 0x0011C070;
constexpr uint32_t dsyMgr_refColor = 0x00140070;
constexpr uint32_t dsyMgr_refUpdate = 0x014CC054;
constexpr uint32_t hardcopyMgr_toggle = 0x0171C170;
constexpr uint32_t extAppMgr_grendavik = 0x015F0070;
// Read as four elements when dsyMgr_refUpdate or dsyMgr_palette changes.
constexpr uint32_t refMgr_impDimCnt = 0x00FEC054;
// These three ids double as case labels in userPaletteFunction, so they must stay distinct
// compile-time constants.
constexpr uint32_t dsyMgr_usrPaletteColorsH = 0x01C400D0;
constexpr uint32_t dsyMgr_usrPaletteColorsL = 0x01C440D0;
constexpr uint32_t dsyMgr_usrPaletteColorsS = 0x01C480D0;
constexpr uint32_t signalPathMgr_maxValidInput = 0x01A7C05C;
constexpr uint32_t signalPathMgr_minValidInput = 0x01A8005C;

// Enumerators as the database returns them, not 0 and 1: autoBrightFunction compares with ON and
// stores a plain flag, while OFF goes into traceState unchanged.
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t ON = 0x00268004;
// Neither this nor DBMStrue is zero, so a value read from the database has to be compared with
// them and not used as a boolean.
constexpr uint32_t DBMSfalse = 0x008B0004;
constexpr uint32_t DBMStrue = 0x008B4004;
constexpr uint32_t ACQzvh = 0x004E4004;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t HARDCOPYready = 0x00C2C004;
// Matched against the hard-copy state already in the record, not against the value just read.
constexpr uint32_t DONE = 0x000B8004;

// The element of wfmMgr_activationState that carries the histogram.
constexpr int32_t HISTOGRAM_ACTIVATION_ELEM = 20;
}  // namespace dsytrace

// Waveform index -> its bit of the changed-trace mask.
extern const uint16_t DsyIndToBPos[16];

// The hookups dsyTraceMapHookup and dsyTraceVLimitMapHookup: mapper/dsy_map_layers.h.

void formatFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void interpFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void persistenceTimeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void persistenceResetFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void persistenceFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void traceStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Covers indexes 4 to 7 in one go and ignores the record, unlike traceStateFunction, which handles
// the element it is given.
void rollMathTraceStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void activeStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void styleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// The element has to be 0 or 1; the same holds for paletteFunction.
void wfmIntenFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void autoBrightFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void gratFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Also refreshes the reference dimension counts, as refUpdateFunction does.
void paletteFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void mathColorFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void refColorFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void refUpdateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void hardCopyToggleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void gratSizeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Takes the three user-palette ids; another paramId is logged, asserted on and stores nothing.
void userPaletteFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maxValidInputFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void minValidInputFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
