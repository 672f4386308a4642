/*
 * Chooses a math waveform's horizontal reference and trigger position from its base type, passing
 * the inputs through for time and deriving them for spectra.
 */
#include "mathmeas/compiler/math_href.h"

#include "platform/sys_assert.h"

namespace {

constexpr uint32_t BASEtime = 0x00AF0004;
constexpr uint32_t BASEspectralMag = 0x00AF4004;
constexpr uint32_t BASEspectralPhase = 0x00AF8004;

}  // namespace

void computeMath_Href_trigPos(int32_t mathIndex, double refIn, double trigIn, double* refOut, double* trigOut,
                              const uint32_t* baseTypes, const double* centerFreqs, const double* spans)
{
    SYS_ASSERT(mathIndex >= 0 && mathIndex < 4);
    switch (baseTypes[mathIndex]) {
    case BASEtime:
        *refOut = refIn;
        *trigOut = trigIn;
        return;
    case BASEspectralMag:
    // The trigger output is the lower edge of the span: a centre of 1000 with a span of 200 gives
    // 900.
    case BASEspectralPhase:
        *refOut = 0.0;
        *trigOut = centerFreqs[mathIndex] - spans[mathIndex] / 2.0;
        return;
    default:
        SYS_ASSERT(0);
    }
}
