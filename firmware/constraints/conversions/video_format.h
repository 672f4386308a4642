// Frame period and line count of the video trigger formats (the enumerators of
// trigMgr_videoFormat). A format not in the table is a programming error.
#pragma once
#include <cstdint>

// Enumerator identifiers of the definition (mvlscope.dbdef).
constexpr uint32_t TRIGvideoFormat1080sf24 = 0x00EDC004u;
constexpr uint32_t TRIGvideoFormat1080i50 = 0x00EE0004u;
constexpr uint32_t TRIGvideoFormat1080i60 = 0x00EE4004u;
constexpr uint32_t TRIGvideoFormat1080p24 = 0x00EE8004u;
constexpr uint32_t TRIGvideoFormat1080p25 = 0x00EEC004u;
constexpr uint32_t TRIGvideoFormat480p = 0x00EF0004u;
constexpr uint32_t TRIGvideoFormat720p = 0x00EF4004u;
constexpr uint32_t TRIGvideoFormatCustom = 0x00EF8004u;
constexpr uint32_t TRIGvideoFormatNTSC = 0x00EFC004u;
constexpr uint32_t TRIGvideoFormatPAL = 0x00F00004u;
constexpr uint32_t TRIGvideoFormatSECAM = 0x00F04004u;

// Seconds: the frame period, used as the video hold time (0 for the custom format).
double GetVideoHoldTimeForFormat(uint32_t format);
// Total lines per frame.
int32_t GetVideoNumLinesForFormat(uint32_t format);
