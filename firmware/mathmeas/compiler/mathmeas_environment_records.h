// The environment records the math area of the mapper fills (items 800 to 803,
// 900 to 903 and 1000 to 1008) and the environment manager copies from. Each
// field sits at its own size's alignment, as on the board; they are memory
// records between two tasks of one process, so they keep the host's byte order.
#pragma once
#include <cstddef>
#include <cstdint>

// Item 800.
struct MathMeas_RTL_Environment {
    int32_t mathMayRun;   // 0: the math block produces null waveforms
    uint32_t pad0;
    uint64_t clearTag;    // a transaction identifier
    uint32_t notWritten;
    uint32_t pad1;
};
static_assert(offsetof(MathMeas_RTL_Environment, clearTag) == 8 && sizeof(MathMeas_RTL_Environment) == 24);

constexpr int32_t MATHMEAS_USER_CONSTANTS = 8;

// Item 801.
struct MathMeas_RTL_MathEnvironment {
    int16_t notWritten;
    int16_t pad[3];
    double userConst[MATHMEAS_USER_CONSTANTS];
};
static_assert(offsetof(MathMeas_RTL_MathEnvironment, userConst) == 8 && sizeof(MathMeas_RTL_MathEnvironment) == 72);

// Item 802.
struct MathMeas_RTL_MeasEnvironment {
    uint32_t statisticMode;        // enumerator
    int32_t statisticWeighting;
    int32_t selFrameLive;
    int32_t selFrameRef;
    int32_t measIdxToIndicate;
    int32_t immedMeasIndicate;     // not written by the mapper
};
static_assert(sizeof(MathMeas_RTL_MeasEnvironment) == 24);

// Item 803; the box in fractions of the graticule.
struct MathMeas_RTL_HistogramEnvironment {
    double boxTop;
    double boxBottom;
    double boxLeft;
    double boxRight;
    uint64_t clearTag;
};
static_assert(sizeof(MathMeas_RTL_HistogramEnvironment) == 40);

struct MathMeas_RTL_SpectralParams {
    double centerFreq;
    double refLevelOffset;
    double freqSpan;
    double gatePosition;
    double gateWidth;
    uint32_t magType;       // enumerator
    uint32_t pad0;
    double phaseSuppress;
    uint32_t phaseType;     // enumerator
    uint32_t phaseUnwrap;   // enumerator
    double refLevel;
    double resBW;
    uint32_t windowType;    // enumerator
    int32_t fftLength;
    double interpolationRatio;
    int16_t spectralSkip;   // 1 for a spectral magnitude or phase math
    int16_t spectralAutoscale;
    uint32_t pad1;
};
static_assert(offsetof(MathMeas_RTL_SpectralParams, phaseSuppress) == 48);
static_assert(offsetof(MathMeas_RTL_SpectralParams, spectralSkip) == 96 && sizeof(MathMeas_RTL_SpectralParams) == 104);

// Items 900 + m, math waveform m = 0..3.
struct MathMeas_RTL_MathSpecificEnvironment {
    int32_t numAvgs;
    uint32_t pad0;
    double filterRisetime;
    uint32_t filterMode;        // enumerator
    int32_t calculateVertScaleOffset;
    double vertPosition;
    double vertScale;
    double horizScale;
    MathMeas_RTL_SpectralParams spectral;
    uint64_t clearTag;
};
static_assert(offsetof(MathMeas_RTL_MathSpecificEnvironment, spectral) == 48);
static_assert(sizeof(MathMeas_RTL_MathSpecificEnvironment) == 160);

struct MathMeas_RTL_ParamsPerSource {
    uint32_t refLevelMethod;   // HL_RefMethod
    uint32_t highLowMethod;    // HL_Method
    uint32_t tracking;         // enumerator
    float userLow;
    float userHigh;
    float midRefRelative;
    float midRefAbsolute;
    int32_t direction;         // 1 forwards, -1 backwards
    uint32_t polarity;         // character code: '+', '-', '?'
    uint32_t signalType;       // 1 eye, 0 pulse
    double startGate;          // fractions of the record
    double endGate;
};
static_assert(offsetof(MathMeas_RTL_ParamsPerSource, startGate) == 40 && sizeof(MathMeas_RTL_ParamsPerSource) == 56);

// Items 1000 + k, measurement slot k = 0..8.
struct MathMeas_RTL_MeasSpecificEnvironment {
    uint32_t gating;   // ON or OFF
    int16_t preChargeSize;
    int16_t pad0;
    int32_t jitterLocation;
    int32_t noiseLocation;   // 0 high, 1 low
    float eyeWindow;
    float eyeOffset;
    float highRefRelative;
    float lowRefRelative;
    float highRefAbsolute;
    float lowRefAbsolute;
    double executionInterval;   // seconds
    MathMeas_RTL_ParamsPerSource source1;
    MathMeas_RTL_ParamsPerSource source2;
    uint8_t notWritten[8];
    uint64_t clearTag;
};
static_assert(offsetof(MathMeas_RTL_MeasSpecificEnvironment, executionInterval) == 40);
static_assert(offsetof(MathMeas_RTL_MeasSpecificEnvironment, source1) == 48);
static_assert(offsetof(MathMeas_RTL_MeasSpecificEnvironment, notWritten) == 160);
static_assert(sizeof(MathMeas_RTL_MeasSpecificEnvironment) == 176);
