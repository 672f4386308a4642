// The time interpolators of the simulated board (ti_interp_sim.h).
#include "ti_interp_sim.h"
#include "run_once.h"

#include <cmath>
#include <mutex>

#include "acqboard.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "demux_board.h"
#include "front_end_sim.h"
#include "shellSym.h"
#include "step_sim_board.h"
#include "ti_interp_board.h"
#include "trigger_board.h"
#include "trigger_sim.h"

namespace {

constexpr uint32_t kFedgeWrWord = 0x7A;
constexpr int kRampDac[2] = {47, 45};        // TISlowRamp main, delayed
constexpr uint32_t kDoneBits = 1u << 3 | 1u << 4;   // MTIDONE, DTIDONE
constexpr double kNominalSpan = 820.0;
constexpr double kNominalDac = 1750.0;
// The span grows by this factor per DAC code: 4.87 times from 550 to 1750, so about
// 168 counts at 550, with about 1.1 counts a code at 1750 and 0.22 at 550. The
// calibration's loop gains (0.4 and 4 codes a count) expect a slope of that order
// at each; a flatter one at 1750 let the slow pass creep towards its window.
constexpr double kSpanPerCode = 0.0013195;
constexpr uint64_t kMetastableOneIn = 1000;
constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ull;

uint32_t fedgeLatch = 0;   // under the bus lock

// The metastability bits of BTL STATUSREG (the PMS field of word 27, bits 0-2).
constexpr acqboard::FieldPlace kMetaBits = acqboard::btlField("PMS");

struct Interpolator {
    double gain;
    int offset;
    bool metastable = false;
    int stuck = -1;
};

struct Model {
    std::mutex m;
    Interpolator ti[2] = {{1.03, 150}, {0.97, 160}};
    uint64_t state = kSeed;
    int64_t firings = 0;
};

Model& model()
{
    static auto* md = new Model;   // board threads may reach it while the process exits
    return *md;
}

uint64_t next(Model& md)
{
    // xorshift64*: fast and repeatable.
    md.state ^= md.state >> 12;
    md.state ^= md.state << 25;
    md.state ^= md.state >> 27;
    return md.state * 0x2545F4914F6CDD1Dull;
}

double uniform(Model& md) { return static_cast<double>(next(md) >> 11) * (1.0 / 9007199254740992.0); }

// The count where the trigger fell a fraction u of a clock interval before the edge.
uint32_t countAt(const Interpolator& t, int dac, double u)
{
    if (t.stuck >= 0)
        return static_cast<uint32_t>(t.stuck) & 0x1FFF;
    const double span = t.gain * kNominalSpan * std::exp(kSpanPerCode * (dac - kNominalDac));
    const double count = t.offset + std::floor(u * span);
    return count < 0 ? 0 : count > 0x1FFF ? 0x1FFF : static_cast<uint32_t>(count);
}

uint32_t draw(Model& md, const Interpolator& t, int dac) { return countAt(t, dac, uniform(md)); }

void fire()
{
    const int dacs[2] = {acqboard::frontEndDacValue(kRampDac[0]), acqboard::frontEndDacValue(kRampDac[1])};
    uint32_t counts[2];
    bool meta[2];
    {
        Model& md = model();
        std::lock_guard<std::mutex> hold(md.m);
        ++md.firings;
        for (int k = 0; k < 2; ++k) {
            counts[k] = draw(md, md.ti[k], dacs[k]);
            meta[k] = md.ti[k].metastable || next(md) % kMetastableOneIn == 0;
        }
    }
    acqboard::acqSideSetTiCounts(counts[0], counts[1], meta[0], meta[1]);
    acqboard::btlFieldSet(kMetaBits, acqboard::triggerStatusPms((meta[0] ? 2u : 0u) | (meta[1] ? 4u : 0u)));
    triggerSimSetStatus(kDoneBits);
}

template <typename F>
int withInterpolator(int k, F f)
{
    acqboard::tiInterpSimInstall();
    if (k != 0 && k != 1)
        return -1;
    Model& md = model();
    std::lock_guard<std::mutex> hold(md.m);
    f(md.ti[k]);
    return 0;
}

}  // namespace

namespace acqboard {

void tiInterpSimInstall()
{
    static boardsim::RunOnce once;
    once([] {
        boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * kFedgeWrWord, 4,
                             {[](uint32_t offset, int size) { return acqboard::laneRead(fedgeLatch, offset, size); },
                              [](uint32_t offset, int size, uint32_t value) {
                                  // Every store with bit 0 set fires.
                                  fedgeLatch = acqboard::laneWrite(fedgeLatch, offset, size, value);
                                  if (fedgeLatch & 1)
                                      fire();
                              }});
    });
}

uint32_t tiInterpCountFor(int interpolator, double u)
{
    const int dac = acqboard::frontEndDacValue(kRampDac[interpolator & 1]);
    Model& md = model();
    std::lock_guard<std::mutex> hold(md.m);
    return countAt(md.ti[interpolator & 1], dac, u);
}

void tiInterpAcqInit(uint32_t acqControlWord)
{
    const uint32_t fedgeSel = (acqControlWord >> 5) & 3;   // LOW, FEDGEWR, REFOSC/8, REFOSC/16
    if (fedgeSel >= 2)
        fire();
}

}  // namespace acqboard

int tiInterpSimSetTrue(int interpolator, double gain, int offset)
{
    return withInterpolator(interpolator, [&](Interpolator& t) {
        t.gain = gain;
        t.offset = offset;
    });
}

int tiInterpSimSetMetastable(int interpolator, int on)
{
    return withInterpolator(interpolator, [&](Interpolator& t) { t.metastable = on != 0; });
}

int tiInterpSimSetStuck(int interpolator, int count)
{
    return withInterpolator(interpolator, [&](Interpolator& t) { t.stuck = count < 0 ? -1 : count & 0x1FFF; });
}

int64_t tiInterpSimFirings()
{
    Model& md = model();
    std::lock_guard<std::mutex> hold(md.m);
    return md.firings;
}

void tiInterpSimReset()
{
    acqboard::tiInterpSimInstall();
    Model& md = model();
    std::lock_guard<std::mutex> hold(md.m);
    md.ti[0] = Interpolator{1.03, 150};
    md.ti[1] = Interpolator{0.97, 160};
    md.state = kSeed;
    md.firings = 0;
}

SHELL_FUNC(tiInterpSimSetTrue);
SHELL_FUNC(tiInterpSimSetMetastable);
SHELL_FUNC(tiInterpSimSetStuck);
SHELL_FUNC(tiInterpSimFirings);
SHELL_FUNC(tiInterpSimReset);
