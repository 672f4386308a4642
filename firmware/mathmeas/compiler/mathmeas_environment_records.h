// The environment records the math area of the mapper fills (items 800 to 803,
// 900 to 903 and 1000 to 1008) and the environment manager copies from. Each
// field sits at its own size's alignment, as on the board; they are memory
// records between two tasks of one process, so they keep the host's byte order.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// Item 800.
struct MathMeas_RTL_Environment {
    int32_t mathMayRun;   // 0: the math block produces null waveforms
    uint32_t pad0;
    uint64_t clearTag;    // a transaction identifier
    uint32_t notWritten;
    uint32_t pad1;

    MathMeas_RTL_Environment() = default;
    MathMeas_RTL_Environment(int32_t mathMayRun, uint64_t clearTag, uint32_t notWritten)
        : mathMayRun(mathMayRun), pad0(0), clearTag(clearTag), notWritten(notWritten), pad1(0)
    {
    }
    friend bool operator==(const MathMeas_RTL_Environment& a, const MathMeas_RTL_Environment& b)
    {
        return a.mathMayRun == b.mathMayRun && a.clearTag == b.clearTag && a.notWritten == b.notWritten;
    }
};
static_assert(offsetof(MathMeas_RTL_Environment, clearTag) == 8 && sizeof(MathMeas_RTL_Environment) == 24);

constexpr int32_t MATHMEAS_USER_CONSTANTS = 8;

// Item 801.
struct MathMeas_RTL_MathEnvironment {
    int16_t notWritten;
    int16_t pad[3];
    double userConst[MATHMEAS_USER_CONSTANTS];

    MathMeas_RTL_MathEnvironment() = default;
    MathMeas_RTL_MathEnvironment(int16_t notWritten, const std::array<double, MATHMEAS_USER_CONSTANTS>& userConst)
        : notWritten(notWritten), pad{}, userConst{}
    {
        std::copy(userConst.begin(), userConst.end(), this->userConst);
    }
    friend bool operator==(const MathMeas_RTL_MathEnvironment& a, const MathMeas_RTL_MathEnvironment& b)
    {
        return a.notWritten == b.notWritten &&
               std::equal(a.userConst, a.userConst + MATHMEAS_USER_CONSTANTS, b.userConst);
    }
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

    MathMeas_RTL_HistogramEnvironment() = default;
    MathMeas_RTL_HistogramEnvironment(double boxTop, double boxBottom, double boxLeft, double boxRight,
                                      uint64_t clearTag)
        : boxTop(boxTop), boxBottom(boxBottom), boxLeft(boxLeft), boxRight(boxRight), clearTag(clearTag)
    {
    }
    friend bool operator==(const MathMeas_RTL_HistogramEnvironment&, const MathMeas_RTL_HistogramEnvironment&) = default;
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

    MathMeas_RTL_SpectralParams() = default;
    MathMeas_RTL_SpectralParams(double centerFreq, double refLevelOffset, double freqSpan, double gatePosition,
                                double gateWidth, uint32_t magType, double phaseSuppress, uint32_t phaseType,
                                uint32_t phaseUnwrap, double refLevel, double resBW, uint32_t windowType,
                                int32_t fftLength, double interpolationRatio, int16_t spectralSkip,
                                int16_t spectralAutoscale)
        : centerFreq(centerFreq),
          refLevelOffset(refLevelOffset),
          freqSpan(freqSpan),
          gatePosition(gatePosition),
          gateWidth(gateWidth),
          magType(magType),
          pad0(0),
          phaseSuppress(phaseSuppress),
          phaseType(phaseType),
          phaseUnwrap(phaseUnwrap),
          refLevel(refLevel),
          resBW(resBW),
          windowType(windowType),
          fftLength(fftLength),
          interpolationRatio(interpolationRatio),
          spectralSkip(spectralSkip),
          spectralAutoscale(spectralAutoscale),
          pad1(0)
    {
    }
    friend bool operator==(const MathMeas_RTL_SpectralParams& a, const MathMeas_RTL_SpectralParams& b)
    {
        return a.centerFreq == b.centerFreq && a.refLevelOffset == b.refLevelOffset && a.freqSpan == b.freqSpan &&
               a.gatePosition == b.gatePosition && a.gateWidth == b.gateWidth && a.magType == b.magType &&
               a.phaseSuppress == b.phaseSuppress && a.phaseType == b.phaseType && a.phaseUnwrap == b.phaseUnwrap &&
               a.refLevel == b.refLevel && a.resBW == b.resBW && a.windowType == b.windowType &&
               a.fftLength == b.fftLength && a.interpolationRatio == b.interpolationRatio &&
               a.spectralSkip == b.spectralSkip && a.spectralAutoscale == b.spectralAutoscale;
    }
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

    MathMeas_RTL_MathSpecificEnvironment() = default;
    MathMeas_RTL_MathSpecificEnvironment(int32_t numAvgs, double filterRisetime, uint32_t filterMode,
                                         int32_t calculateVertScaleOffset, double vertPosition, double vertScale,
                                         double horizScale, const MathMeas_RTL_SpectralParams& spectral,
                                         uint64_t clearTag)
        : numAvgs(numAvgs),
          pad0(0),
          filterRisetime(filterRisetime),
          filterMode(filterMode),
          calculateVertScaleOffset(calculateVertScaleOffset),
          vertPosition(vertPosition),
          vertScale(vertScale),
          horizScale(horizScale),
          spectral(spectral),
          clearTag(clearTag)
    {
    }
    friend bool operator==(const MathMeas_RTL_MathSpecificEnvironment& a,
                           const MathMeas_RTL_MathSpecificEnvironment& b)
    {
        return a.numAvgs == b.numAvgs && a.filterRisetime == b.filterRisetime && a.filterMode == b.filterMode &&
               a.calculateVertScaleOffset == b.calculateVertScaleOffset && a.vertPosition == b.vertPosition &&
               a.vertScale == b.vertScale && a.horizScale == b.horizScale && a.spectral == b.spectral &&
               a.clearTag == b.clearTag;
    }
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

constexpr int32_t MATHMEAS_MAX_MASK_BOUNDARIES = 102;   // 51 (x, y) vertices

// The vertices of one mask segment: the count of the values that follow, then x, y
// pairs in mask pixels.
struct MathMeas_RTL_MaskBoundaries {
    uint32_t ulNumberOfElements;   // at most MATHMEAS_MAX_MASK_BOUNDARIES
    int16_t boundaries[MATHMEAS_MAX_MASK_BOUNDARIES];

    MathMeas_RTL_MaskBoundaries() = default;
    MathMeas_RTL_MaskBoundaries(uint32_t ulNumberOfElements,
                                const std::array<int16_t, MATHMEAS_MAX_MASK_BOUNDARIES>& boundaries)
        : ulNumberOfElements(ulNumberOfElements), boundaries{}
    {
        std::copy(boundaries.begin(), boundaries.end(), this->boundaries);
    }
    friend bool operator==(const MathMeas_RTL_MaskBoundaries&, const MathMeas_RTL_MaskBoundaries&) = default;
};
static_assert(offsetof(MathMeas_RTL_MaskBoundaries, boundaries) == 4 && sizeof(MathMeas_RTL_MaskBoundaries) == 208);

// Two words of the mask test's environment; their meaning is the mask code's.
struct MathMeas_RTL_MaskSpecificEnvironment {
    uint32_t word[2];

    MathMeas_RTL_MaskSpecificEnvironment() = default;
    MathMeas_RTL_MaskSpecificEnvironment(uint32_t word0, uint32_t word1) : word{word0, word1} {}
    friend bool operator==(const MathMeas_RTL_MaskSpecificEnvironment&,
                           const MathMeas_RTL_MaskSpecificEnvironment&) = default;
};
static_assert(sizeof(MathMeas_RTL_MaskSpecificEnvironment) == 8);
