// The zoom map layer of the display area (items 0x200000-0x200034, 121
// transformers): the general zoom state and scrolling, per zoom window its state,
// scroll lock and source, and per window and waveform the horizontal and vertical
// scales and positions.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace zoommap {
constexpr uint32_t zoomMgr_state = 0x00BA8070;
constexpr uint32_t zoomMgr_graticuleSplit = 0x01B30170;
constexpr uint32_t zoomMgr_scrollState = 0x01E24070;
constexpr uint32_t zoomMgr_scrollSpeed = 0x01E1C050;
constexpr uint32_t zoomMgr_scrollDirection = 0x01E8C070;
constexpr uint32_t zoomMgr_multiState = 0x01E20070;
constexpr uint32_t zoomMgr_scrollLock = 0x01E18070;
constexpr uint32_t zoomMgr_source = 0x01EBC070;
constexpr uint32_t zoomMgr_horzScale = 0x00E940F4;
constexpr uint32_t zoomMgr_horzPos = 0x006500DC;
constexpr uint32_t zoomMgr_vertScale = 0x00EA40F8;
constexpr uint32_t zoomMgr_vertPos = 0x00BAC0E0;

constexpr uint32_t GRAT5050 = 0x00F74084;
constexpr uint32_t GRAT2080 = 0x00F70084;
constexpr uint32_t GRAT100 = 0x01588004;
constexpr uint32_t ZOOMacq = 0x004C4004;
constexpr uint32_t ZOOM1 = 0x01704004;
constexpr uint32_t ZOOM2 = 0x01708004;
constexpr uint32_t ZOOM3 = 0x0170C004;
constexpr uint32_t ZOOM4 = 0x01710004;

struct Translation {
    uint32_t enumerator;
    int32_t value;
};
// Window size in percent of the graticule; another split gives the default.
constexpr Translation WINDOW_SIZES[] = {{GRAT5050, 50}, {GRAT2080, 80}, {GRAT100, 100}};
constexpr int32_t DEFAULT_WINDOW_SIZE = 50;
// Source index of a zoom window; another value is an internal error.
constexpr Translation SOURCE_INDEXES[] = {{ZOOMacq, -1}, {ZOOM1, 0}, {ZOOM2, 1}, {ZOOM3, 2}, {ZOOM4, 3}};
}  // namespace zoommap

void zoomStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomWinSizeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomScrollStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomScrollSpeedFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomScrollDirectionFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomMultiStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomScrollLockFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomMultiSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomHorzScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomHorzPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomVertScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void zoomVertPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
