// Digitizer set-up operations the timebase calls: acquisition mode, data format,
// queue, sample interval, trigger position, coarse skew, bit resolution, hi-res
// factor, interleave modes and the PLL reference. A mask selects demultiplexers
// by id bit (1, 2, 4, 8); 15 is all four.
#pragma once
#include <cstdint>

void digAcqMode(int32_t mask, uint32_t mode);
void digDataFormat(int32_t mask, int32_t code);
void digClipDataConversion(int32_t mask, uint32_t onOff);
void digQueueStartAndQueueStop(int32_t mask, uint32_t start, uint32_t stop);
void digSampleInterval(int32_t mask, int32_t siIndex, uint32_t mode, int32_t ilvRatio);
// Returns the realised post-trigger length in samples.
double digPostTrig(int32_t mask, double lengthSamples, double interval);
double digPreTrigIRSdb34346(int32_t mask, int32_t flag, double lengthSamples, double interval);
double digPreTrig(int32_t mask, double lengthSamples, double interval);
void digSkewAdjust(const int32_t* digIdMap, double* residual, double skew);
void returnBitResolution(int32_t siIndex, uint32_t mode, int16_t* bits);
void returnHiResScaleFactor(int32_t siIndex, int32_t* factor);
void returnDeciInterleaveModes(int32_t deciIndex, int32_t ilvRatio, int32_t k,
                               int32_t* addrMode, int32_t* connMode);
void digInterleaveAndAddressing(int32_t mode);
void returnDeciInterleaveRatio(int32_t mode, int32_t* ratio);
void setPllRef(uint32_t ref);
int32_t getPllRef();
extern float phaseCalSkewAdj;
