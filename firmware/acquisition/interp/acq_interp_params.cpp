#include "acquisition/acq_interp_params.h"

#include "acquisition/acq_interp.h"

int32_t filterSegmentsDbg = 0;

// Until the interpolators are built no record is interpolated: no pre-charge, no
// skew fractions.
void initAcqInterp()
{
    acqInterpParams.precharge = 0;
    for (double& frac : deskewParams.acqSkewFrac)
        frac = 0.0;
}

void updateAcqInterpParams(uint32_t, uint32_t, uint32_t, int16_t, int16_t, float) {}

void updateAcqInterpParam_acqSkewFrac(int channel, double frac)
{
    if (channel >= 0 && channel < INTERP_CHANNELS)
        deskewParams.acqSkewFrac[channel] = frac;
}

void clearVarsUsedBySubSampleDeskew()
{
    for (int c = 0; c < INTERP_CHANNELS; ++c) {
        deskewParams.indexToSkewedPoint[c] = 0;
        deskewParams.indexWasNeg[c] = 0;
    }
}

// Without sub-sample deskew the channel keeps the remainder of the trigger time.
double setupForSubSampleDeskew(int, double, double r, double, double, double) { return r; }

int32_t getSubSampleDeskewOnOff() { return deskewParams.subSampleDeskewOnOff; }
void setSubSampleDeskewOnOff(int32_t onOff) { deskewParams.subSampleDeskewOnOff = onOff; }

void initAcqDeskewParams()
{
    clearVarsUsedBySubSampleDeskew();
    useMoveAcqInterp = 0;
}

void updateAcqDeskewParams(uint32_t, uint32_t, uint32_t, int16_t, int16_t, float, const double[4], double)
{
    useMoveAcqInterp = 0;
}
