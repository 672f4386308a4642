// Video trigger hardware: the sync separator's event and source bits in the IIC
// expander, its scan-rate control voltage on the channel 1/2 level DAC, and the
// delayed event counting sync pulses down to the chosen line.
#pragma once
#include <cstdint>

namespace trigcode {
constexpr int32_t TRIGvideoFormat1080sf24 = 0x00EDC004;
constexpr int32_t TRIGvideoFormat1080i50 = 0x00EE0004;
constexpr int32_t TRIGvideoFormat1080i60 = 0x00EE4004;
constexpr int32_t TRIGvideoFormat1080p24 = 0x00EE8004;
constexpr int32_t TRIGvideoFormat1080p25 = 0x00EEC004;
constexpr int32_t TRIGvideoFormat480p = 0x00EF0004;
constexpr int32_t TRIGvideoFormat720p = 0x00EF4004;
constexpr int32_t TRIGvideoFormatCustom = 0x00EF8004;
constexpr int32_t TRIGvideoFormatNTSC = 0x00EFC004;
constexpr int32_t TRIGvideoFormatPAL = 0x00F00004;
constexpr int32_t TRIGvideoFormatSECAM = 0x00F04004;
constexpr int32_t TRIGvideoScanRate1 = 0x00F34004;
constexpr int32_t TRIGvideoScanRate2 = 0x00F38004;
constexpr int32_t TRIGvideoScanRate3 = 0x00F3C004;
constexpr int32_t TRIGvideoScanRate4 = 0x00F40004;
constexpr int32_t TRIGvideoScanRate5 = 0x00F60004;
constexpr int32_t TRIGvideoOnLine = 0x00F1C004;
constexpr int32_t TRIGvideoOnField = 0x00F78004;
constexpr int32_t TRIGvideoOnFieldAll = 0x00F10004;
constexpr int32_t TRIGvideoOnFieldEven = 0x00F14004;
constexpr int32_t TRIGvideoOnFieldOdd = 0x00F18004;
}  // namespace trigcode

// 0 selects the Gennum sync separator's scan-rate codes, anything else the
// Elantec ones; only the kernel shell changes it.
extern int32_t syncSeparatorType;

void trgSetVideoParams(int32_t format, int32_t source, double holdoff, int32_t rate,
                       int32_t scanType, int32_t on, int32_t line, int32_t field);
void setVideoScanRateGennum(int32_t format, int32_t rate);
void setVideoScanRateElantec(int32_t format, int32_t rate);
void setSyncSeparatorSrc(int32_t source);
void setFieldORLine(int32_t on, int32_t field, int32_t format, int32_t scanType, int32_t line);
void setTvEvent(int32_t event);
void setEventSlope(int32_t flag);
// Delayed-event counts for the line; -1 when not triggering on a line.
int32_t setLineCount(int32_t on, int32_t format, int32_t line);

// The scan-rate DAC codes of the two sync separators.
int32_t videoScanRateCodeGennum(int32_t format, int32_t rate);
int32_t videoScanRateCodeElantec(int32_t format, int32_t rate);
// The (event, slope) pair setFieldORLine programs.
void videoEventAndSlope(int32_t on, int32_t field, int32_t format, int32_t scanType, int32_t line,
                        int32_t* event, int32_t* slope);
