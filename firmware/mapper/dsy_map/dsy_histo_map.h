// The histogram map layer of the display area (item 0x100003, 10 transformers):
// whether and how the waveform histogram is shown, its box, its source and the
// zoom window it follows.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace histomap {
constexpr uint32_t histogram_display = 0x00A8C070;
constexpr uint32_t histogram_state = 0x00AA4070;
constexpr uint32_t histogram_displayState = 0x01160070;
constexpr uint32_t histogram_size = 0x00A9C060;
constexpr uint32_t histogram_boxX1Pcnt = 0x005F8060;
constexpr uint32_t histogram_boxX2Pcnt = 0x007C0060;
constexpr uint32_t histogram_boxY1Pcnt = 0x007D0060;
constexpr uint32_t histogram_boxY2Pcnt = 0x00A84060;
constexpr uint32_t histogram_source = 0x00AA00F0;
constexpr uint32_t zoomMgr_lastActivatedZoom = 0x01EC0070;

constexpr uint32_t ZOOM1 = 0x01704004;
constexpr uint32_t ZOOM2 = 0x01708004;
constexpr uint32_t ZOOM3 = 0x0170C004;
constexpr uint32_t ZOOM4 = 0x01710004;

struct ZoomWindowNumber {
    uint32_t zoom;
    int32_t number;
};
// Another last activated zoom leaves the number the histogram followed last.
constexpr ZoomWindowNumber ZOOM_WINDOW_NUMBERS[] = {{ZOOM1, 1}, {ZOOM2, 2}, {ZOOM3, 3}, {ZOOM4, 4}};
}  // namespace histomap

void histoDisplayFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoDisplayStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoSizeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoX1PcntFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoX2PcntFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoY1PcntFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoY2PcntFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void histoZoomFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
