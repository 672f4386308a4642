// Sample loading into the trace engine: every sample clipped to the codes just
// outside the graticule (0x8000, the null sample, passes unchanged), floats
// converted to codes, some compressions writing each sample several times, and the
// words sent by register writes or by DMA in blocks of 5000 (dsy_dma.h).
#pragma once
#include <cstdint>

#include "display/driver/dsy_trace_setup.h"

constexpr int16_t DSY_NULL_SAMPLE = static_cast<int16_t>(0x8000);

// Clip state of the current draw and the value ORed into every non-null sample.
extern int16_t dsyLowClip, dsyHighClip;
extern int16_t dsyTestORVal;

// Switches (shell variables).
extern int32_t dsyEnableDMA;
extern uint8_t dsyLinkedDMARequired;
extern int32_t dsyBlockyPixelFixEnabled;
extern int32_t dsyAfterLoadCheck;
extern int32_t dsyEnablePaiClip;   // -1 decide by board revision
extern int32_t dsyPaiClipLastVal;

void dsyTRLoadData(const int16_t* samples, const DsyTraceSetup* setup);
void dsyTRLoadDataFloat(const float* samples, const DsyTraceSetup* setup);
void dsyTRLoadData2(const int16_t* samples, const DsyTraceSetup* setup);
void dsyTRLoadDataFloat2(const float* samples, const DsyTraceSetup* setup);
void dsyTRLoadDataXY(const int16_t* ySamples, const DsyTraceSetup* setup, const int16_t* xSamples);

// A float as a clipped code: +inf the high clip, -inf the low clip, NaN the null code.
int16_t dsyFloatToSample(double value, double scale, double offset);
// 2 an ordinary number, 1 minus infinity, 4 plus infinity, 8 NaN.
int dbl2SampleCode(double value);
void dsyMultipleWritesData(const DsyTraceSetup* setup, const int16_t* samples, uint32_t words);
int dsyPaiClip();
void dsyPushClipPAI(int16_t low, int16_t high);
int16_t dsyClipSample(int16_t sample);
int32_t dsyClipLongSample(int32_t sample);
