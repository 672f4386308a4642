/*
 * Maps enumerators of the parameter database to operand names, table rows and numeric factors by
 * searching small fixed tables. The horizontal rule for maths also reads settings from the working
 * view. A waveform or base type without an entry fails an assertion, while an unknown window is
 * answered with 0.0 for the caller to handle.
 */
#include "mathmeas/compiler/mathmeas_constraint_utils.h"

#include <cstdio>

#include "mathmeas/runtime/mathmeas_assert.h"
#include "paramdb/isdb_facade.h"

namespace {

#define kModule "mathmeas/mathmeas_constraint_utils"

// Enumerator identifiers of the definition (mvlscope.dbdef).
constexpr uint32_t kMeasHistogram = 0x004F0004u;
constexpr uint32_t kBaseTime = 0x00AF0004u, kBaseSpectralMag = 0x00AF4004u, kBaseSpectralPhase = 0x00AF8004u;
constexpr uint32_t kMathBaseType = 0x01398070u;      // mathMgr_baseType
constexpr uint32_t kSpectralCenterFreq = 0x01084060u;  // spectral_centerFreq
constexpr uint32_t kSpectralFreqSpan = 0x01090060u;    // spectral_freqSpan

struct Source {
    uint32_t wfmEnum;
    const char* text;
    int32_t row;
};
// Rows 0-3 are channels, 4-7 maths and 8-11 references, and code elsewhere subtracts 4 or 8 to get
// an element index. The enumerator of math4 breaks the even step of the others, so rows cannot be
// computed from the values.
const Source kSources[] = {
    {0x00448004u, "ch1", 0},   {0x0044C004u, "ch2", 1},   {0x00450004u, "ch3", 2},   {0x00454004u, "ch4", 3},
    {0x00484004u, "math1", 4}, {0x00488004u, "math2", 5}, {0x0048C004u, "math3", 6}, {0x006AC004u, "math4", 7},
    {0x004A0004u, "ref1", 8},  {0x004A4004u, "ref2", 9},  {0x004A8004u, "ref3", 10}, {0x004AC004u, "ref4", 11},
};
// Lies outside 0-11, so a lookup of units by row finds none for the histogram.
constexpr int32_t kHistogramRow = 20;

struct WindowFactor {
    uint32_t windowType;
    double binWidth;
};
const WindowFactor kWindows[] = {
    {0x009EC004u, 0.89},   // SPECTRALrectangular
    {0x009D8004u, 1.3},    // SPECTRALhamming
    {0x009DC004u, 1.44},   // SPECTRALhanning
    {0x00AE4004u, 1.67},   // SPECTRALkaiserBessel
    {0x009C4004u, 1.8},    // SPECTRALblackmanHarris
    {0x009D4004u, 2.0},    // SPECTRALgaussian
    {0x00AE8004u, 2.4},    // SPECTRALmvlExponential
    {0x009D0004u, 3.75},   // SPECTRALflattop2
};

char histogramText[8];

}  // namespace

const char* buildSourceAndRow(uint32_t wfmEnum, int32_t* row, char* buffer)
{
    if (wfmEnum == kMeasHistogram) {
        char* out = buffer != nullptr ? buffer : histogramText;
        // The limit is the module buffer's size even for a caller's buffer; the text and its
        // terminator take 7 bytes.
        std::snprintf(out, sizeof histogramText, "%s%s", "HISTO", "1");
        *row = kHistogramRow;
        return out;
    }
    for (const Source& s : kSources)
        if (s.wfmEnum == wfmEnum) {
            *row = s.row;
            // Table texts are returned directly and buffer stays untouched, so callers must use
            // the returned pointer.
            return s.text;
        }
    MATHMEAS_ASSERT(kModule, !"waveform enumerator without a source");
    return "";
}

const char* buildSource(uint32_t wfmEnum)
{
    int32_t row = 0;
    return buildSourceAndRow(wfmEnum, &row, nullptr);
}

void computeMath_Href_trigPos(int32_t mathIndex, const double* hRef, const double* trigPos, double* hRefOut,
                              double* trigPosOut)
{
    const uint32_t elem = static_cast<uint32_t>(mathIndex);
    const uint32_t base = dbDirty->getEnumAt(kMathBaseType, elem, dbErrorAssert, 0);
    if (base == kBaseTime) {
        *hRefOut = *hRef;
        *trigPosOut = *trigPos;
    } else if (base == kBaseSpectralMag || base == kBaseSpectralPhase) {
        // The trigger position becomes the spectrum's start frequency: centre 1 MHz and span 200
        // kHz give 900 kHz.
        const double centre = dbDirty->getDoubleAt(kSpectralCenterFreq, elem, dbErrorAssert, 0.0);
        const double span = dbDirty->getDoubleAt(kSpectralFreqSpan, elem, dbErrorAssert, 0.0);
        *hRefOut = 0.0;
        *trigPosOut = centre - span / 2.0;
    } else {
        // Neither output is written on this path.
        MATHMEAS_ASSERT(kModule, !"math base type without a horizontal rule");
    }
}

double windowBinWidth(uint32_t windowType)
{
    for (const WindowFactor& w : kWindows)
        if (w.windowType == windowType)
            return w.binWidth;
    return 0.0;
}
