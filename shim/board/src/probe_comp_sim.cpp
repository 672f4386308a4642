// The probe hooked onto the compensation output (probe_comp_sim.h).
#include "probe_comp_sim.h"

#include <mutex>

#include "acqproc_sim.h"
#include "cal_source_sim.h"
#include "shellSym.h"

namespace {

constexpr int kProbeOffsetAcvs = 5;   // + channel
constexpr unsigned kFiftyOhmCoil = 0x20;
constexpr int kAcCoupling = 1;
constexpr int kDcCoupling = 2;
// The compensation output's buffer gives the CVR 1.6 % more than it delivers inside.
constexpr double kCompOutputGain = 1.016;

struct Probe {
    bool hooked = false;
    double gain = 1.0, imbalance = 0.0, offsetScale = 0.0, correction = 1.7;
    bool wants50Ohm = false;
};

// Guards probes; each function below takes it for a short hold.
std::mutex m;
Probe probes[4];

}  // namespace

void probeCompSimHook(int ch, double gain, double imbalance, double offsetScale, double correction,
                      int wants50Ohm)
{
    std::lock_guard<std::mutex> hold(m);
    // Only the low two bits of ch count, so 5 addresses probe 1. The whole entry is replaced, so
    // nothing of an earlier hook remains.
    probes[ch & 3] = Probe{true, gain, imbalance, offsetScale, correction, wants50Ohm != 0};
}

void probeCompSimUnhook(int ch)
{
    std::lock_guard<std::mutex> hold(m);
    // The settings stay behind but have no effect, since probeCompSimInputs checks hooked first.
    probes[ch & 3].hooked = false;
}

int probeCompSimHooked(int ch)
{
    std::lock_guard<std::mutex> hold(m);
    return probes[ch & 3].hooked ? 1 : 0;
}

void probeCompSimReset()
{
    std::lock_guard<std::mutex> hold(m);
    for (Probe& p : probes)
        p = Probe{};
}

ProbeCompInputs probeCompSimInputs(int ch, int coupling, unsigned coils)
{
    Probe p;
    {
        // Works on a copy so that the lock is free again before the other simulators are asked.
        std::lock_guard<std::mutex> hold(m);
        p = probes[ch & 3];
    }
    ProbeCompInputs in;
    if (!p.hooked || (coupling != kAcCoupling && coupling != kDcCoupling))
        return in;
    in.hooked = true;
    const bool cvr = probeCompSimCarriesCvr() != 0;
    const double cvrTip = cvr ? cvrSimVolts() * kCompOutputGain : 0.0;
    double f = 0.0;
    if (p.offsetScale != 0.0) {
        const int code = acqprocSimDacValue(kProbeOffsetAcvs + (ch & 3));
        // Maps the 12-bit code to -1 up to just under +1: 0 gives -1, 0x800 gives 0, 0xC00 gives
        // 0.5. A negative code counts as no offset.
        f = code < 0 ? 0.0 : (static_cast<double>(code & 0xFFF) - 2048.0) / 2048.0;
    }
    const bool fiftyOhm = (coils & kFiftyOhmCoil) != 0;
    // A probe that wants 50 Ohm delivers double without that termination; one that does not drops
    // to 2 % with it.
    const double t = p.wants50Ohm ? (fiftyOhm ? 1.0 : 2.0) : (fiftyOhm ? 0.02 : 1.0);
    // The offset is taken off at the tip, before the gain; the imbalance is added after it, so
    // only t scales it.
    auto out = [&](double tip) { return t * (p.gain * (tip - p.offsetScale * p.correction * f) + p.imbalance); };
    // With the CVR on the output both levels are equal; otherwise they are the two levels of the
    // square wave.
    in.high = out(cvr ? cvrTip : PROBE_COMP_SIM_SQUARE_VOLTS);
    in.low = out(cvr ? cvrTip : 0.0);
    return in;
}

double probeCompSimInput(int ch, int coupling, unsigned coils, double s, double input)
{
    const ProbeCompInputs in = probeCompSimInputs(ch, coupling, coils);
    return in.of(s, input);
}

SHELL_FUNC(probeCompSimHook);
SHELL_FUNC(probeCompSimUnhook);
SHELL_FUNC(probeCompSimHooked);
