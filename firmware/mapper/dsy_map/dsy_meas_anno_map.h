// The measurement-annotation map layer of the display area (item 0x100006).
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace dsyannomap {
constexpr uint32_t measMgr_indicatorDetail = 0x01E38070;
constexpr uint32_t measMgr_allDisplayState = 0x01174070;
constexpr uint32_t measMgr_measIdxToAnnotate = 0x006440D4;
}  // namespace dsyannomap

void annoDetailFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void measDisplayStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void measIdxFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
