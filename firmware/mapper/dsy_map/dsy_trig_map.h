// The trigger-bar map layer of the display area (item 0x100004), and the
// trigger-T state it maps into the global display-mode record (item 0x100001),
// forced OFF while roll mode forbids math and measurements.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace dsytrigmap {
constexpr uint32_t dsyMgr_trigTState = 0x0048C070;
constexpr uint32_t acqMgr_rollAllowsMathMeasToRun = 0x01360070;
constexpr uint32_t dsyMgr_trigBarStyle = 0x00488070;
constexpr uint32_t trigMgr_mainSource = 0x0170C070;
constexpr uint32_t trigMgr_delaySource = 0x00850070;
constexpr uint32_t trigMgr_mainLevel = 0x0170805C;
constexpr uint32_t trigMgr_delayLevel = 0x0155005C;
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070;
constexpr uint32_t tposMgr_mainHRef = 0x00D141E0;
constexpr uint32_t tposMgr_mainDelayHRef = 0x00D0C160;

constexpr uint32_t DBMSfalse = 0x008B0004;
constexpr uint32_t OFF = 0x00264004;
}  // namespace dsytrigmap

// The two share one body: either change rewrites the trigger-T state.
void trigTStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void rollTrigTStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trigBarStyleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Whichever element changed, all four are read again.
void trigMainSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trigDelaySourceFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trigMainLevelFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trigDelayLevelFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void tPosMainDelayModeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void tPosMainHRefFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void tPosDelayHRefFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
