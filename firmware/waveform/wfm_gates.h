// The measurement gate of a measurement record: its span and the measurement
// environment, the settings and the results of the measurements made inside it.
#pragma once
#include <cstdint>

#include "measurements/meas_values.h"
#include "waveform/wfm_record_types.h"

class MeasEnvironment {
public:
    MeasEnvironment();
    // Written whatever the debug switch, with floating-point exceptions masked
    // for its duration.
    void dataDump() const;

    float highAbsolute = 6.0f;
    float lowAbsolute = 7.0f;
    float refLevel = 0.0f;
    float hysteresis = 0.1f;
    int32_t referenceMethod = 0;
    int32_t hlMethod = 0;
    int32_t tracking = 0x69C004;
    float UserLow = 0.0f;
    float UserHigh = 0.0f;
    float mRel = 0.0f;
    float mAbs = 16.0f;
    int32_t searchDirection = 1;
    int32_t searchPolarity = 43;
    uint32_t spare1 = 0;
    int32_t gating = 0;
    int16_t preChargeSize = 0;
    uint32_t spare2 = 0;
    uint32_t spare3 = 0;
    float spare4 = 0.0f;
    float hRel = 0.0f;
    float lRel = 0.0f;
    float hAbs = 15.0f;
    float lAbs = 17.0f;
    double measValue[MEAS_INDEX_COUNT];
    Qual measQual[MEAS_INDEX_COUNT];
};

class Gate {
public:
    Gate();
    Gate(double start, double stop);
    void dataDump() const;

    double start = 0.0;
    double stop = 1.0;
    float skew = 0.0f;
    MeasEnvironment measEnv;
};
