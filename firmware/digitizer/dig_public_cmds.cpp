#include "digitizer/dig_public_cmds.h"

float phaseCalSkewAdj = 0.0f;

void digAcqMode(int32_t, uint32_t) {}
void digDataFormat(int32_t, int32_t) {}
void digClipDataConversion(int32_t, uint32_t) {}
void digQueueStartAndQueueStop(int32_t, uint32_t, uint32_t) {}
void digSampleInterval(int32_t, int32_t, uint32_t, int32_t) {}
double digPostTrig(int32_t, double lengthSamples, double) { return lengthSamples; }
double digPreTrigIRSdb34346(int32_t, int32_t, double lengthSamples, double) { return lengthSamples; }
double digPreTrig(int32_t, double lengthSamples, double) { return lengthSamples; }
void digSkewAdjust(const int32_t*, double* residual, double skew) { if (residual) *residual = skew; }
void returnBitResolution(int32_t, uint32_t, int16_t* bits) { if (bits) *bits = 8; }
void returnHiResScaleFactor(int32_t, int32_t* factor) { if (factor) *factor = 1; }
void returnDeciInterleaveModes(int32_t, int32_t, int32_t, int32_t* addrMode, int32_t* connMode)
{
    if (addrMode) *addrMode = 0;
    if (connMode) *connMode = 0;
}
void digInterleaveAndAddressing(int32_t) {}
void returnDeciInterleaveRatio(int32_t, int32_t* ratio) { if (ratio) *ratio = 1; }
void setPllRef(uint32_t) {}
int32_t getPllRef() { return 0; }
