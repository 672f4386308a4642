// Set-up of the interpolation and sub-sample deskew parameters the movers read
// (acqInterpParams, deskewParams, useMoveAcqInterp in acq_interp.h).
#pragma once
#include <cstdint>

extern int32_t filterSegmentsDbg;

void initAcqInterp();
void updateAcqInterpParams(uint32_t filter, uint32_t style, uint32_t mode, int16_t ilv, int16_t segments,
                           float ratio);
void updateAcqInterpParam_acqSkewFrac(int channel, double frac);

void clearVarsUsedBySubSampleDeskew();
double setupForSubSampleDeskew(int c, double deskew, double r, double q, double a, double b);
int32_t getSubSampleDeskewOnOff();
void setSubSampleDeskewOnOff(int32_t onOff);
int32_t isSubSampleDeskewAllowed();
void initAcqDeskewParams();
void updateAcqDeskewParams(uint32_t filter, uint32_t style, uint32_t mode, int16_t ilv, int16_t segments, float ratio,
                           const double deskew[4], double s);
