// What the spectral rules share: identifiers, the maths a call is about, the
// window in which a limit is reported, the span unit and the FFT length table.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "paramdb/change_notify_records.h"

#define MATHMEAS_NUM_MATH_WFMS 4   // spectral settings: one element per math

namespace spectral {

constexpr int kMaths = MATHMEAS_NUM_MATH_WFMS;
constexpr int kMathWfmFirst = 4;   // math k is waveform k + 4 in the all-waveform arrays

// Parameters.
constexpr uint32_t kSampleRate = 0x009C0060u;       // acqMgr_mainRealSampleRate
constexpr uint32_t kDuration = 0x00684060u;         // acqMgr_mainDuration
constexpr uint32_t kTimeOfFirstPoint = 0x01388060u; // acqMgr_mainTimeOfFirstPoint
constexpr uint32_t kMainRLen = 0x009D8054u;         // horzCmdr_mainRLen
constexpr uint32_t kMainTDiv = 0x009E4260u;         // horzCmdr_mainTDiv
constexpr uint32_t kTimeUnits = 0x009FC068u;        // horzCmdr_timeUnits
constexpr uint32_t kBaseType = 0x01398070u;         // mathMgr_baseType
constexpr uint32_t kVertUnits = 0x00C04068u;        // mathMgr_vertUnits
constexpr uint32_t kVertScale = 0x00B740E0u;        // mathMgr_vertScale
constexpr uint32_t kSlotOfFirstSource = 0x013A0054u;
constexpr uint32_t kWfmState = 0x003C8070u;
constexpr uint32_t kLastSelectedMath = 0x00E80070u;
constexpr uint32_t kCursorSource1 = 0x01100070u;
constexpr uint32_t kCursor1HBarReadOut = 0x00F780E0u;
constexpr uint32_t kCursor2HBarReadOut = 0x00F880E0u;
constexpr uint32_t kCenterFreq = 0x01084060u;
constexpr uint32_t kUICenterFreq = 0x014D0060u;
constexpr uint32_t kFreqSpan = 0x01090060u;
constexpr uint32_t kUIFreqSpan = 0x014D40E0u;
constexpr uint32_t kGateWidth = 0x01098060u;
constexpr uint32_t kUIGatePosition = 0x014D8060u;
constexpr uint32_t kUIGateWidth = 0x01768060u;
constexpr uint32_t kResBW = 0x010B4060u;
constexpr uint32_t kWindowType = 0x010BC070u;
constexpr uint32_t kLock = 0x0109C070u;

// Enumerators.
constexpr uint32_t kOff = 0x00264004u, kOn = 0x00268004u;
constexpr uint32_t kDone = 0x000B8004u, kStart = 0x002B4004u;
constexpr uint32_t kDbmsFalse = 0x008B0004u, kDbmsTrue = 0x008B4004u;
constexpr uint32_t kBaseTime = 0x00AF0004u, kBaseSpectralMag = 0x00AF4004u,
                   kBaseSpectralPhase = 0x00AF8004u;
constexpr uint32_t kScaleDb = 0x009C8004u, kScaleLinear = 0x009E0004u, kScaleDbm = 0x00B58004u,
                   kScaleDbv = 0x00B5C004u;
constexpr uint32_t kCursor1 = 0x00B10004u, kCursor2 = 0x00B14004u;
constexpr uint32_t kCursorHbar = 0x0005C004u, kCursorPaired = 0x00070004u,
                   kCursorSplit = 0x00864084u, kCursorScreen = 0x016A4004u;

// Warnings (all correct the value and still return 0).
enum SpectralError : uint32_t {
    errCenterHigh = 86,   // Increase Samp Rate for higher Center Freq range.
    errCenterLow = 87,    // Decrease Samp Rate or Res BW for lower Center Freq range.
    errGateLong = 88,     // Increase Rec Length for smaller Res BW or wider Gate Dur range.
    errGateShort = 89,    // Increase Samp Rate for wider Res BW or smaller Gate Dur.
    errSpanHigh = 90,     // Increase Samp Rate for larger Freq Span range.
    errSpanLow = 91,      // Decrease Samp Rate or increase Gate Dur for smaller Freq Span range.
};

template <typename T>
T* arg(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// The maths a call is about, walking the notices from the last: a notice of one
// of the all-maths triggers marks every math and ends the walk, any other the
// math of its element. False (after the assertion) for an element beyond Math 4.
// setting[k]: a notice of settingId named math k (the setting itself).
struct Marks {
    bool math[kMaths] = {};
    bool setting[kMaths] = {};
    bool all = false;   // an all-maths trigger was among the notices
};
bool markMaths(void** args, std::initializer_list<uint32_t> allTriggers, uint32_t settingId,
               Marks* marks);
// The math of one notice, 0-3; -1 after the assertion for a larger element.
int noticeMath(const dbmsParameterChangeNoticeType& notice);

// A limit is reported only for a spectral math, when the notice was the setting
// itself, outside a recall; the centre and gate-width rules also not while the
// horizontal record length or time/div changed in this transaction.
bool mayReport(int math, bool noticeIsSetting, bool horizontalToo);
void report(uint32_t errorId);

// The element of the pseudo parameter being read or set, 0-3; -1 for another.
int pseudoMath();

// The span unit: a span is a whole multiple of it. Infinite for an empty gate.
double spanUnit(int32_t gateLength, double sampleRate);

// The FFT lengths, ascending; largest one usable.
constexpr int kFftLengths = 33;
extern const int32_t kFftLengthTable[kFftLengths];
constexpr int32_t kFftLengthMax = 2000000;
bool isFftLength(int32_t length);

// Steps 1-6 of the gate-width rule for one math: width, resolution bandwidth,
// FFT length and interpolation ratio from the requested width. Returns false
// (nothing changed) when no width fits; *error is 0 or the warning to report.
struct GateResult {
    double width;
    double resBW;
    int32_t fftLength;
    double ratio;
    uint32_t error;
};
bool gateFromWidth(double width, double oldWidth, int32_t fftLength, double centre,
                   double maxGate, double sampleRate, double binWidth, GateResult* out);

}  // namespace spectral
