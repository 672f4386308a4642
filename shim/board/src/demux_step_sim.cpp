// The step generator and the demultiplexers' clock phases (demux_step_sim.h). The
// step's frame itself is completed by the acquisition side (demux_acq_sim.cpp), which
// asks this file where the step falls in each demultiplexer's memory.
#include "demux_step_sim.h"
#include "run_once.h"

#include <cmath>
#include <cstdint>
#include <mutex>

#include "acqboard.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "demux_acq_sim.h"
#include "demux_board.h"
#include "front_end_sim.h"
#include "shellSym.h"
#include "step_sim_board.h"
#include "ti_interp_board.h"

namespace {

constexpr uint32_t kStepWord = 0xFB;        // GTL: OSCON bit 5, HFSTEP bit 4
constexpr uint32_t kHfStepBit = 1u << 4;
constexpr uint32_t kOsconBit = 1u << 5;
constexpr uint32_t kPhaseWord = 0x13;       // DEMUX PHASE bits 0-4 (the DSP side latches it)
constexpr uint32_t kPhaseHalfBit = 1u << 1;
constexpr acqboard::FieldPlace kToggleBump = acqboard::demuxField("TOGGLEBMP");
constexpr int kHfStepBandwidth = 3;         // preamplifier Bandwidth HFSTEP
constexpr double kSamplePs = 800.0;
constexpr double kTiClockPs = 3200.0;
constexpr double kLatchLagSamples = 1430.0;   // step's 50 % point to the address latch
constexpr double kLatchLeadPs = 250.0;
// Together 20 samples, which stepPlanFrame takes off the latched address.
constexpr uint32_t kBtlBits = 5;               // four samples each
constexpr int kCycle = 80;                     // samples in the clock divider's cycle
constexpr double kDefaultErrors[4] = {40.0, 2490.0, -1660.0, 5620.0};
constexpr uint64_t kSeed = 0x5DEECE66Dull;

// A positive hidden error, in picoseconds, puts the crossing later in that demultiplexer's memory;
// a positive move puts it earlier.
struct Model {
    std::mutex m;
    double hidden[4] = {kDefaultErrors[0], kDefaultErrors[1], kDefaultErrors[2], kDefaultErrors[3]};
    int bumps[4] = {0, 0, 0, 0};
    bool noTrigger = false;
    int low = -60, high = 60;
    // Must not be 0: the shifts and exclusive-ors in uniform would then give 0 for ever.
    uint64_t state = kSeed;
    int frames = 0;
    double crossing[4] = {0, 0, 0, 0};   // of the last frame, from the latched address
    uint32_t latch = kHfStepBit;          // GTL word 0xFB as stored
};

Model& model()
{
    static auto* md = new Model;   // board threads may reach it while the process exits
    return *md;
}

using Hold = std::lock_guard<std::mutex>;

// An xorshift generator with a final multiply. The top 53 bits are scaled by 2 to the -53, giving
// a value from 0 up to but not including 1. The caller holds the model's lock.
double uniform(Model& md)
{
    md.state ^= md.state >> 12;
    md.state ^= md.state << 25;
    md.state ^= md.state >> 27;
    return static_cast<double>((md.state * 0x2545F4914F6CDD1Dull) >> 11) * (1.0 / 9007199254740992.0);
}

// PHASE as the DSP side latched it. Read before the model's lock: the register
// stores that count the pulses take the two locks the other way round.
uint32_t phaseOf(int k) { return acqboard::dspLatchedWord(k, kPhaseWord) & 0x1F; }

// The demultiplexer's move in samples, -40..39.
int moveOf(const Model& md, int k, uint32_t phase)
{
    // A bump is worth two samples and a clear half bit one more. 25 bumps with the bit clear make
    // 51, which is past half the cycle and so becomes -29.
    const int raw = 2 * md.bumps[k] + ((phase & kPhaseHalfBit) ? 0 : 1);
    int v = ((raw % kCycle) + kCycle) % kCycle;
    return v >= kCycle / 2 ? v - kCycle : v;
}

void stepEdge()
{
    // Called without the model's lock, since stepPlanFrame takes that lock and a std::mutex cannot
    // be taken twice by one thread. A frame is counted only if the acquisition side accepts the
    // edge.
    if (acqboard::acqSideStepFrame()) {
        Model& md = model();
        Hold hold(md.m);
        ++md.frames;
    }
}

}  // namespace

namespace acqboard {

void stepGenInstall()
{
    static boardsim::RunOnce once;
    once([] {
        boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * kStepWord, 4,
                             {[](uint32_t offset, int size) {
                                  Model& md = model();
                                  Hold hold(md.m);
                                  return acqboard::laneRead(md.latch, offset, size);
                              },
                              [](uint32_t offset, int size, uint32_t value) {
                                  bool edge = false;
                                  {
                                      Model& md = model();
                                      Hold hold(md.m);
                                      const uint32_t old = md.latch;
                                      md.latch = acqboard::laneWrite(md.latch, offset, size, value);
                                      // The step fires on HFSTEP falling from 1 to 0, judged with
                                      // the oscillator bit as just stored: a store that clears
                                      // HFSTEP and sets OSCON gives no edge. The latch is updated
                                      // either way.
                                      edge = (old & kHfStepBit) && !(md.latch & kHfStepBit) && !md.noTrigger &&
                                             !(md.latch & kOsconBit);
                                  }
                                  if (edge)
                                      stepEdge();
                              }});
    });
}

bool stepHoldsFrames()
{
    // With the calibration oscillator on, the HFSTEP path carries its sine instead.
    {
        Model& md = model();
        Hold hold(md.m);
        if (md.latch & kOsconBit)
            return false;
    }
    return frontEndPreampBandwidth(0) == kHfStepBandwidth;
}

StepFramePlan stepPlanFrame(uint32_t first, uint32_t bytes)
{
    // What the frame needs of the board is read before the model's lock.
    StepFramePlan p;
    double move[4];
    for (int k = 0; k < 4; ++k) {
        p.stepped[k] = frontEndPreampBandwidth(demuxAcqSimChannelOf(k)) == kHfStepBandwidth;
        // Holds the raw phase for now; the loop under the lock turns it into a move in samples.
        move[k] = phaseOf(k);
    }
    double hidden[4], u = 0.0;
    {
        Model& md = model();
        Hold hold(md.m);
        for (int k = 0; k < 4; ++k) {
            hidden[k] = md.hidden[k];
            move[k] = moveOf(md, k, static_cast<uint32_t>(move[k]));
        }
        // One random offset serves all four demultiplexers, so their crossings differ only by
        // hidden error and move.
        u = uniform(md);
        p.low = md.low;
        p.high = md.high;
    }
    p.length = bytes >= 4096 ? bytes : 32768;
    // The step is aimed a quarter of the way into the frame, plus a fraction of a sample that
    // changes from frame to frame.
    const double ideal = first + p.length / 4.0 + u;
    const double latchPs = (ideal + kLatchLagSamples) * kSamplePs - kLatchLeadPs;
    // The address is latched on whole clocks of four samples, and the interpolator measures what
    // is left to the next clock. With first 0, length 32768 and u 0.5, the ideal is 8192.5 and the
    // latch falls at 7697750 ps: 2405 clocks, 1450 ps left, address 9620 - 20 = 9600.
    const double clocks = std::floor(latchPs / kTiClockPs);
    const double tiPs = kTiClockPs - (latchPs - clocks * kTiClockPs);   // (0, 3200]
    p.address = static_cast<uint32_t>(4 * static_cast<int64_t>(clocks) - 4 * kBtlBits);
    p.btlBits = kBtlBits;
    p.tiCount = tiInterpCountFor(0, tiPs / kTiClockPs);
    // Bumping cancels the hidden error in whole samples: 2490 ps is 3.1125 samples, so a move of 3
    // leaves 0.1125.
    for (int k = 0; k < 4; ++k)
        p.crossing[k] = ideal + hidden[k] / kSamplePs - move[k];
    // The crossings are kept relative to the latched address for demuxStepSimCrossing. The lock is
    // taken anew because the interpolator count was worked out without it.
    Model& md = model();
    Hold hold(md.m);
    for (int k = 0; k < 4; ++k)
        md.crossing[k] = p.crossing[k] - p.address;
    return p;
}

uint8_t stepSample(const StepFramePlan& p, int k, int64_t address)
{
    double level = p.low;
    if (p.stepped[k]) {
        const double length = p.length;
        // The distance is folded to within half a length of the crossing, so addresses a whole
        // length apart read the same. The half before the crossing is low and the half after it is
        // high.
        double d = std::fmod(static_cast<double>(address) - p.crossing[k], length);
        if (d >= length / 2)
            d -= length;
        else if (d < -length / 2)
            d += length;
        // A straight ramp centred on the crossing, where f is 0.5: levels -60 and 60 give 0 there.
        double f = 0.5 + d * kSamplePs / DEMUX_STEP_SIM_RISE_PS;
        f = f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
        level = p.low + (p.high - p.low) * f;
    }
    long v = std::lround(level);
    // The levels are set without a range check, so the result is held to what a signed byte can
    // carry.
    v = v < -128 ? -128 : v > 127 ? 127 : v;
    return static_cast<uint8_t>(static_cast<int8_t>(v));
}

void stepDemuxStored(int k, uint32_t word, uint32_t before, uint32_t after)
{
    // Only a rise of the toggle bit counts; storing 1 over 1 does nothing, so software must clear
    // it between bumps.
    if (word != kToggleBump.word || !(after & kToggleBump.mask()) || (before & kToggleBump.mask()))
        return;
    Model& md = model();
    Hold hold(md.m);
    // Forty bumps of two samples make the full cycle of 80, which is the same as none.
    md.bumps[k & 3] = (md.bumps[k & 3] + 1) % (kCycle / 2);
}

}  // namespace acqboard

int demuxStepSimSetPhaseError(int demux, double picoseconds)
{
    if (demux < 0 || demux > 3)
        return -1;
    Model& md = model();
    Hold hold(md.m);
    // Takes effect when the next frame is planned; a plan already made keeps its crossings.
    md.hidden[demux] = picoseconds;
    return 0;
}

void demuxStepSimSetNoTrigger(int on)
{
    Model& md = model();
    Hold hold(md.m);
    // The register still stores and reads back as usual, but its falling edge starts no frame.
    md.noTrigger = on != 0;
}

void demuxStepSimSetLevels(int low, int high)
{
    Model& md = model();
    Hold hold(md.m);
    md.low = low;
    md.high = high;
}

int demuxStepSimMove(int demux)
{
    // -99 lies outside the range of moves, -40 to 39, so it cannot be taken for a result.
    if (demux < 0 || demux > 3)
        return -99;
    const uint32_t phase = phaseOf(demux);
    Model& md = model();
    Hold hold(md.m);
    return moveOf(md, demux, phase);
}

int demuxStepSimBumps(int demux)
{
    if (demux < 0 || demux > 3)
        return -99;
    Model& md = model();
    Hold hold(md.m);
    return md.bumps[demux];
}

double demuxStepSimCrossing(int demux)
{
    if (demux < 0 || demux > 3)
        return 0.0;
    Model& md = model();
    Hold hold(md.m);
    // In samples from the latched address, and negative when the step lies before it. It stays 0
    // until a frame has been planned.
    return md.crossing[demux];
}

int demuxStepSimFrames()
{
    Model& md = model();
    Hold hold(md.m);
    return md.frames;
}

void demuxStepSimReset()
{
    Model& md = model();
    Hold hold(md.m);
    for (int k = 0; k < 4; ++k) {
        md.hidden[k] = kDefaultErrors[k];
        md.bumps[k] = 0;
        md.crossing[k] = 0.0;
    }
    md.noTrigger = false;
    md.low = -60;
    md.high = 60;
    // Restarting the generator makes the offsets repeat from run to run. The stored GTL word is
    // left as it is, since it mirrors a register and not a test setting.
    md.state = kSeed;
    md.frames = 0;
}

SHELL_FUNC(demuxStepSimSetPhaseError);
SHELL_FUNC(demuxStepSimSetNoTrigger);
SHELL_FUNC(demuxStepSimSetLevels);
SHELL_FUNC(demuxStepSimMove);
SHELL_FUNC(demuxStepSimBumps);
SHELL_FUNC(demuxStepSimFrames);
SHELL_FUNC(demuxStepSimReset);
