// The calibration voltage reference and the probe compensation output
// (cal_source_sim.h).
#include "cal_source_sim.h"

#include <atomic>
#include <cmath>

#include "acqproc_sim.h"
#include "shellSym.h"

namespace {

constexpr int kCvrAcvs = 0;
constexpr int kMidScale = 0x800;
constexpr unsigned char kRangeCodes[4] = {0x31, 0x22, 0x34, 0x38};   // GND, 1X, 10X, 100X
// Indexed like kRangeCodes; the 0.0 for GND makes the output zero whatever the DAC holds.
constexpr double kFullScale[4] = {0.0, 10.24, 1.024, 0.1024};
constexpr unsigned kProbeCompCvrBit = 0x40;

std::atomic<double> accuracyError{0.0};

// The attenuator's settings as the co-processor last received them.
unsigned attenuatorSettings()
{
    const int sent = acqprocSimCvrAttenByte();
    // The byte arrives inverted: 0xDD becomes 0x22, the 1X code. A negative value gives no bits
    // set, which reads as grounded.
    return sent < 0 ? 0u : ~static_cast<unsigned>(sent) & 0xFFu;
}

}  // namespace

int cvrSimRangeCode()
{
    // The mask drops kProbeCompCvrBit, so routing the reference to the probe output does not upset
    // the range match.
    const unsigned code = attenuatorSettings() & 0x3F;
    for (int k = 0; k < 4; ++k)
        if (kRangeCodes[k] == code)
            return k;
    return 0;   // no relay closed: grounded
}

double cvrSimVolts()
{
    const int value = acqprocSimDacValue(kCvrAcvs);
    // A negative DAC value counts as mid-scale, 0 V. 0xC00 gives 0.5, so 5.12 V on 1X.
    const double fraction = (static_cast<double>(value < 0 ? kMidScale : value & 0xFFF) - kMidScale) / kMidScale;
    return fraction * kFullScale[cvrSimRangeCode()] * (1.0 + accuracyError.load());
}

void cvrSimSetAccuracyError(double relative) { accuracyError.store(relative); }

int probeCompSimCarriesCvr() { return (attenuatorSettings() & kProbeCompCvrBit) ? 1 : 0; }

double probeCompSimVolts(double t)
{
    if (probeCompSimCarriesCvr())
        return cvrSimVolts();
    // Subtracting the floor keeps the phase in [0, 1) for negative t too: -0.0002 gives 0.8, the
    // low half.
    const double phase = t * 1000.0 - std::floor(t * 1000.0);
    return phase < 0.5 ? PROBE_COMP_SIM_SQUARE_VOLTS : 0.0;
}

SHELL_FUNC(cvrSimVolts);
SHELL_FUNC(cvrSimRangeCode);
SHELL_FUNC(cvrSimSetAccuracyError);
SHELL_FUNC(probeCompSimCarriesCvr);
