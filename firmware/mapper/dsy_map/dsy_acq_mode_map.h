// The acquisition-mode map layer of the display area: acquisition type and the
// frame selection of segmented acquisitions into item 0x100002, each with its
// change-mask bit.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace dsyacqmap {
constexpr uint32_t acqMgr_acqType = 0x009AC070;
constexpr uint32_t trevanish_selFrameLiveR = 0x011A4054;
constexpr uint32_t trevanish_selFrameRefR = 0x011A8054;
constexpr uint32_t wfmMgr_lastSelectedWFM = 0x00E88070;
constexpr uint32_t trevanish_selWfm = 0x01834070;
constexpr uint32_t trevanish_refWfmR = 0x00B4C070;
constexpr uint32_t trevanish_refFrameR = 0x00B44054;
constexpr uint32_t trevanish_multipleFrames = 0x01DE8070;
constexpr uint32_t trevanish_startFrameLiveR = 0x01DE0054;
constexpr uint32_t trevanish_startFrameRefR = 0x01DE4054;
constexpr uint32_t trevanish_numFramesLiveR = 0x01DD4054;
constexpr uint32_t trevanish_numFramesRefR = 0x01DD8054;
}  // namespace dsyacqmap

// Each stores its parameter's committed value in its word and ORs its bit in.
void acqTypeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishSelFrameLiveFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishSelFrameRefFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void lastSelectedWfmFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishSelWfmFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishRefWfmFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishRefFrameFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishmultipleFramesStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishstartFrameLiveFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishstartFrameRefFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishnumFramesLiveFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void trevanishnumFramesRefFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
