#include "acquisition/acq_interp_params.h"

#include "acquisition/acq_interp.h"

int32_t filterSegmentsDbg = 0;

void initAcqInterp() {}
void updateAcqInterpParams(uint32_t, uint32_t, uint32_t, int16_t, int16_t, float) {}
void updateAcqInterpParam_acqSkewFrac(int, double) {}
void clearVarsUsedBySubSampleDeskew() {}
double setupForSubSampleDeskew(int, double, double, double, double, double) { return 0.0; }
int32_t getSubSampleDeskewOnOff() { return deskewParams.subSampleDeskewOnOff; }
void setSubSampleDeskewOnOff(int32_t onOff) { deskewParams.subSampleDeskewOnOff = onOff; }
void initAcqDeskewParams() {}
void updateAcqDeskewParams(uint32_t, uint32_t, uint32_t, int16_t, int16_t, float, const double[4], double) {}
