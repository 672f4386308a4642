// The fast raster set-up: setupDemuxForZvh programs every demux register, DSP program
// and DSP parameter of one raster configuration (time/div index, raster kind,
// channels) from the state record and tables of zvh_state.h; the weight RAM, dither,
// intensity break points and time-scale parameters are its steps. Everything writes
// the hardware at once, in the caller's task.
#pragma once
#include <cstdint>

// The whole set-up sequence; mode is the raster kind (0 sample, 1 peak detect, 3 XY).
void setupDemuxForZvh(int32_t index, int32_t mode, int32_t chansOn, int32_t queueLength, int32_t offset);

// Its steps, each published to the shell.
void zvhInitializeDemuxes();
// The named DSP program the raster of (index, mode) runs; setupAndStartDsp loads and
// starts it.
int32_t zvhRasterProgram(int16_t index, int16_t mode);
void setupAndStartDsp(int16_t index, int16_t mode);
void zvhSetupRasterBufs(int32_t index);
void zvhSetupGssAndDmaMode(int32_t n, int32_t mode, int32_t index, int32_t chansOn);
void setAllDemuxWeightRam(float weight);
void flatWeightRam();
void zvhSetupDecimation(int32_t index, int32_t mode);
void zvhSetupRastCompress(int32_t index);
void ditherActivate(int32_t decimation);
void ditherDeactivate();
// The dither words ditherActivate writes for a decimation.
struct ZvhDither {
    int32_t control;
    int32_t numbers;
};
ZvhDither zvhDitherWords(int32_t decimation);
void zvhSetupTimers(int32_t index, int32_t n);
void zvhSetupBufs(int32_t index);
void zvhSetupOffsetsForTrigPos(int32_t index, int32_t mode);
void setAllDemuxBkPtFracs(float brightness);
void zvhSetDefaultBkPtFracs();
// The 24-bit R1 word of an intensity break point.
uint32_t zvhBreakPointWord(int32_t breakPoint);
void loadR1sForTimeScale(int32_t index, int32_t mode, int32_t bruskBy, double timePerDiv);
void computeParametersForTimeScale(int32_t index, int32_t mode, int32_t bruskBy, int32_t* invertDrateVal,
                                   int32_t* fRatio, int32_t* compressFactorMul256, double timePerDiv);
void zvhSetupTrigCalc(int32_t index);
void zvhSetupRastMode(int32_t index, int32_t mode);
void zvhCorrectBadRasterPixels();
void zvhClearBadEtPixels(int32_t index);
void zvhDitherEtOffset(int32_t index);
void zvhSetBufferPointer();

// Acquisition memory bytes of the demuxes (probed once when not yet known).
int32_t zvhAcqMemBytes();
