// The trigger model of the simulated board (trigger_sim.h). Register reads happen
// before the model's lock is taken: the register files and the acquisition side have
// their own lock, which is always taken first.
#include "trigger_sim.h"
#include "run_once.h"
#include "input_signal_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <vector>

#include "acqboard.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "demux_acq_sim.h"
#include "demux_board.h"
#include "front_end_sim.h"
#include "shellSym.h"
#include "sysLib.h"
#include "sysLib.h"
#include "trigger_board.h"
#include "trigger_pulse_board.h"

using acqboard::btlField;
using acqboard::FieldPlace;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnit = 0.4e-9;               // the board's time unit, seconds
constexpr double kTiClock = 8.0;               // 3.2 ns in units
constexpr double kDelayPipeline = 40.0;        // 16 ns in units
constexpr double kPlainSampleUnits = 50.0;     // a sample without a decimation factor
constexpr int64_t kSineReference = 50;         // channel k's period: 50 x (50 + 25 k) units
constexpr double kCodesPerDivision = 25.0;
constexpr double kEdgeTolerance = 1e-6;        // of a period: edges this close are one

constexpr unsigned kComparatorPort = 200;
constexpr unsigned kExtlPort = 205;
constexpr unsigned kComparatorStrobe = 1u << 0;

constexpr uint32_t kStatusWord = 0x44;
constexpr uint32_t kLatchResetWord = 0x79;
constexpr uint32_t kForceWord = 0xEE;
constexpr uint32_t kDbeCounterWord = 0x5F;
constexpr uint32_t kDbtCounterWord = 0x65;

// GTL status bits (word 0x44).
constexpr uint32_t kMainStatus = 1u << 1 | 1u << 3 | 1u << 6;      // MTRIGPK, MTIDONE, MTRIG
constexpr uint32_t kDelayedStatus = 1u << 2 | 1u << 4 | 1u << 7;   // DTRIGPK, DTIDONE, DTRIG
constexpr uint32_t kHoldoffNow = 1u << 5;                           // EPTHO, the holdoff's state
constexpr uint32_t kHoldoffLatch = 1u << 0;                         // EPTHOPK

// DAC chain indices of the level DACs.
constexpr int kTrigLevel[4] = {32, 34, 28, 29};
constexpr int kTrigDelayLevel[2] = {33, 35};
// Hysteresis DACs of the comparator chips 0-3 (main 1/2, delayed 1/2, main 3/4, delayed 3/4).
constexpr int kHysteresisDac[4] = {36, 37, 38, 39};
// The line comparator: its input is the line sample centred on the AuxBias DAC
// (chain 15) through the line path's divider, so the firmware's bias of 512 puts the
// middle at its line level 392; it compares with TrigLevel 3 (chain 29).
constexpr int kAuxBiasDac = 15;
constexpr int kLineLevel = 3;
constexpr double kLineBiasScale = 392.0 / 512.0;
constexpr double kLineAmplitude = 0.05;   // of full scale

constexpr FieldPlace kMsrc = btlField("MSRC");
constexpr FieldPlace kDtrigSrc = btlField("DTRIGSRC");
constexpr FieldPlace kMevntHsrc = btlField("MEVNTHSRC");
constexpr FieldPlace kDevntHsrc = btlField("DEVNTHSRC");
constexpr FieldPlace kRunMsrc = btlField("RUNMSRC");
constexpr FieldPlace kDenSrc = btlField("DENSRC");
constexpr FieldPlace kDmode = btlField("DMODE");
constexpr FieldPlace kDbtx = btlField("DBTX");
constexpr FieldPlace kDbex3 = btlField("DBEX3");
constexpr FieldPlace kHobt = btlField("HOBT");
constexpr FieldPlace kMisc3 = btlField("MISC3");
constexpr FieldPlace kEventD = btlField("EVENTD");
constexpr FieldPlace kRuntPos = btlField("MENRUNTPOS");
constexpr FieldPlace kRuntNeg = btlField("MENRUNTNEG");
constexpr FieldPlace kEdgePos = btlField("MENEDGEPOS");
constexpr FieldPlace kEdgeNeg = btlField("MENEDGENEG");
constexpr FieldPlace kLogicEnable[4] = {btlField("MCLKSRCSEL1"), btlField("MCLKSRCSEL2"), btlField("MCLKSRCSEL3"),
                                        btlField("MCLKSRCSEL4")};
constexpr FieldPlace kLogicInvert[4] = {btlField("MINPUT1"), btlField("MINPUT2"), btlField("MINPUT3"),
                                        btlField("MINPUT4")};
constexpr FieldPlace kAndNand = btlField("MANDNAND");
constexpr FieldPlace kClock34 = btlField("MCLKSRC34");

constexpr uint32_t kAcqControlWord = 0x45;
// The reference oscillator's 100 MHz divided by 8 (REFOSC/8), in units; its pulses
// are half a period wide.
constexpr double kFastEdgePeriod = 80e-9 / kUnit;
constexpr int kFastEdgeSource = 4;   // the pulse source of the fast edge
constexpr uint32_t kHsrcPulse = 2;   // EVNTE: the extended trigger logic qualifies
constexpr int kTimeoutEither = 0xFE;  // the extended logic's either-state timeout
constexpr uint32_t kHsrcTqRunt = 1, kHsrcRunt = 3;   // runts wider than timer 1 / 2, any runt
constexpr uint32_t kHsrcSlewRate = 0;                // transition times
constexpr int kFasterThan = 0x02, kSlowerThan = 0x0A;   // the extended logic's transition bytes
constexpr uint32_t kHsrcLogic = 5, kHsrcState = 6, kHsrcNotState = 7;   // EVNTBO, STATE, NOTSTATE
constexpr int kPatternLess = 2, kPatternMore = 10, kSetupHold = 0xF1;   // extended logic bytes
constexpr double kClockToData = 3.2e-9;   // the extended logic's clock-to-data delay, seconds
constexpr double kLongestLogicPeriod = 1 << 24;   // units: a longer common period gives no events
constexpr uint32_t kEventSliver = 2;  // EVENTD SLIVERD: a sliver at each delayed-line edge
constexpr uint32_t kHsrcLine = 9, kHsrcAux = 10, kHsrcNotLine = 13, kHsrcNotAux = 14;
constexpr uint32_t kDenEvents = 2;   // EODBE
constexpr uint32_t kDmodeTriggerable = 1;

struct Chip {
    bool loaded = false;
    unsigned schmitt = 0, filter = 0, output = 0;   // OutputSource: 0 OFF, 1 INPUT1, 2 INPUT2
};

struct Sine {
    double period;   // units
    double amplitude, offset;
};

struct Model {
    std::mutex m;
    uint64_t comparatorBits = 0;
    uint64_t comparatorCount = 0;   // bits since the last strobe
    int extl = -1;
    Chip chip[4];
    bool active = false;
    Sine aux{2500.0, 0.0, 0.0};
    Sine line{0.02 / kUnit, kLineAmplitude, 0.0};
    uint32_t status = 0;         // the latches
    bool holdoffEnded = false;   // EPTHO: no latch, the state since the last arming
    bool forcePending = false;
    // The free-running main-event logic and the acquisitions, in absolute units.
    double nextArm = 0.0;
    bool haveMain = false;
    double lastMain = 0.0;
    int64_t mainEvents = 0, mainEdges = 0;
    double mainInterval = 0.0;
    int mainPhase = 0;
    int64_t delayedEvents = 0, lastDelayEdges = 0;
    double lastDelay = 0.0;
    int64_t acqTriggers = 0, autoTriggers = 0, forced = 0;
    // The comparators' hysteresis window in divisions: gain x DAC code + offset.
    double hystGain = 0.0, hystOffset = 0.0;
    double fastEdgePeriod = 0.0;   // units at REFOSC/8; 0: the reference's 80 ns
};

Model& model()
{
    static auto* m = new Model;   // board threads may reach it while the process exits
    return *m;
}

using Hold = std::lock_guard<std::mutex>;

// ---- the comparator chips -------------------------------------------------------

// A chip's control byte as the chip takes it: bit 7 output on, bit 2 INPUT2 (inverted
// on the delayed chips 1 and 3, which carry bit 1), bits 3-4 the filter, bit 5 the
// Schmitt trigger.
Chip decodeChip(unsigned byte, bool delayedPair)
{
    if (delayedPair)
        byte ^= 0x04;
    Chip c;
    c.loaded = true;
    c.schmitt = (byte >> 5) & 1;
    c.filter = (byte >> 3) & 3;
    c.output = (byte & 0x80) ? ((byte & 0x04) ? 2 : 1) : 0;
    return c;
}

// A load is the last 16 bits shifted in before DSTRB0 rises: the far chip's byte (2 or
// 3) first, then the near one's (0 or 1); bit 1 of both says which pair. Fewer bits
// (the comparator read-back) or bytes of different pairs load nothing.
void loadComparators(Model& md)
{
    if (md.comparatorCount < 16)
        return;
    const unsigned far = static_cast<unsigned>(md.comparatorBits >> 8) & 0xFF;
    const unsigned near = static_cast<unsigned>(md.comparatorBits) & 0xFF;
    const unsigned pair = (near >> 1) & 1;
    if (((far >> 1) & 1) != pair)
        return;
    md.chip[pair] = decodeChip(near, pair != 0);
    md.chip[pair + 2] = decodeChip(far, pair != 0);
    md.active = true;
}

// ---- registers ------------------------------------------------------------------

uint32_t windowWord(uint32_t word) { return __builtin_bswap32(sysBusRead32(ACQBOARD_GTL_BASE + 4 * word)); }

// A row of a long counter: its BTL nibble and six GTL bytes.
double longCount(uint32_t nibble, uint32_t firstByteWord)
{
    double n = 0.0;
    for (int k = 5; k >= 0; --k)
        n = n * 256.0 + static_cast<double>(windowWord(firstByteWord + static_cast<uint32_t>(k)) & 0xFF);
    return n * 16.0 + static_cast<double>(nibble & 0xF);
}

struct Registers {
    uint32_t msrc, dtrigSrc, mevntHsrc, devntHsrc, runDelayed, denSrc, dmode, misc3, eventD;
    uint32_t runtPos, runtNeg, edgePos, edgeNeg;
    uint32_t logicEnable[4], logicInvert[4], nand, clock3;   // clock3: MCLKSRC34 EVNT3
    uint32_t fedgeSel;       // GTL word 0x45 bits 5-6
    double holdoff;          // units
    double delayTime;        // units
    double delayEvents;
    uint16_t trigLevel[4], trigDelayLevel[2];
    uint16_t auxBias;
    uint16_t hysteresis[4];   // by comparator chip
    double slope[4], offset[4];   // channel A/D input in divisions: slope x s + offset
};

// Read without the model's lock (the register files take the demux lock).
Registers readRegisters()
{
    Registers r{};
    r.msrc = acqboard::btlFieldGet(kMsrc);
    r.dtrigSrc = acqboard::btlFieldGet(kDtrigSrc);
    r.mevntHsrc = acqboard::btlFieldGet(kMevntHsrc);
    r.devntHsrc = acqboard::btlFieldGet(kDevntHsrc);
    r.runDelayed = acqboard::btlFieldGet(kRunMsrc);
    r.denSrc = acqboard::btlFieldGet(kDenSrc);
    r.dmode = acqboard::btlFieldGet(kDmode);
    r.misc3 = acqboard::btlFieldGet(kMisc3);
    r.eventD = acqboard::btlFieldGet(kEventD);
    r.runtPos = acqboard::btlFieldGet(kRuntPos);
    r.runtNeg = acqboard::btlFieldGet(kRuntNeg);
    r.edgePos = acqboard::btlFieldGet(kEdgePos);
    r.edgeNeg = acqboard::btlFieldGet(kEdgeNeg);
    for (int k = 0; k < 4; ++k) {
        r.logicEnable[k] = acqboard::btlFieldGet(kLogicEnable[k]);
        r.logicInvert[k] = acqboard::btlFieldGet(kLogicInvert[k]);
    }
    r.nand = acqboard::btlFieldGet(kAndNand);
    r.clock3 = acqboard::btlFieldGet(kClock34);
    r.fedgeSel = (__builtin_bswap32(sysBusRead32(ACQBOARD_GTL_BASE + 4 * kAcqControlWord)) >> 5) & 3;
    double hold = 0.0;
    for (int k = 7; k >= 0; --k) {
        const FieldPlace e{kHobt.word + static_cast<uint32_t>(k), kHobt.bit, kHobt.width, 1};
        hold = hold * 64.0 + acqboard::btlFieldGet(e);
    }
    r.holdoff = hold * kTiClock;
    r.delayTime = kDelayPipeline + longCount(acqboard::btlFieldGet(kDbtx), kDbtCounterWord) * kTiClock;
    r.delayEvents = longCount(acqboard::btlFieldGet(kDbex3), kDbeCounterWord);
    for (int k = 0; k < 4; ++k)
        r.trigLevel[k] = acqboard::frontEndDacValue(kTrigLevel[k]);
    for (int k = 0; k < 2; ++k)
        r.trigDelayLevel[k] = acqboard::frontEndDacValue(kTrigDelayLevel[k]);
    r.auxBias = acqboard::frontEndDacValue(kAuxBiasDac);
    for (int k = 0; k < 4; ++k)
        r.hysteresis[k] = acqboard::frontEndDacValue(kHysteresisDac[k]);
    for (int ch = 0; ch < 4; ++ch) {
        r.offset[ch] = frontEndSimDivisions(ch, 0.0);
        r.slope[ch] = frontEndSimDivisions(ch, 1.0) - r.offset[ch];
    }
    return r;
}

// ---- sources and edges -------------------------------------------------------------

// A periodic source: its period and the phase (periods, in [-0.25, 0.75)) of the
// edges the event logic takes.
struct Edges {
    bool valid = false;
    double period = 0.0;
    double phase = 0.0;
    std::vector<double> phases;   // several events a period (ascending, phase the first); else empty
    int channel = -1;
    bool patterned = false;   // a pattern replaces the source channel's input
};

// Phase of the edge where a sine of that amplitude and offset crosses the level,
// rising or falling; none when it never crosses.
// With a hysteresis window of 2 x half around the level the signal must leave the
// whole window: an upward edge switches at level + half, a downward one at level - half.
Edges crossing(double amplitude, double offset, double level, bool falling, double period, double half = 0.0)
{
    Edges e;
    if (amplitude == 0.0 || period <= 0.0)
        return e;
    if (half > 0.0) {
        const double far = falling ? level + half : level - half;   // the side it re-arms on
        if (std::fabs(far - offset) > std::fabs(amplitude))
            return e;
        level = falling ? level - half : level + half;
    }
    const double y = (level - offset) / amplitude;
    if (y < -1.0 || y > 1.0)
        return e;
    const double a = std::asin(y);
    const bool rising = amplitude > 0.0 ? !falling : falling;   // of the sine itself
    double phase = (rising ? a : kPi - a) / (2.0 * kPi);
    if (phase >= 0.75)
        phase -= 1.0;
    e.valid = true;
    e.period = period;
    e.phase = phase;
    return e;
}

// The same for a channel with a signal model: the first phase of the period where
// offset + slope x value crosses the level in the direction asked, from a scan of
// the model (none when it never crosses; with hysteresis the signal must have left
// the window on the other side first).
double wrapPhase(double periods);

Edges modelCrossing(int ch, double slope, double offset, double level, bool falling, double period, double half)
{
    Edges e;
    if (slope == 0.0 || period <= 0.0)
        return e;
    constexpr int kSteps = 8192;
    auto at = [&](int i) { return offset + slope * acqboard::inputSignalValue(ch, static_cast<double>(i) / kSteps); };
    const double arm = falling ? level + half : level - half;     // the side it re-arms on
    const double fire = falling ? level - half : level + half;
    bool armed = false;
    std::vector<double> phases;
    // Two periods: the first arms, the crossings of the second are the edges. A
    // pattern of bits has several a period; the trigger takes the first after it arms.
    for (int i = 0; i < 2 * kSteps; ++i) {
        const double v = at(i % kSteps);
        if (falling ? v > arm : v < arm)
            armed = true;
        const double next = at((i + 1) % kSteps);
        const bool crosses = falling ? (v > fire && next <= fire) : (v < fire && next >= fire);
        if (armed && crosses) {
            armed = false;
            if (i >= kSteps)
                phases.push_back(wrapPhase((static_cast<double>(i - kSteps) + (fire - v) / (next - v)) / kSteps));
        }
    }
    if (phases.empty())
        return e;
    std::sort(phases.begin(), phases.end());
    e.valid = true;
    e.period = period;
    e.phase = phases.front();
    if (phases.size() > 1)
        e.phases = phases;
    return e;
}

// The chip compares its input scaled by its gain (fractions of full scale a division,
// the same the DC model and the firmware's calibration constants use) with the DAC.
double levelDivisions(int chipIndex, const Chip& c, bool falling, uint16_t code)
{
    const double div = acqboard::triggerCompLevelDivisions(chipIndex, c.output == 2 ? 1 : 0, c.filter, falling,
                                                           static_cast<double>(code) / 4095.0);
    return std::round(div * kCodesPerDivision) / kCodesPerDivision;   // to the A/D code
}

// The source an event selects: event 0 main, 1 delayed.
Edges sourceEdges(const Model& md, const Registers& r, int event, unsigned patterned)
{
    const uint32_t src = event == 0 ? r.msrc : r.dtrigSrc;
    const uint32_t hsrc = event == 0 ? r.mevntHsrc : r.devntHsrc;
    // The extended trigger logic takes the main event line (or the fast edge) whatever
    // MSRC's edge bit says: the pulse classes program it without.
    const bool intoPulseLogic = event == 0 && hsrc == kHsrcPulse;
    if ((src & 4) || intoPulseLogic) {
        if (r.misc3) {
            // The GTL's fast-edge generator: a square wave at REFOSC/8 or REFOSC/16,
            // none while it is LOW or stepped by hand (FEDGEWR).
            if (r.fedgeSel < 2)
                return {};
            Edges e;
            e.valid = true;
            const double refOver8 = md.fastEdgePeriod > 0.0 ? md.fastEdgePeriod : kFastEdgePeriod;
            e.period = r.fedgeSel == 2 ? refOver8 : 2.0 * refOver8;
            e.phase = (src & 2) ? 0.5 : 0.0;
            e.channel = kFastEdgeSource;
            return e;
        }
        const int chipIndex = (event == 0 ? 0 : 1) + ((src & 1) ? 2 : 0);
        const Chip& c = md.chip[chipIndex];
        if (!c.loaded || c.output == 0)
            return {};
        const int ch = (chipIndex >= 2 ? 2 : 0) + (c.output == 2 ? 1 : 0);
        if (patterned & (1u << ch)) {
            Edges none;
            none.patterned = true;
            return none;
        }
        const uint16_t code = event == 0 ? r.trigLevel[chipIndex >= 2 ? 1 : 0] : r.trigDelayLevel[chipIndex >= 2 ? 1 : 0];
        const bool acCoupled = c.filter == 1;   // LFR: the comparator loses the offset
        double period = static_cast<double>(acqboard::inputSignalPeriodUnits(ch, kSineReference * (50 + 25 * ch)));
        if (!acqboard::triggerChannelInput(ch, &period))
            return {};
        const double window = md.hystGain * r.hysteresis[chipIndex] + md.hystOffset;
        if (acqboard::inputSignalOn(ch)) {
            Edges e = modelCrossing(ch, r.slope[ch], acCoupled ? 0.0 : r.offset[ch],
                                    levelDivisions(chipIndex, c, (src & 2) != 0, code), (src & 2) != 0, period,
                                    std::max(0.0, window) / 2.0);
            e.channel = ch;
            return e;
        }
        Edges e = crossing(r.slope[ch], acCoupled ? 0.0 : r.offset[ch], levelDivisions(chipIndex, c, (src & 2) != 0, code),
                           (src & 2) != 0,
                           period, std::max(0.0, window) / 2.0);
        e.channel = ch;
        return e;
    }
    if (hsrc == kHsrcAux || hsrc == kHsrcNotAux) {
        const double fraction = static_cast<double>(4095 - std::min<int>(r.trigLevel[2], 4095)) / 4095.0;
        return crossing(md.aux.amplitude, md.aux.offset, (fraction - 0.5) * 10.0, hsrc == kHsrcNotAux,
                        md.aux.period);
    }
    if (hsrc == kHsrcLine || hsrc == kHsrcNotLine) {
        const double centre = r.auxBias / 4095.0 * kLineBiasScale + md.line.offset;
        return crossing(md.line.amplitude, centre, r.trigLevel[kLineLevel] / 4095.0, hsrc == kHsrcNotLine,
                        md.line.period);
    }
    return {};
}

double edgeIndex(const Edges& e, double phase, double t) { return t / e.period - phase; }

// The first edge at or after t.
double firstEdgeFrom(const Edges& e, double t)
{
    if (e.phases.size() <= 1)
        return (std::ceil(edgeIndex(e, e.phase, t) - kEdgeTolerance) + e.phase) * e.period;
    double first = HUGE_VAL;
    for (double p : e.phases)
        first = std::min(first, (std::ceil(edgeIndex(e, p, t) - kEdgeTolerance) + p) * e.period);
    return first;
}

// Edges in (a, b].
int64_t edgesBetween(const Edges& e, double a, double b)
{
    int64_t n = 0;
    for (double p : e.phases.empty() ? std::vector<double>{e.phase} : e.phases)
        n += static_cast<int64_t>(std::floor(edgeIndex(e, p, b) + kEdgeTolerance) -
                                  std::floor(edgeIndex(e, p, a) + kEdgeTolerance));
    return n;
}

// A phase (periods) brought into [-0.25, 0.75), the range every source's phase is in.
double wrapPhase(double periods) { return periods - std::floor(periods + 0.25); }

// The phase of an edge at t.
double phaseAt(const Edges& e, double t)
{
    if (e.phases.size() <= 1)
        return e.phase;
    return wrapPhase(t / e.period);
}

// Several events a period: the free-running logic's chain from `first`, each event
// the first at least the holdoff after the one before, up to the first at or after
// `arm`. The chain's next event depends only on the phase it is at, so it repeats
// once a phase comes again: whole rounds are skipped. Gives the events before the
// taken one and the one before it.
double chainTo(const Edges& e, double first, double arm, double holdoff, double* events, double* previous)
{
    const double gap = std::max(holdoff, e.period * 1e-3);
    const std::size_t k = e.phases.size();
    std::vector<double> seenAt(k, -1.0), seenEvents(k, 0.0);
    bool skipped = false;
    double t = first, n = 0.0, before = first - e.period;
    while (t < arm) {
        const double ph = phaseAt(e, t);
        std::size_t i = 0;
        while (i + 1 < k && std::fabs(e.phases[i] - ph) > 1e-6)
            ++i;
        if (!skipped && seenAt[i] >= 0.0) {
            const double round = t - seenAt[i];
            const double rounds = std::floor((arm - t) / round);
            if (rounds > 0.0) {
                t += rounds * round;
                before += rounds * round;
                n += rounds * (n - seenEvents[i]);
            }
            skipped = true;
            if (t >= arm)
                break;
        }
        seenAt[i] = t;
        seenEvents[i] = n;
        before = t;
        t = firstEdgeFrom(e, t + gap);
        n += 1.0;
    }
    *events = n;
    *previous = before;
    return t;
}

// The main event the acquisition armed at md.nextArm takes, counting the events and
// edges of the free-running logic up to it.
double nextMainEvent(Model& md, const Edges& e, double holdoff)
{
    const double arm = md.nextArm;
    if (e.phases.size() > 1) {
        const double first =
            md.haveMain ? firstEdgeFrom(e, md.lastMain + std::max(holdoff, e.period * 1e-3)) : firstEdgeFrom(e, arm);
        double events = 0.0, previous = 0.0;
        const double main = first < arm ? chainTo(e, first, arm, holdoff, &events, &previous) : first;
        md.mainEvents += static_cast<int64_t>(events) + 1;
        md.mainEdges += md.haveMain ? edgesBetween(e, md.lastMain, main) : edgesBetween(e, arm - e.period * 1e-3, main);
        if (events > 0.0)
            md.mainInterval = main - previous;
        else if (md.haveMain)
            md.mainInterval = main - md.lastMain;
        md.haveMain = true;
        md.lastMain = main;
        md.mainPhase = static_cast<int>(std::lround(phaseAt(e, main) * 1000.0));
        return main;
    }
    const double step = std::max(1.0, std::ceil(holdoff / e.period - kEdgeTolerance)) * e.period;
    double first;
    if (md.haveMain)
        first = firstEdgeFrom(e, md.lastMain + std::max(holdoff, e.period * 1e-3));
    else
        first = firstEdgeFrom(e, arm);
    double events = 0.0;
    if (first < arm)
        events = std::ceil((arm - first) / step - kEdgeTolerance);
    const double main = first + events * step;
    md.mainEvents += static_cast<int64_t>(events) + 1;
    if (md.haveMain) {
        md.mainEdges += edgesBetween(e, md.lastMain, main);
        md.mainInterval = events > 0.0 ? step : first - md.lastMain;
    } else {
        md.mainEdges += edgesBetween(e, arm - e.period * 1e-3, main);
    }
    md.haveMain = true;
    md.lastMain = main;
    md.mainPhase = static_cast<int>(std::lround(e.phase * 1000.0));
    return main;
}

// The delayed event after a main event at `mainAt` (the frame's own time line); false
// when the delayed source gives none.
bool delayedEvent(Model& md, const Registers& r, const Edges& b, double mainAt, double* at)
{
    int64_t edges = 0;
    if (r.denSrc == kDenEvents) {
        if (!b.valid)
            return false;
        const double n = std::max(1.0, r.delayEvents);
        *at = firstEdgeFrom(b, mainAt + b.period * 1e-3) + (n - 1.0) * b.period;
        edges = static_cast<int64_t>(n);
    } else if (r.dmode == kDmodeTriggerable) {
        if (!b.valid)
            return false;
        *at = firstEdgeFrom(b, mainAt + r.delayTime);
        edges = edgesBetween(b, mainAt, *at);
    } else {
        *at = mainAt + r.delayTime;
        edges = b.valid ? edgesBetween(b, mainAt, *at) : 0;
    }
    ++md.delayedEvents;
    md.lastDelay = *at - mainAt;
    md.lastDelayEdges = edges;
    return true;
}

bool timedClass(const Registers& r)
{
    return r.mevntHsrc == kHsrcPulse || r.mevntHsrc == kHsrcTqRunt || (!(r.msrc & 4) && r.mevntHsrc == kHsrcSlewRate);
}

// Where a channel chip's comparator sees the sine: the level against the sine's
// offset and amplitude (divisions), the period and the rising crossing's phase.
struct ChipView {
    bool on = false;
    int channel = -1;
    double period = 0.0;
    double y = 0.0;       // (level - offset) / amplitude: beyond +-1 never crossed
    double rising = 0.0;  // phase of the rising crossing, when crossed
};

ChipView chipView(const Model& md, const Registers& r, int chipIndex, uint16_t code)
{
    ChipView v;
    const Chip& c = md.chip[chipIndex];
    if (!c.loaded || c.output == 0)
        return v;
    v.channel = (chipIndex >= 2 ? 2 : 0) + (c.output == 2 ? 1 : 0);
    v.period = static_cast<double>(kSineReference * (50 + 25 * v.channel));
    if (!acqboard::triggerChannelInput(v.channel, &v.period) || r.slope[v.channel] == 0.0)
        return v;
    const double offset = c.filter == 1 ? 0.0 : r.offset[v.channel];
    v.y = (levelDivisions(chipIndex, c, false, code) - offset) / r.slope[v.channel];
    v.on = true;
    if (std::fabs(v.y) <= 1.0) {
        const Edges e = crossing(r.slope[v.channel], offset, levelDivisions(chipIndex, c, false, code), false, v.period);
        v.rising = e.phase;
    }
    return v;
}

void sortUnique(std::vector<double>* v, double tolerance)
{
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end(), [&](double a, double b) { return b - a < tolerance; }), v->end());
}

// Events at times (units) in one common period: as a source's edges.
Edges eventsOf(std::vector<double> times, double period, int channel)
{
    if (times.empty() || period <= 0.0)
        return {};
    std::vector<double> phases;
    for (double t : times)
        phases.push_back(wrapPhase(t / period));
    sortUnique(&phases, 1e-9);
    Edges e;
    e.valid = true;
    e.period = period;
    e.phase = phases.front();
    if (phases.size() > 1)
        e.phases = phases;
    e.channel = channel;
    return e;
}

// Runts: the main comparator holds the low threshold, the delayed one (on the same
// channel) the high one. A positive runt crosses the low one upward and falls back
// without reaching the high one, and fires where it falls back; a negative runt
// crosses the high one downward and comes back without reaching the low one, and
// fires where it comes back. MENRUNTPOS and MENRUNTNEG enable them; TQRUNT takes only
// those wider than timer 1 (positive) or timer 2 (negative), the time between the
// runt's two crossings.
Edges runtEdges(const Model& md, const Registers& r, const acqboard::PulseTimers& timers)
{
    const int lowChip = (r.msrc & 1) ? 2 : 0, highChip = (r.dtrigSrc & 1) ? 3 : 1;
    const ChipView low = chipView(md, r, lowChip, r.trigLevel[lowChip >= 2 ? 1 : 0]);
    const ChipView high = chipView(md, r, highChip, r.trigDelayLevel[highChip >= 2 ? 1 : 0]);
    if (!low.on || !high.on || low.channel != high.channel || acqboard::triggerPulseTrainOn(low.channel))
        return {};
    const double seconds = low.period * kUnit;
    const bool wider = r.mevntHsrc == kHsrcTqRunt;
    std::vector<double> times;
    // The sine crosses a level at y inside (-1, 1): rising at p, falling at 0.5 - p,
    // above it for (0.5 - 2p) of the period.
    if (r.runtPos && std::fabs(low.y) < 1.0 && high.y >= 1.0) {
        const double width = (0.5 - 2.0 * low.rising) * seconds;
        if (!wider || width > timers.t1)
            times.push_back((0.5 - low.rising) * low.period);
    }
    if (r.runtNeg && std::fabs(high.y) < 1.0 && low.y <= -1.0) {
        const double width = seconds - (0.5 - 2.0 * high.rising) * seconds;
        if (!wider || width > timers.t2)
            times.push_back(high.rising * low.period);
    }
    return eventsOf(times, low.period, low.channel);
}

// ---- the logic classes ----------------------------------------------------------------

// A comparator's output line: high from `rise` for `width` (periods) each period, or
// constant.
struct Wave {
    bool on = false;    // the chip is loaded and outputs a channel
    int channel = -1;
    double period = 0.0;
    bool constant = true, high = false;
    double rise = 0.0, width = 0.0;
};

// Event line k (EVNT1-EVNT4: chips 0-3) as the logic classes program the chips: chips
// 0 and 2 compare with TrigLevel 0/1, chips 1 and 3 with TrigDelayLevel 0/1. A pulse
// train from the back door replaces the sine.
Wave lineWave(const Model& md, const Registers& r, int k)
{
    const uint16_t code = (k & 1) ? r.trigDelayLevel[k >= 2 ? 1 : 0] : r.trigLevel[k >= 2 ? 1 : 0];
    const ChipView v = chipView(md, r, k, code);
    Wave w;
    if (v.channel < 0)
        return w;
    w.on = true;
    w.channel = v.channel;
    w.period = v.period;
    double trainPeriod = 0.0, trainWidth = 0.0;
    if (acqboard::triggerPulseTrain(v.channel, &trainPeriod, &trainWidth)) {
        w.period = trainPeriod;
        w.constant = false;
        w.rise = 0.0;
        w.width = trainWidth / trainPeriod;
        return w;
    }
    if (!v.on) {
        w.constant = true;   // a silent channel holds its line low
        return w;
    }
    if (v.y <= -1.0 || v.y >= 1.0) {
        w.high = v.y <= -1.0;
        return w;
    }
    w.constant = false;
    w.rise = v.rising;
    w.width = 0.5 - 2.0 * v.rising;
    return w;
}

bool waveHigh(const Wave& w, double t)
{
    if (w.constant)
        return w.high;
    const double x = t / w.period - w.rise;
    return x - std::floor(x) < w.width;
}

// The period all the waves repeat in: the least common multiple of their periods in
// whole units; 0 when there is none short enough.
double commonPeriod(const std::vector<const Wave*>& waves)
{
    int64_t l = 1;
    for (const Wave* w : waves) {
        if (w->constant)
            continue;
        const double p = std::round(w->period);
        if (p < 1.0 || std::fabs(p - w->period) > 1e-6 * w->period)
            return 0.0;
        l = std::lcm(l, static_cast<int64_t>(p));
        if (static_cast<double>(l) > kLongestLogicPeriod)
            return 0.0;
    }
    return static_cast<double>(l);
}

// The rising (or falling) edges of a wave in [0, span).
void waveEdges(const Wave& w, double span, bool rising, std::vector<double>* out)
{
    if (w.constant)
        return;
    const double start = rising ? w.rise : w.rise + w.width;
    for (double m = std::floor(-start); (m + start) * w.period < span - 1e-9; m += 1.0)
        if ((m + start) * w.period >= -1e-9)
            out->push_back(std::max(0.0, (m + start) * w.period));
}

// The main logic classes over the four event lines. Each line n with MCLKSRCSELn
// ENABLE takes part (inverted when MINPUTn is NOTEVNTn); the lines are ANDed and
// MANDNAND NAND inverts the result (a chip whose output is off holds its line low).
//   EVNTBO (pattern): the event fires where the result becomes true.
//   STATE, NOTSTATE: the clock line (EVNT4, or EVNT3 with MCLKSRC34) leaves the logic;
//     the event fires on the clock's rising (STATE) or falling (NOTSTATE) edge while
//     the result of the other lines just before it is true.
//   EVNTE with the extended logic's byte 2 (less than) or 10 (more than): the result
//     true for less or more than timer 1; the event fires where it becomes false.
// The lines' periods need a common period below 6.7 ms (whole 0.4 ns units), else no
// event fires.
Edges logicEdges(const Model& md, const Registers& r, const acqboard::PulseTimers& timers, unsigned patterned)
{
    Wave lines[4];
    std::vector<const Wave*> used;
    bool inverted[4];
    const bool state = r.mevntHsrc == kHsrcState || r.mevntHsrc == kHsrcNotState;
    const int clock = r.clock3 ? 2 : 3;
    int channel = -1;
    for (int k = 0; k < 4; ++k) {
        lines[k] = lineWave(md, r, k);
        inverted[k] = r.logicInvert[k] != 0;
        if (r.logicEnable[k] != 0 && !(state && k == clock))
            continue;
        if (!lines[k].on)
            lines[k].constant = true, lines[k].high = false;
        else if (patterned & (1u << lines[k].channel)) {
            Edges none;
            none.patterned = true;
            return none;
        }
        if (!(state && k == clock))
            used.push_back(&lines[k]);
        if (channel < 0)
            channel = lines[k].channel;
    }
    auto result = [&](double t) {
        bool v = true;
        for (int k = 0; k < 4; ++k)
            if (std::find(used.begin(), used.end(), &lines[k]) != used.end())
                v = v && (waveHigh(lines[k], t) != inverted[k]);
        return r.nand ? !v : v;
    };
    std::vector<const Wave*> all = used;
    if (state)
        all.push_back(&lines[clock]);
    const double period = commonPeriod(all);
    if (period <= 0.0)
        return {};
    std::vector<double> edges;
    for (const Wave* w : used) {
        waveEdges(*w, period, true, &edges);
        waveEdges(*w, period, false, &edges);
    }
    sortUnique(&edges, 1e-6);
    const double eps = 1e-4;   // units: just before an edge
    std::vector<double> events;
    if (state) {
        if (!lines[clock].on)
            return {};
        std::vector<double> clocks;
        waveEdges(lines[clock], period, r.mevntHsrc == kHsrcState, &clocks);
        for (double c : clocks)
            if (result(c - eps))
                events.push_back(c);
        return eventsOf(events, period, lines[clock].channel);
    }
    // The result's changes: where it differs just before and just after an edge.
    struct Change {
        double at;
        bool rises;
    };
    std::vector<Change> changes;
    for (double t : edges) {
        const bool before = result(t - eps), after = result(t + eps);
        if (before != after)
            changes.push_back({t, after});
    }
    if (changes.empty())
        return {};
    if (r.mevntHsrc == kHsrcLogic) {
        for (const Change& c : changes)
            if (c.rises)
                events.push_back(c.at);
        return eventsOf(events, period, channel);
    }
    // Time patterns: each true stretch from its rise to the next fall (round the period).
    const bool less = md.extl == kPatternLess;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (!changes[i].rises)
            continue;
        for (std::size_t j = 1; j <= changes.size(); ++j) {
            const Change& c = changes[(i + j) % changes.size()];
            if (c.rises)
                continue;
            double width = c.at - changes[i].at;
            if (width <= 0.0)
                width += period;
            const double seconds = width * kUnit;
            if (less ? seconds < timers.t1 : seconds > timers.t1)
                events.push_back(c.at);
            break;
        }
    }
    return eventsOf(events, period, channel);
}

// Setup and hold (EVNTE with the extended logic's byte 0xF1 and EVENTD SLIVERD): the
// main event line is the clock (its slope as MSRC bit 1 selects), the delayed line the
// data, each of its edges a sliver. Timer 2 is the hold time plus the logic's
// clock-to-data delay, timer 1 the setup and hold times together: a data edge less
// than the setup time before a clock edge or less than the hold time after it fires
// the event at the end of the hold time.
Edges setupHoldEdges(const Model& md, const Registers& r, const acqboard::PulseTimers& timers, unsigned patterned)
{
    const int clockChip = (r.msrc & 1) ? 2 : 0, dataChip = (r.dtrigSrc & 1) ? 3 : 1;
    const Wave clock = lineWave(md, r, clockChip), data = lineWave(md, r, dataChip);
    if (!clock.on || !data.on || clock.constant || data.constant)
        return {};
    if (patterned & (1u << clock.channel | 1u << data.channel)) {
        Edges none;
        none.patterned = true;
        return none;
    }
    const double period = commonPeriod({&clock, &data});
    if (period <= 0.0)
        return {};
    const double hold = (timers.t2 - kClockToData) / kUnit;
    const double setup = timers.t1 / kUnit - hold;
    std::vector<double> clocks, dataEdges;
    waveEdges(clock, period, (r.msrc & 2) == 0, &clocks);
    waveEdges(data, period, true, &dataEdges);
    waveEdges(data, period, false, &dataEdges);
    auto violates = [&](double c) {
        for (double d : dataEdges)
            for (double shift : {-period, 0.0, period})
                if (d + shift - c > -setup && d + shift - c < hold)
                    return true;
        return false;
    };
    std::vector<double> events;
    for (double c : clocks)
        if (violates(c))
            events.push_back(c + hold);
    return eventsOf(events, period, clock.channel);
}

// Transition times (MEVNTHSRC SLEWRATE): between the main comparator (the low
// threshold) and the delayed one (the high threshold) of one channel, the rise from
// low to high (MENEDGEPOS) fires where it reaches the high threshold, the fall from
// high to low (MENEDGENEG) where it reaches the low one, when faster (the extended
// logic's byte 0x02) or slower (0x0A) than timer 1; with both polarities the fall
// against timer 2.
Edges transitionEdges(const Model& md, const Registers& r, const acqboard::PulseTimers& timers)
{
    if (md.extl != kFasterThan && md.extl != kSlowerThan)
        return {};
    const int lowChip = (r.msrc & 1) ? 2 : 0, highChip = (r.dtrigSrc & 1) ? 3 : 1;
    const ChipView low = chipView(md, r, lowChip, r.trigLevel[lowChip >= 2 ? 1 : 0]);
    const ChipView high = chipView(md, r, highChip, r.trigDelayLevel[highChip >= 2 ? 1 : 0]);
    if (!low.on || !high.on || low.channel != high.channel || acqboard::triggerPulseTrainOn(low.channel) ||
        std::fabs(low.y) >= 1.0 || std::fabs(high.y) >= 1.0 || high.y <= low.y)
        return {};
    // The sine's rise and fall between two levels take as long.
    const double seconds = (high.rising - low.rising) * low.period * kUnit;
    const bool faster = md.extl == kFasterThan;
    auto passes = [&](double limit) { return faster ? seconds < limit : seconds > limit; };
    std::vector<double> times;
    if (r.edgePos && passes(timers.t1))
        times.push_back(high.rising * low.period);
    if (r.edgeNeg && passes(r.edgePos ? timers.t2 : timers.t1))
        times.push_back((0.5 - low.rising) * low.period);
    return eventsOf(times, low.period, low.channel);
}

// The main source's edges, the pulse classes applied (trigger_pulse_sim.h).
Edges mainSourceEdges(Model& md, const Registers& r, const acqboard::PulseTimers& timers, unsigned patterned)
{
    if (r.mevntHsrc == kHsrcRunt || r.mevntHsrc == kHsrcTqRunt)
        return runtEdges(md, r, timers);
    if (!(r.msrc & 4) && r.mevntHsrc == kHsrcSlewRate)
        return transitionEdges(md, r, timers);
    if (!(r.msrc & 4) && (r.mevntHsrc == kHsrcLogic || r.mevntHsrc == kHsrcState || r.mevntHsrc == kHsrcNotState))
        return logicEdges(md, r, timers, patterned);
    if (r.mevntHsrc == kHsrcPulse && (md.extl == kPatternLess || md.extl == kPatternMore))
        return logicEdges(md, r, timers, patterned);
    if (r.mevntHsrc == kHsrcPulse && md.extl == kSetupHold && r.eventD == kEventSliver)
        return setupHoldEdges(md, r, timers, patterned);
    Edges a = sourceEdges(md, r, 0, patterned);
    // An either-state timeout restarts on the slivers of the delayed event line, each
    // of its edges (EVENTD SLIVERD): its comparator carries the level.
    if (r.mevntHsrc == kHsrcPulse && md.extl == kTimeoutEither && r.eventD == kEventSliver) {
        a = sourceEdges(md, r, 1, patterned);
        a.phases.clear();
        if (a.valid && (r.dtrigSrc & 2)) {
            a.phase = wrapPhase(0.5 - a.phase);   // the rising edge of the sine, as for the main line
        }
    }
    if (r.mevntHsrc == kHsrcPulse && a.channel >= 0) {
        const acqboard::PulseSource source{a.channel, a.valid, a.period, a.phase, (r.msrc & 2) != 0};
        const acqboard::PulseEvents q = acqboard::triggerPulseEvents(source, md.extl, timers);
        a.valid = q.valid, a.period = q.period;
        a.phase = q.valid ? q.phases.front() : 0.0;
        a.phases = q.phases.size() > 1 ? q.phases : std::vector<double>{};
    }
    return a;
}

// Whether the delayed event comes after a main event at `mainAt`, its counts left alone.
bool delayedEventComes(Model& md, const Registers& r, const Edges& b, double mainAt, double* at)
{
    const int64_t events = md.delayedEvents, edges = md.lastDelayEdges;
    const double delay = md.lastDelay;
    const bool comes = delayedEvent(md, r, b, mainAt, at);
    md.delayedEvents = events;
    md.lastDelayEdges = edges;
    md.lastDelay = delay;
    return comes;
}

}  // namespace

namespace acqboard {

bool triggerFrameFindsNoTrigger(unsigned patterned)
{
    Model& md = model();
    {
        Hold hold(md.m);
        if (md.forcePending || !md.active)
            return false;
    }
    const Registers r = readRegisters();
    const PulseTimers timers = timedClass(r) ? triggerPulseTimers() : PulseTimers{};
    Hold hold(md.m);
    const Edges a = mainSourceEdges(md, r, timers, patterned);
    if (a.patterned)
        return false;
    if (!a.valid)
        return true;
    double at = 0.0;
    return r.runDelayed && !delayedEventComes(md, r, sourceEdges(md, r, 1, patterned), a.phase * a.period, &at);
}

void triggerPortBit(unsigned word, unsigned bit)
{
    Model& md = model();
    Hold hold(md.m);
    if (word == kComparatorPort) {
        md.comparatorBits = md.comparatorBits << 1 | (bit & 1);
        ++md.comparatorCount;
    } else if (word == kExtlPort) {
        md.extl = ((md.extl < 0 ? 0 : md.extl) << 1 | static_cast<int>(bit & 1)) & 0xFF;
    }
}

void triggerStrobeStore(unsigned oldValue, unsigned newValue)
{
    if (!(newValue & kComparatorStrobe) || (oldValue & kComparatorStrobe))
        return;
    Model& md = model();
    Hold hold(md.m);
    loadComparators(md);
    md.comparatorCount = 0;
}

void triggerHoldoffState(bool ended)
{
    Model& md = model();
    Hold hold(md.m);
    md.holdoffEnded = ended;
    if (ended)
        md.status |= kHoldoffLatch;
}

bool triggerForcePending()
{
    Model& md = model();
    Hold hold(md.m);
    return md.forcePending;
}

TriggerPlacement triggerPlaceFrame(double unit, uint32_t frameBytes, unsigned patterned)
{
    Model& md = model();
    const double span = static_cast<double>(frameBytes) * unit;
    {
        Hold hold(md.m);
        if (md.forcePending) {
            // Forced: the frame triggers where the board puts it, no event fired.
            md.forcePending = false;
            ++md.forced;
            md.nextArm += span;
            return {};
        }
        if (!md.active)
            return {};
    }
    const Registers r = readRegisters();
    const PulseTimers timers = timedClass(r) ? triggerPulseTimers() : PulseTimers{};
    Hold hold(md.m);
    TriggerPlacement p;
    p.modelled = true;
    const Edges a = mainSourceEdges(md, r, timers, patterned);
    if (a.patterned)
        return {};   // the pattern decides, as before the model
    if (!a.valid) {
        p.autoTriggered = true;
        ++md.autoTriggers;
        md.nextArm += span;
        return p;
    }
    const double main = nextMainEvent(md, a, r.holdoff);
    md.status |= kMainStatus;
    // The frame's time line starts at the main source's reference crossing.
    const double mainAt = phaseAt(a, main) * a.period;
    double triggerAt = mainAt;
    if (r.runDelayed) {
        if (!delayedEvent(md, r, sourceEdges(md, r, 1, patterned), mainAt, &triggerAt)) {
            p.autoTriggered = true;
            ++md.autoTriggers;
            md.nextArm = main + span;
            return p;
        }
        md.status |= kDelayedStatus;
    }
    ++md.acqTriggers;
    md.nextArm = main + (triggerAt - mainAt) + span;
    p.time = triggerAt;
    return p;
}

bool triggerChipState(int chipIndex, unsigned* output, unsigned* filter)
{
    Model& md = model();
    Hold hold(md.m);
    const Chip& c = md.chip[chipIndex & 3];
    *output = c.output;
    *filter = c.filter;
    return c.loaded;
}

SequenceEvents triggerSequenceEvents()
{
    const Registers r = readRegisters();
    const PulseTimers timers = timedClass(r) ? triggerPulseTimers() : PulseTimers{};
    Model& md = model();
    Hold hold(md.m);
    SequenceEvents ev;
    if (!md.active)
        return ev;
    Edges a = sourceEdges(md, r, 0, 0);
    // The fast edge's pulses are qualified by the extended trigger logic here too.
    if (a.channel == kFastEdgeSource && r.mevntHsrc == kHsrcPulse)
        a = mainSourceEdges(md, r, timers, 0);
    if (!a.valid)
        return ev;
    ev.main = true;
    ev.mainAt = a.phase * a.period;
    // The delayed event as a frame would take it, its back-door counts left alone.
    ev.delayed = delayedEventComes(md, r, sourceEdges(md, r, 1, 0), ev.mainAt, &ev.delayedAt);
    return ev;
}

}  // namespace acqboard

// ---- the model's GTL words ------------------------------------------------------------

namespace {

BoardsimDevice statusDevice()
{
    return {[](uint32_t offset, int size) {
                Hold hold(model().m);
                const Model& md = model();
                return acqboard::laneRead(md.status | (md.holdoffEnded ? kHoldoffNow : 0), offset, size);
            },
            [](uint32_t, int, uint32_t) {}};
}

BoardsimDevice latchResetDevice()
{
    static uint32_t latch = 0;
    return {[](uint32_t offset, int size) {
                Hold hold(model().m);
                return acqboard::laneRead(latch, offset, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                Model& md = model();
                Hold hold(md.m);
                latch = acqboard::laneWrite(latch, offset, size, value);
                md.status &= ~(latch & 0xFF);
            }};
}

BoardsimDevice forceDevice()
{
    static uint32_t latch = 0;
    return {[](uint32_t offset, int size) {
                Hold hold(model().m);
                return acqboard::laneRead(latch, offset, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                Model& md = model();
                // Before the model's lock: the acquisition side's lock comes first.
                const bool refused = acqboard::calForceRefused();
                bool force;
                {
                    Hold hold(md.m);
                    latch = acqboard::laneWrite(latch, offset, size, value);
                    force = (latch & 1) != 0 && !refused;   // every store of FORCETRIG forces one
                    if (force)
                        md.forcePending = true;
                }
                // Outside the model's lock: the acquisition side takes its own first.
                if (force && !demuxAcqSimTrigger()) {
                    Hold hold(md.m);
                    md.forcePending = false;
                }
            }};
}

}  // namespace

namespace acqboard {

void triggerSimInstall()
{
    static boardsim::RunOnce once;
    once([] {
        boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * kStatusWord, 4, statusDevice());
        boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * kLatchResetWord, 4, latchResetDevice());
        boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * kForceWord, 4, forceDevice());
    });
}

}  // namespace acqboard

// ---- back door --------------------------------------------------------------------------

namespace {

template <typename F>
auto withModel(F f)
{
    acqboard::triggerSimInstall();
    Model& md = model();
    Hold hold(md.m);
    return f(md);
}

}  // namespace

void triggerSimReset()
{
    withModel([](Model& md) {
        md.comparatorBits = md.comparatorCount = 0;
        md.extl = -1;
        for (Chip& c : md.chip)
            c = Chip{};
        md.active = false;
        md.aux = Sine{2500.0, 0.0, 0.0};
        md.line = Sine{0.02 / kUnit, kLineAmplitude, 0.0};
        md.status = 0;
        md.holdoffEnded = false;
        md.forcePending = false;
        md.nextArm = 0.0;
        md.haveMain = false;
        md.lastMain = md.mainInterval = md.lastDelay = 0.0;
        md.mainEvents = md.mainEdges = md.delayedEvents = md.lastDelayEdges = 0;
        md.mainPhase = 0;
        md.acqTriggers = md.autoTriggers = md.forced = 0;
        md.hystGain = md.hystOffset = 0.0;
        md.fastEdgePeriod = 0.0;
    });
}

int triggerSimSetFastEdgePeriod(double seconds)
{
    if (seconds < 0.0)
        return -1;
    return withModel([&](Model& md) {
        md.fastEdgePeriod = seconds / kUnit;
        return 0;
    });
}

int triggerSimSetHysteresis(double divisionsPerCode, double offsetDivisions)
{
    return withModel([&](Model& md) {
        md.hystGain = divisionsPerCode;
        md.hystOffset = offsetDivisions;
        return 0;
    });
}

int triggerSimSetInput(int source, double periodSeconds, double amplitude, double offset)
{
    if (source != TRIGGER_SIM_AUX && source != TRIGGER_SIM_LINE)
        return -1;
    return withModel([&](Model& md) {
        Sine& s = source == TRIGGER_SIM_AUX ? md.aux : md.line;
        s = Sine{periodSeconds / kUnit, amplitude, offset};
        return 0;
    });
}

uint32_t triggerSimRegister(int word)
{
    return __builtin_bswap32(acqboardBusLoad(ACQBOARD_GTL_BASE + 4 * static_cast<uint32_t>(word & 0xFF)));
}

void triggerSimSetRegister(int word, uint32_t value)
{
    acqboardBusStore(ACQBOARD_GTL_BASE + 4 * static_cast<uint32_t>(word & 0xFF), __builtin_bswap32(value));
}

int triggerSimSetStatus(uint32_t bits)
{
    return withModel([&](Model& md) {
        md.status |= bits & 0xFF;
        return static_cast<int>(md.status | (md.holdoffEnded ? kHoldoffNow : 0));
    });
}

int triggerSimComparator(int chip)
{
    return withModel([&](Model& md) {
        const Chip& c = md.chip[chip & 3];
        return c.loaded ? static_cast<int>(c.schmitt | c.filter << 1 | c.output << 3) : -1;
    });
}

int triggerSimDac(int chainIndex) { return acqboard::frontEndDacValue(chainIndex & 63); }

int triggerSimExtl()
{
    return withModel([](Model& md) { return md.extl; });
}

int triggerSimActive()
{
    return withModel([](Model& md) { return md.active ? 1 : 0; });
}

int64_t triggerSimMainEvents()
{
    return withModel([](Model& md) { return md.mainEvents; });
}

int64_t triggerSimMainSourceEdges()
{
    return withModel([](Model& md) { return md.mainEdges; });
}

int triggerSimShowMainCounts()
{
    int64_t events = 0, edges = 0;
    withModel([&](Model& md) {
        events = md.mainEvents;
        edges = md.mainEdges;
        return 0;
    });
    std::printf("main events %lld, source edges %lld\n", static_cast<long long>(events),
                static_cast<long long>(edges));
    return 0;
}

double triggerSimMainInterval()
{
    return withModel([](Model& md) { return md.mainInterval * kUnit; });
}

int triggerSimMainPhase()
{
    return withModel([](Model& md) { return md.mainPhase; });
}

int64_t triggerSimDelayedEvents()
{
    return withModel([](Model& md) { return md.delayedEvents; });
}

double triggerSimLastDelay()
{
    return withModel([](Model& md) { return md.lastDelay * kUnit; });
}

int64_t triggerSimLastDelayEdges()
{
    return withModel([](Model& md) { return md.lastDelayEdges; });
}

int64_t triggerSimAcqTriggers()
{
    return withModel([](Model& md) { return md.acqTriggers; });
}

int64_t triggerSimAutoTriggers()
{
    return withModel([](Model& md) { return md.autoTriggers; });
}

int64_t triggerSimForcedTriggers()
{
    return withModel([](Model& md) { return md.forced; });
}

SHELL_FUNC(triggerSimReset);
SHELL_FUNC(triggerSimSetInput);
SHELL_FUNC(triggerSimSetHysteresis);
SHELL_FUNC(triggerSimSetFastEdgePeriod);
SHELL_FUNC(triggerSimRegister);
SHELL_FUNC(triggerSimSetRegister);
SHELL_FUNC(triggerSimSetStatus);
SHELL_FUNC(triggerSimComparator);
SHELL_FUNC(triggerSimDac);
SHELL_FUNC(triggerSimExtl);
SHELL_FUNC(triggerSimActive);
SHELL_FUNC(triggerSimMainEvents);
SHELL_FUNC(triggerSimMainSourceEdges);
SHELL_FUNC(triggerSimShowMainCounts);
SHELL_FUNC(triggerSimMainInterval);
SHELL_FUNC(triggerSimMainPhase);
SHELL_FUNC(triggerSimDelayedEvents);
SHELL_FUNC(triggerSimLastDelay);
SHELL_FUNC(triggerSimLastDelayEdges);
SHELL_FUNC(triggerSimAcqTriggers);
SHELL_FUNC(triggerSimAutoTriggers);
SHELL_FUNC(triggerSimForcedTriggers);
