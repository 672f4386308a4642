// The board's trigger model driven through the bus as the firmware drives it: the
// comparator chips and the DAC chain loaded through their shift-register ports, the
// BTL and GTL words stored, frames armed and completed; the acquired samples, the
// latched registers and the back door show where each frame triggered.
#include "trigger_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "acqboard.h"
#include "acqboard_btl_regs.h"
#include "demux_acq_sim.h"
#include "front_end_sim.h"
#include "real_time_latch.h"
#include "serial_ports.h"
#include "ti_interp_sim.h"
#include "trigger_pulse_sim.h"
#include "trigger_status_sim.h"
#include "../src/demux_board.h"

namespace {

using acqboard::btlField;
using acqboard::demuxField;
using acqboard::FieldPlace;

constexpr UINT32 kGtl = ACQBOARD_GTL_BASE;
constexpr UINT32 kFrameStart = 1024;
constexpr UINT32 kFrameBytes = 768;
constexpr UINT32 kTriggerByte = kFrameStart + kFrameBytes / 2;   // the board's default trigger sample

UINT32 busLoad(UINT32 a) { return __builtin_bswap32(acqboardBusLoad(a)); }
void busStore(UINT32 a, UINT32 v) { acqboardBusStore(a, __builtin_bswap32(v)); }
UINT32 word(UINT32 w) { return busLoad(kGtl + 4 * w); }
void store(UINT32 w, UINT32 v) { busStore(kGtl + 4 * w, v); }

void btlSet(FieldPlace f, UINT32 value, UINT32 member = 0)
{
    const UINT32 w = f.word + member;
    store(w, (word(w) & ~f.mask()) | ((value << f.bit) & f.mask()));
}

// Shift-register ports: one bit a store, most significant first, strobes low then high.
void shiftByte(UINT32 port, unsigned byte)
{
    for (int b = 7; b >= 0; --b)
        acqboardBusStore(kGtl + 4 * port, ((byte >> b) & 1) ? 0x80000000u : 0u);
}
void pulseStrobe(unsigned bit)
{
    const UINT32 latch = word(ACQBOARD_STROBE_WORD);
    store(ACQBOARD_STROBE_WORD, latch & ~(1u << bit));
    store(ACQBOARD_STROBE_WORD, latch | (1u << bit));
}

// A comparator chip's control byte: output on (bit 7), INPUT2 (bit 2), the filter (bits
// 3-4), the Schmitt trigger (bit 5); 0x30 off. The delayed chips' bytes carry bit 1 and
// an inverted bit 2.
enum Output { OFF, INPUT1, INPUT2 };
enum Filter { DC, LFR, HFR };
struct ChipSetting {
    Output output;
    Filter filter;
};
unsigned chipByte(ChipSetting c, bool delayedPair)
{
    unsigned b = c.output == OFF ? 0x30 : 0x80 | (c.output == INPUT2 ? 4 : 0) | c.filter << 3 | 1 << 5;
    return delayedPair ? (b | 2) ^ 4 : b;
}
void loadComparators(const ChipSetting (&chips)[4])
{
    for (int pair = 0; pair < 2; ++pair) {
        shiftByte(200, chipByte(chips[pair + 2], pair != 0));
        shiftByte(200, chipByte(chips[pair], pair != 0));
        pulseStrobe(0);
    }
}

// The DAC chain: four chips, chip 0's command word first, each the chip channel in bits
// 15-12 and the chip code; the other chips repeat their channel 0.
std::vector<unsigned> dacs(64, 0x800);
unsigned chipCode(unsigned v)
{
    v &= 0xFFF;
    if (v == 0)
        v = 1;
    return v <= 0x7FF ? 0x800 - v : v;
}
void setDac(int index, unsigned value)
{
    dacs[index] = value;
    for (int chip = 0; chip < 4; ++chip) {
        const int channel = chip == index / 16 ? index % 16 : 0;
        const unsigned w = static_cast<unsigned>(channel) << 12 | chipCode(dacs[chip * 16 + channel]);
        shiftByte(204, w >> 8);
        shiftByte(204, w & 0xFF);
    }
    pulseStrobe(6);
}
constexpr int kTrigLevel0 = 32, kTrigLevel1 = 34, kTrigLevelAux = 28, kTrigDelayLevel0 = 33;
constexpr int kTrigLevelLine = 29, kAuxBias = 15;

// A level code for a level in A/D divisions of a channel, through the comparators'
// power-on gain of 0.036 of full scale a division.
unsigned levelCode(double divisions) { return static_cast<unsigned>(std::lround((divisions * 0.036 + 0.5) * 4095.0)); }
// The aux input's code for volts (1 V a division over ten divisions).
unsigned auxLevelCode(double volts) { return static_cast<unsigned>(std::lround((volts / 10.0 + 0.5) * 4095.0)); }

void gtlCount(UINT32 firstWord, uint64_t bytes)
{
    for (UINT32 k = 0; k < 6; ++k)
        store(firstWord + k, static_cast<UINT32>(bytes >> (8 * k)) & 0xFF);
}

void demuxSet(const char* name, UINT32 value)
{
    const FieldPlace f = demuxField(name);
    const UINT32 a = ACQBOARD_DEMUX_BROADCAST + 4 * f.word;
    busStore(a, (busLoad(ACQBOARD_DIGA_BASE + 4 * f.word) & ~f.mask()) | ((value << f.bit) & f.mask()));
}

// Frame 0 of a cycle: gate, release the init line, complete it, freeze.
void gate()
{
    demuxSet("AGSTARTMSB", 0);
    demuxSet("AGSTARTLSB", kFrameStart / 32);
    demuxSet("AGSTOPMSB", 0);
    demuxSet("AGSTOPLSB", (kFrameStart + kFrameBytes - 32) / 32);
}
void decimation(UINT32 d)
{
    demuxSet("DFACTLSBS", d & 0xFFFF);
    demuxSet("DFACTMSBS", d >> 16);
}
void acqInit(bool high) { store(0x45, high ? 1 : 0); }
bool acquireFrame()
{
    acqInit(false);
    const bool done = demuxAcqSimTrigger();
    acqInit(true);
    return done;
}

// The converter's code of demultiplexer k's sample at byte address a (the memory
// holds it with its top bit inverted).
int sampleAt(int k, UINT32 a)
{
    const uint16_t w = demuxAcqSimPeek(k, a & ~1u);
    return ((a & 1) ? w & 0xFF : w >> 8) ^ 0x80;
}
int triggerSample(int k, int after = 0) { return sampleAt(k, demuxAcqSimTriggerAddress(k) + after); }
UINT32 interpolatorCount() { return (word(0x41) & 0x1F) << 8 | (word(0x40) & 0xFF); }
bool autoTriggered() { return (word(0xF7) >> 7) & 1; }

const FieldPlace kMsrc = btlField("MSRC"), kDtrigSrc = btlField("DTRIGSRC");
const FieldPlace kMevntHsrc = btlField("MEVNTHSRC"), kHobt = btlField("HOBT");
const FieldPlace kRunMsrc = btlField("RUNMSRC"), kDenSrc = btlField("DENSRC"), kDmode = btlField("DMODE");
const FieldPlace kDbtx = btlField("DBTX"), kDbex3 = btlField("DBEX3");

constexpr UINT32 kEvnt1 = 4, kEvnt3 = 5, kNotEvnt1 = 6, kEvnt2 = 4;
constexpr ChipSetting kPowerOnRouting[4] = {{INPUT1, DC}, {INPUT1, DC}, {OFF, DC}, {OFF, DC}};

class TriggerSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        frontEndSimReset();
        acqboardSerialReset();
        triggerSimReset();
        dacs.assign(64, 0x800);
        decimation(0);
        for (UINT32 w = 0; w < 24; ++w)
            store(w, 0);
        for (UINT32 w = 0x5F; w < 0x6B; ++w)
            store(w, 0);
        btlSet(kMsrc, kEvnt1);
        acqInit(true);
        gate();
    }
    void TearDown() override
    {
        acqInit(true);
        triggerSimReset();
    }
    // The main source channel 1 on chip 0 with the power-on routing.
    void powerOnTrigger()
    {
        loadComparators(kPowerOnRouting);
        setDac(kTrigLevel0, 2047);
    }
};

}  // namespace

// Until a comparator load the board triggers where it always has; the power-on routing
// with the middle level and the positive slope triggers there too.
TEST_F(TriggerSim, PowerOnProgrammingKeepsTheBoardsTriggerPlacement)
{
    ASSERT_TRUE(acquireFrame());
    const int before[3] = {triggerSample(0), triggerSample(0, 1), triggerSample(1, 7)};
    const UINT32 countBefore = interpolatorCount();
    EXPECT_EQ(triggerSimActive(), 0);
    EXPECT_EQ(triggerSimAcqTriggers(), 0);

    powerOnTrigger();
    ASSERT_TRUE(acquireFrame());
    EXPECT_EQ(triggerSimActive(), 1);
    EXPECT_EQ(triggerSimAcqTriggers(), 1);
    EXPECT_EQ(triggerSimMainPhase(), 0);
    EXPECT_EQ(demuxAcqSimTriggerAddress(0), kTriggerByte);
    EXPECT_EQ(triggerSample(0), before[0]);
    EXPECT_EQ(triggerSample(0, 1), before[1]);
    EXPECT_EQ(triggerSample(1, 7), before[2]);
    EXPECT_EQ(interpolatorCount(), countBefore);
    EXPECT_FALSE(autoTriggered());
}

// Level and slope of the selected source move where the acquisition triggers: the
// acquired source channel crosses the level between the trigger sample and the next.
TEST_F(TriggerSim, LevelAndSlopeOfTheSelectedSourcePlaceTheTrigger)
{
    // The plain channel: 96 codes of amplitude, 25 codes a division.
    constexpr double kAmplitude = 96.0 / 25.0;
    struct Case {
        const char* what;
        UINT32 msrc;
        ChipSetting chip0, chip2;
        int levelDac;
        double levelDivisions;
        int channel;
        int phase;   // thousandths of the source's period
    } cases[] = {
        {"ch1 rising middle", kEvnt1, {INPUT1, DC}, {OFF, DC}, kTrigLevel0, 0.0, 0, 0},
        {"ch1 falling middle", kNotEvnt1, {INPUT1, DC}, {OFF, DC}, kTrigLevel0, 0.0, 0, 500},
        {"ch1 rising half up", kEvnt1, {INPUT1, DC}, {OFF, DC}, kTrigLevel0, kAmplitude / 2, 0, 83},
        {"ch1 falling half up", kNotEvnt1, {INPUT1, DC}, {OFF, DC}, kTrigLevel0, kAmplitude / 2, 0, 417},
        {"ch2 rising half down", kEvnt1, {INPUT2, DC}, {OFF, DC}, kTrigLevel0, -kAmplitude / 2, 1, -83},
        {"ch4 on EVNT3 rising", kEvnt3, {OFF, DC}, {INPUT2, DC}, kTrigLevel1, kAmplitude / 2, 3, 83},
        {"ch3 on EVNT3 LFR falling", kEvnt3 | 2, {OFF, DC}, {INPUT1, LFR}, kTrigLevel1, 0.0, 2, 500},
    };
    // Without a decimation factor (50 units a sample) and at 10 ns a sample.
    for (UINT32 d : {0u, 25u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + std::string(d ? " at 10 ns" : ""));
            decimation(d);
            triggerSimReset();
            tiInterpSimReset();   // the power-on interpolators
            btlSet(kMsrc, c.msrc);
            loadComparators({c.chip0, {INPUT1, DC}, c.chip2, {OFF, DC}});
            setDac(c.levelDac, levelCode(c.levelDivisions));
            ASSERT_TRUE(acquireFrame());
            EXPECT_EQ(triggerSimAcqTriggers(), 1);
            EXPECT_EQ(triggerSimMainPhase(), c.phase);
            EXPECT_FALSE(autoTriggered());
            // Channel k is on demultiplexer k; the level in 8-bit codes.
            const double level = 128.0 + 25.0 * c.levelDivisions;
            const int at = triggerSample(c.channel), next = triggerSample(c.channel, 1);
            const bool falling = (c.msrc & 2) != 0;
            EXPECT_LE(falling ? next : at, level + 1.0) << at << " " << next;
            EXPECT_GE(falling ? at : next, level - 1.0) << at << " " << next;
            // Where between the two the crossing lies: the fraction the interpolator
            // latched, or in real time the trigger point the latch gives back.
            const boardtest::RealTimeFrame frame{kFrameStart, kFrameBytes, d, 1, 0.583, 1.03, 150};
            const double fraction = d == 0 ? 1.0 - interpolatorCount() / 800.0
                                           : boardtest::realTimeTriggerPoint(c.channel, frame) -
                                                 (demuxAcqSimTriggerAddress(c.channel) - kFrameStart);
            const double rising = std::asin(c.levelDivisions / kAmplitude) / (2.0 * M_PI);
            const double samplesPerPeriod = (50 + 25 * c.channel) * 50.0 / (d ? d : 50);
            const double crossing = (falling ? 0.5 - rising : rising) * samplesPerPeriod;
            EXPECT_NEAR(fraction, crossing - std::floor(crossing), 0.01);
        }
    }
}

// A programmed channel with an offset: the DC-coupled comparator sees it, the AC (LFR)
// one compares without it.
TEST_F(TriggerSim, LowFrequencyRejectComparesWithoutTheOffset)
{
    setDac(63, 0x801);   // channel 1's varigain moves: the channel follows its front end
    frontEndSimSetErrors(0, 0.0, 0.3, 0.0);
    const double offset = frontEndSimDivisions(0, 0.0);
    const double amplitude = frontEndSimDivisions(0, 1.0) - offset;
    ASSERT_NEAR(offset, 0.3, 0.05);
    ASSERT_GT(amplitude, offset);
    struct Case {
        Filter filter;
        double phase;
    } cases[] = {{DC, std::asin(-offset / amplitude) / (2.0 * M_PI)}, {LFR, 0.0}, {HFR, std::asin(-offset / amplitude) / (2.0 * M_PI)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        loadComparators({{INPUT1, c.filter}, {INPUT1, DC}, {OFF, DC}, {OFF, DC}});
        setDac(kTrigLevel0, 2048);
        ASSERT_TRUE(acquireFrame());
        EXPECT_EQ(triggerSimMainPhase(), std::lround(c.phase * 1000.0));
    }
    frontEndSimSetErrors(0, 0.0, 0.0, 0.0);
}

// No trigger: a level beyond the signal, the chip's output off, or an aux input without
// a signal give auto-triggered frames at the board's own placement.
TEST_F(TriggerSim, SourceWithoutCrossingGivesAutoTriggers)
{
    struct Case {
        const char* what;
        UINT32 msrc, mevnthsrc;
        ChipSetting chip0;
        double level;
    } cases[] = {
        {"level above the signal", kEvnt1, 0, {INPUT1, DC}, 4.5},
        {"output off", kEvnt1, 0, {OFF, DC}, 0.0},
        {"aux without signal", 0, 10, {INPUT1, DC}, 0.0},
        {"runt source", 0, 0, {INPUT1, DC}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerSimReset();
        btlSet(kMsrc, c.msrc);
        btlSet(kMevntHsrc, c.mevnthsrc);
        loadComparators({c.chip0, {INPUT1, DC}, {OFF, DC}, {OFF, DC}});
        setDac(kTrigLevel0, levelCode(c.level));
        ASSERT_TRUE(acquireFrame());
        EXPECT_TRUE(autoTriggered());
        EXPECT_EQ(triggerSimAutoTriggers(), 1);
        EXPECT_EQ(triggerSimAcqTriggers(), 0);
        EXPECT_EQ(triggerSimMainEvents(), 0);
        EXPECT_EQ(demuxAcqSimTriggerAddress(0), kTriggerByte);
    }
}

// The aux input compares in volts with its inverted DAC; the line comparator compares
// the line sample about its bias with TrigLevel 3: the firmware's bias 512 and level
// 392 fire on its zero crossings, a level beyond the sample's peaks never.
TEST_F(TriggerSim, AuxAndLineSources)
{
    loadComparators(kPowerOnRouting);
    ASSERT_EQ(triggerSimSetInput(TRIGGER_SIM_AUX, 2e-6, 2.0, 0.0), 0);
    EXPECT_EQ(triggerSimSetInput(0, 1e-6, 1.0, 0.0), -1);
    btlSet(kMsrc, 0);
    setDac(kAuxBias, 512);
    struct Case {
        UINT32 hsrc;
        double volts;     // aux level
        unsigned line;    // line level code
        int phase;        // -1000: no trigger
    } cases[] = {{10, 1.0, 392, 83}, {14, 1.0, 392, 417}, {10, -1.0, 392, -83}, {9, 3.0, 392, 0},
                 {13, 0.0, 392, 500}, {9, 0.0, 0, -1000}, {9, 0.0, 4095, -1000}, {9, 0.0, 1000, -1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hsrc << " " << c.line);
        btlSet(kMevntHsrc, c.hsrc);
        setDac(kTrigLevelAux, 4095 - auxLevelCode(c.volts));
        setDac(kTrigLevelLine, c.line);
        ASSERT_TRUE(acquireFrame());
        EXPECT_EQ(c.phase == -1000, autoTriggered());
        if (c.phase != -1000) {
            EXPECT_EQ(triggerSimMainPhase(), c.phase);
        }
    }
}

// The main-event logic fires on a source edge at least the holdoff after its previous
// event: a holdoff longer than the period skips edges.
TEST_F(TriggerSim, HoldoffLongerThanThePeriodSkipsEdges)
{
    struct Case {
        uint64_t counts;   // of 3.2 ns
        int64_t step;      // periods of channel 1 (1 us) between main events
    } cases[] = {{78, 1}, {312, 1}, {313, 2}, {782, 3}, {3125, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        triggerSimReset();
        powerOnTrigger();
        for (UINT32 k = 0; k < 8; ++k)
            btlSet(kHobt, static_cast<UINT32>(c.counts >> (6 * k)) & 63, k);
        for (int f = 0; f < 4; ++f)
            ASSERT_TRUE(acquireFrame());
        const int64_t events = triggerSimMainEvents();
        EXPECT_GT(events, 4);
        EXPECT_NEAR(triggerSimMainInterval(), c.step * 1e-6, 1e-12);
        EXPECT_EQ(triggerSimMainSourceEdges(), 1 + c.step * (events - 1));
        EXPECT_EQ(triggerSimAcqTriggers(), 4);
        EXPECT_EQ(triggerSimMainPhase(), 0);
    }
}

// With the delayed trigger on, the delayed event triggers the acquisition: after a time
// (at once or on the next delayed-source edge) or on the N-th delayed-source edge.
// The delayed source is channel 2 (1.5 us), the main one channel 1 at its rising middle.
TEST_F(TriggerSim, DelayedEventByTimeAndByEvents)
{
    struct Case {
        const char* what;
        UINT32 densrc, dmode;
        uint64_t count;   // delay counter: nibble + bytes x 16
        double delay;     // seconds after the main event
        int64_t edges;
    } cases[] = {
        {"by time, triggerable", 1, 1, 307, 1.5e-6, 1},
        {"by time, runs", 1, 0, 307, 16e-9 + 307 * 3.2e-9, 0},
        {"after time, runs", 0, 0, 0, 16e-9, 0},
        {"by time past two edges", 1, 1, 1000, 4.5e-6, 3},
        {"by 3 events", 2, 0, 3, 4.5e-6, 3},
        {"by 0 events", 2, 0, 0, 1.5e-6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerSimReset();
        loadComparators({{INPUT1, DC}, {INPUT2, DC}, {OFF, DC}, {OFF, DC}});
        setDac(kTrigLevel0, 2048);
        setDac(kTrigDelayLevel0, 2048);
        btlSet(kDtrigSrc, kEvnt2);
        btlSet(kRunMsrc, 1);
        btlSet(kDenSrc, c.densrc);
        btlSet(kDmode, c.dmode);
        btlSet(c.densrc == 2 ? kDbex3 : kDbtx, c.count & 0xF);
        gtlCount(c.densrc == 2 ? 0x5F : 0x65, c.count >> 4);
        store(0x79, 0xFF);
        ASSERT_TRUE(acquireFrame());
        EXPECT_EQ(triggerSimDelayedEvents(), 1);
        EXPECT_NEAR(triggerSimLastDelay(), c.delay, 1e-12);
        EXPECT_EQ(triggerSimLastDelayEdges(), c.edges);
        EXPECT_EQ(word(0x44) & 0xFE, 0xDEu);   // main and delayed latched
        // The acquisition triggered at the delayed event: channel 1 (50 samples a
        // period) is where the delay puts it.
        const double samples = c.delay / 20e-9;
        const double fraction = 1.0 - interpolatorCount() / 800.0;
        EXPECT_NEAR(fraction, samples - std::floor(samples), 0.01);
        const double expected = 128.0 + 96.0 * std::sin(2.0 * M_PI * std::floor(samples) / 50.0);
        EXPECT_NEAR(triggerSample(0), expected, 1.0);
    }
    // Main only again: no delayed event.
    btlSet(kRunMsrc, 0);
    ASSERT_TRUE(acquireFrame());
    EXPECT_EQ(triggerSimDelayedEvents(), 1);
}

// Delayed by events with a delayed source that never crosses: no trigger.
TEST_F(TriggerSim, DelayedSourceWithoutEdgesGivesAutoTrigger)
{
    loadComparators({{INPUT1, DC}, {OFF, DC}, {OFF, DC}, {OFF, DC}});
    btlSet(kDtrigSrc, kEvnt2);
    btlSet(kRunMsrc, 1);
    btlSet(kDenSrc, 2);
    ASSERT_TRUE(acquireFrame());
    EXPECT_TRUE(autoTriggered());
    EXPECT_EQ(triggerSimMainEvents(), 1);
    EXPECT_EQ(triggerSimDelayedEvents(), 0);
}

// FTRIGREG completes the armed frame at once as a forced trigger; nothing when none
// is armed. TRIGLITRES clears the status bits it is written with. The end of each
// ACQINIT pulse ends the holdoff: EPTHO (bit 5) reads set until the init line rises
// again, whatever the latch reset clears, and its latch EPTHOPK (bit 0) until reset.
TEST_F(TriggerSim, ForceAndLatchReset)
{
    constexpr UINT32 kEptho = 0x20, kEpthoLatch = 0x01;
    powerOnTrigger();
    store(0xEE, 1);
    EXPECT_EQ(triggerSimForcedTriggers(), 0);
    EXPECT_EQ(demuxAcqSimFramesAcquired(), 0);
    EXPECT_EQ(word(0x44), 0u) << "held reset: the holdoff has not ended";

    acqInit(false);
    EXPECT_EQ(word(0x44), kEptho | kEpthoLatch);
    store(0xEE, 1);
    acqInit(true);
    EXPECT_EQ(demuxAcqSimFramesAcquired(), 1);
    EXPECT_EQ(triggerSimForcedTriggers(), 1);
    EXPECT_EQ(triggerSimMainEvents(), 0);
    EXPECT_EQ(word(0x44), kEpthoLatch);

    ASSERT_TRUE(acquireFrame());
    EXPECT_EQ(word(0x44), 0x4Au | kEpthoLatch);   // MTRIGPK, MTIDONE, MTRIG
    store(0x79, 0x40);
    EXPECT_EQ(word(0x44), 0x0Au | kEpthoLatch);
    store(0x79, 0xFF);
    EXPECT_EQ(word(0x44), 0u);

    // Armed and waiting: the latch reset leaves EPTHO.
    acqInit(false);
    store(0x79, 0xFF);
    EXPECT_EQ(word(0x44) & (kEptho | kEpthoLatch), kEptho);
    acqInit(true);
    EXPECT_EQ(word(0x44) & kEptho, 0u);

    // A holdoff held from ending by the back door: neither bit.
    triggerStatusSimStick(0, -1);
    acqInit(false);
    EXPECT_EQ(word(0x44) & (kEptho | kEpthoLatch), 0u);
    acqInit(true);
    triggerStatusSimStick(-1, -1);
}

// The comparator chips take only whole loads of one pair; the read-back's lone bits
// load nothing. The extended trigger logic keeps the last byte shifted in.
TEST_F(TriggerSim, ComparatorLoadsAndExtendedLogicByte)
{
    EXPECT_EQ(triggerSimComparator(0), -1);
    EXPECT_EQ(triggerSimExtl(), -1);
    loadComparators({{INPUT2, LFR}, {INPUT1, HFR}, {OFF, DC}, {INPUT2, DC}});
    const int expected[4] = {1 | 1 << 1 | 2 << 3, 1 | 2 << 1 | 1 << 3, -2, 1 | 0 << 1 | 2 << 3};
    for (int chip : {0, 1, 3})
        EXPECT_EQ(triggerSimComparator(chip), expected[chip]) << chip;
    EXPECT_EQ(triggerSimComparator(2) >> 3, 0);   // off

    // The read-back: strobe low, one bit, strobe high; then a byte without a strobe.
    store(ACQBOARD_STROBE_WORD, word(ACQBOARD_STROBE_WORD) & ~1u);
    acqboardBusStore(kGtl + 4 * 200, 0);
    store(ACQBOARD_STROBE_WORD, word(ACQBOARD_STROBE_WORD) | 1u);
    shiftByte(200, 0x03);
    for (int chip : {0, 1, 3})
        EXPECT_EQ(triggerSimComparator(chip), expected[chip]) << chip;
    // A mixed-pair load is refused too.
    shiftByte(200, chipByte({INPUT1, DC}, true));
    shiftByte(200, chipByte({INPUT1, DC}, false));
    pulseStrobe(0);
    EXPECT_EQ(triggerSimComparator(0), expected[0]);

    shiftByte(205, 0x5A);
    shiftByte(205, 0x02);
    EXPECT_EQ(triggerSimExtl(), 2);
    triggerSimSetRegister(0x46, 0x44);
    EXPECT_EQ(triggerSimRegister(0x46), 0x44u);
}

// A frame that finds no trigger completes when the auto timer runs out: the long timer
// from a triggered (or power-on) state, the short one once the trigger runs free; it is
// latched auto-triggered and free running. With the auto trigger disabled it waits
// until forced, however long it waits; a frame with a trigger does not wait for it.
TEST_F(TriggerSim, FrameWithoutTriggerWaitsForTheAutoTimer)
{
    constexpr UINT32 kAutoEnableWord = 0xF5, kShortTimer = 0xA0, kLongTimer = 0xA5;
    auto timer = [](UINT32 first, uint64_t microseconds) {
        const uint64_t units = microseconds * 1000 / 32;
        for (UINT32 i = 0; i < 5; ++i)
            store(first + i, static_cast<UINT32>(units >> (8 * i)) & 0xFF);
    };
    auto freeRunning = [] { return (word(0x84) >> 3) & 1; };
    // Microseconds from arming until the frame completes; -1 when not within `limit`.
    auto completesAfter = [](int limit) {
        const int before = demuxAcqSimFramesAcquired();
        acqInit(false);
        int waited = 0;
        bool done = false;
        while (!done && waited < limit) {
            done = demuxAcqSimElapse(100);
            waited += 100;
        }
        acqInit(true);
        EXPECT_EQ(demuxAcqSimFramesAcquired(), before + (done ? 1 : 0));
        return done ? waited : -1;
    };
    EXPECT_EQ(word(kAutoEnableWord) & 0x10, 0x10u);   // enabled at power-up
    timer(kShortTimer, 3000);
    timer(kLongTimer, 7000);
    loadComparators(kPowerOnRouting);
    setDac(kTrigLevel0, levelCode(4.5));   // above the signal: no edge

    EXPECT_EQ(completesAfter(20000), 7000);
    EXPECT_TRUE(autoTriggered());
    EXPECT_EQ(freeRunning(), 1u);
    EXPECT_EQ(completesAfter(20000), 3000);
    EXPECT_TRUE(autoTriggered());
    EXPECT_EQ(triggerSimAutoTriggers(), 2);

    // Timers below a frame time: the frame time.
    timer(kShortTimer, 500);
    EXPECT_EQ(completesAfter(20000), 2000);

    store(kAutoEnableWord, word(kAutoEnableWord) & ~0x10u);
    EXPECT_EQ(completesAfter(200000), -1);
    acqInit(false);
    EXPECT_FALSE(demuxAcqSimTrigger());
    const int before = demuxAcqSimFramesAcquired();
    store(0xEE, 1);   // force
    acqInit(true);
    EXPECT_EQ(demuxAcqSimFramesAcquired(), before + 1);
    EXPECT_EQ(triggerSimForcedTriggers(), 1);
    EXPECT_EQ(triggerSimAutoTriggers(), 3);

    // An edge completes the frame after a frame time, auto trigger on or off.
    setDac(kTrigLevel0, 2047);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        store(kAutoEnableWord, (word(kAutoEnableWord) & ~0x10u) | (on ? 0x10u : 0u));
        EXPECT_EQ(completesAfter(20000), 2000);
        EXPECT_FALSE(autoTriggered());
        EXPECT_EQ(freeRunning(), 0u);
    }
}

// On the board's own clock the wait for the auto timer is host time: a frame without
// a trigger is not done before the timer ran out, and not at all with the auto trigger
// off until a force.
TEST_F(TriggerSim, FramesOnTheBoardsClockWaitForTheAutoTimer)
{
    using std::chrono::steady_clock;
    loadComparators(kPowerOnRouting);
    setDac(kTrigLevel0, levelCode(4.5));
    const uint64_t units = 30000 * 1000 / 32;   // 30 ms on the long timer
    for (UINT32 i = 0; i < 5; ++i)
        store(0xA5 + i, static_cast<UINT32>(units >> (8 * i)) & 0xFF);
    demuxAcqSimSetAutoFrames(true, 500);
    auto waitForFrames = [](int n) {
        const auto limit = steady_clock::now() + std::chrono::seconds(10);
        while (demuxAcqSimFramesAcquired() < n && steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return demuxAcqSimFramesAcquired() >= n;
    };
    const auto armed = steady_clock::now();
    acqInit(false);
    ASSERT_TRUE(waitForFrames(1));
    EXPECT_GE(steady_clock::now() - armed, std::chrono::milliseconds(30));
    acqInit(true);
    EXPECT_TRUE(autoTriggered());

    store(0xF5, word(0xF5) & ~0x10u);
    acqInit(false);
    // Many frame times pass without a frame; the force ends the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(demuxAcqSimFramesAcquired(), 1);
    store(0xEE, 1);
    EXPECT_TRUE(waitForFrames(2));
    acqInit(true);
    demuxAcqSimSetAutoFrames(false);
}

// The pulse classes program MSRC without its edge bit: the extended logic takes the
// event line all the same. An either-polarity class fires on both pulses (the
// power-on timers, 57 and 63 ns, below both 500 ns halves of channel 1's period), and
// the holdoff takes the first event at least its time after the one before, whichever
// phase that is.
TEST_F(TriggerSim, PulseClassesWithoutTheEdgeBitAndEitherPolarityChains)
{
    struct Case {
        const char* what;
        unsigned control;
        uint64_t holdoff;   // counts of 3.2 ns
        double interval;    // seconds between main events
        std::vector<int> phases;   // thousandths, any of
    } cases[] = {
        {"wider high pulses", 0x1C, 0, 1e-6, {500}},
        {"either, no holdoff: every half period", 0x9C, 0, 0.5e-6, {0, 500}},
        {"either, 601.6 ns holdoff: every other pulse", 0x9C, 188, 1e-6, {0, 500}},
        {"either, 1.2 us holdoff: the phases alternate", 0x9C, 375, 1.5e-6, {0, 500}},
        {"timeout, either state: timer 2 (63.6 ns) into each half", 0xFE, 0, 0.5e-6, {64, 564}},
        {"timeout, either state, on the delayed line's slivers", 0xFE, 0, 0.5e-6, {64, 564}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerSimReset();
        powerOnTrigger();
        btlSet(kMsrc, 0);
        btlSet(kMevntHsrc, 2);   // EVNTE
        shiftByte(205, c.control);
        if (std::string(c.what).find("slivers") != std::string::npos) {
            // The main comparator's level below the signal, the delayed one's at its
            // middle on the same channel, taken by both edges (EVENTD SLIVERD).
            setDac(kTrigLevel0, 1);
            setDac(kTrigDelayLevel0, 2047);
            btlSet(kDtrigSrc, kEvnt2);
            btlSet(btlField("EVENTD"), 2);
        }
        for (UINT32 k = 0; k < 8; ++k)
            btlSet(kHobt, static_cast<UINT32>(c.holdoff >> (6 * k)) & 63, k);
        std::vector<int> seen;
        for (int f = 0; f < 6; ++f) {
            ASSERT_TRUE(acquireFrame());
            seen.push_back(triggerSimMainPhase());
        }
        EXPECT_EQ(triggerSimAcqTriggers(), 6);
        EXPECT_EQ(triggerSimAutoTriggers(), 0);
        EXPECT_GT(triggerSimMainEvents(), 6);
        EXPECT_NEAR(triggerSimMainInterval(), c.interval, 1e-12);
        for (int p : seen)
            EXPECT_NE(std::find(c.phases.begin(), c.phases.end(), p), c.phases.end()) << p;
        // The acquisition triggers where the event is: channel 1 crosses its middle
        // there, rising at phase 0, falling at 500.
        const int sample = triggerSample(0), next = triggerSample(0, 1);
        if (seen.back() % 500 != 0)
            continue;
        if (seen.back() == 0)
            EXPECT_TRUE(sample <= 128 && next >= 128) << sample << " " << next;
        else
            EXPECT_TRUE(sample >= 128 && next <= 128) << sample << " " << next;
    }
}

// Runts on channel 1 (96 codes of amplitude, 3.84 divisions): the main comparator holds
// the low threshold, the delayed one the high threshold. A positive runt fires where
// the sine falls back through the low one (at 0.5 - p for the level's rising phase
// p), a negative one where it comes back through the high one; a runt wider than
// timer 1 needs its time above the low threshold to be longer.
TEST_F(TriggerSim, RuntsFireWhereTheyFallBack)
{
    constexpr int kNone = -1;
    const FieldPlace runtPos = btlField("MENRUNTPOS"), runtNeg = btlField("MENRUNTNEG");
    struct Case {
        const char* what;
        UINT32 hsrc;            // RUNT 3, TQRUNT 1
        bool positive, negative;
        double low, high;       // divisions
        unsigned timer1Fast;    // ETLFast[0]; 2048: 56.9 ns
        int phase;              // thousandths, kNone: no runt (auto triggers)
    } cases[] = {
        {"positive, the high threshold above the peak", 3, true, false, 0.0, 5.0, 2048, 500},
        {"positive, the high threshold crossed: no runt", 3, true, false, 0.0, 2.0, 2048, kNone},
        {"negative, the low threshold below the trough", 3, false, true, -5.0, 0.0, 2048, 0},
        {"negative only, a positive runt's signal: none", 3, false, true, 0.0, 5.0, 2048, kNone},
        {"either, a positive runt at half the amplitude", 3, true, true, 1.92, 5.0, 2048, 417},
        {"wider than 56.9 ns: the 333 ns runt", 1, true, false, 1.92, 5.0, 2048, 417},
        {"wider than 406.8 ns: none", 1, true, false, 1.92, 5.0, 2085, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerSimReset();
        loadComparators(kPowerOnRouting);
        setDac(kTrigLevel0, levelCode(c.low));
        setDac(kTrigDelayLevel0, levelCode(c.high));
        setDac(42, c.timer1Fast);
        btlSet(kMsrc, 0);
        btlSet(kDtrigSrc, kEvnt2);
        btlSet(kMevntHsrc, c.hsrc);
        btlSet(runtPos, c.positive ? 1 : 0);
        btlSet(runtNeg, c.negative ? 1 : 0);
        for (int f = 0; f < 3; ++f)
            ASSERT_TRUE(acquireFrame());
        if (c.phase == kNone) {
            EXPECT_EQ(triggerSimAcqTriggers(), 0);
            EXPECT_EQ(triggerSimAutoTriggers(), 3);
            continue;
        }
        EXPECT_EQ(triggerSimAcqTriggers(), 3);
        EXPECT_EQ(triggerSimMainPhase(), c.phase);
        EXPECT_NEAR(triggerSimMainInterval(), 1e-6, 1e-12);
    }
    setDac(42, 2048);
}

// The logic classes over the event lines, the channels' inputs pulse trains of 1 us
// rising together at phase 0: channel 1 high for 600 ns, channel 2 for 300 ns,
// channel 4 (the state clock) for 500 ns. Each enabled line takes part, inverted on
// request; the event fires where the pattern becomes true, on the clock's edge while
// it holds, or where a pattern true for less or more than timer 1 ends.
TEST_F(TriggerSim, LogicClassesFireWhereThePatternSays)
{
    constexpr int kNone = -1000;
    const FieldPlace enable[4] = {btlField("MCLKSRCSEL1"), btlField("MCLKSRCSEL2"), btlField("MCLKSRCSEL3"),
                                  btlField("MCLKSRCSEL4")};
    const FieldPlace invert[4] = {btlField("MINPUT1"), btlField("MINPUT2"), btlField("MINPUT3"), btlField("MINPUT4")};
    const FieldPlace nand = btlField("MANDNAND");
    struct Case {
        const char* what;
        UINT32 hsrc;                 // EVNTBO 5, STATE 6, NOTSTATE 7, EVNTE 2
        unsigned extl;               // EVNTE: 2 less than, 10 more than timer 1
        unsigned timer1Fast;         // ETLFast[0]; 2048: 56.9 ns, 2079: 203.5 ns, 2085: 406.8 ns
        bool use[4], inverted[4], isNand;
        double width1;               // channel 1's pulses, seconds
        int phase;                   // thousandths; kNone: no trigger
    } cases[] = {
        {"1 and 2: where both rise", 5, 0, 2048, {1, 1, 0, 0}, {0, 0, 0, 0}, false, 600e-9, 0},
        {"1 and not 2: where 2 falls", 5, 0, 2048, {1, 1, 0, 0}, {0, 1, 0, 0}, false, 600e-9, 300},
        {"1 nand 2: where 2 falls", 5, 0, 2048, {1, 1, 0, 0}, {0, 0, 0, 0}, true, 600e-9, 300},
        {"not 1 and 2: never", 5, 0, 2048, {1, 1, 0, 0}, {1, 0, 0, 0}, false, 600e-9, kNone},
        {"1 and not 2 for less than 406.8 ns: its 300 ns end", 2, 2, 2085, {1, 1, 0, 0}, {0, 1, 0, 0}, false, 600e-9, 600},
        {"1 and not 2 for more than 203.5 ns: its 300 ns end", 2, 10, 2079, {1, 1, 0, 0}, {0, 1, 0, 0}, false, 600e-9, 600},
        {"1 and not 2 for more than 406.8 ns: never", 2, 10, 2085, {1, 1, 0, 0}, {0, 1, 0, 0}, false, 600e-9, kNone},
        {"state 1 on the falling clock: 1 high at 500 ns", 7, 0, 2048, {1, 0, 0, 0}, {0, 0, 0, 0}, false, 600e-9, 500},
        {"state 1 on the falling clock: 1 low by then", 7, 0, 2048, {1, 0, 0, 0}, {0, 0, 0, 0}, false, 400e-9, kNone},
        {"state 1 on the rising clock: 1 low just before", 6, 0, 2048, {1, 0, 0, 0}, {0, 0, 0, 0}, false, 600e-9,
         kNone},
        {"state not 1 on the rising clock", 6, 0, 2048, {1, 0, 0, 0}, {1, 0, 0, 0}, false, 600e-9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerSimReset();
        triggerSimSetPulseWidth(0, 1e-6, c.width1);
        triggerSimSetPulseWidth(1, 1e-6, 300e-9);
        triggerSimSetPulseWidth(3, 1e-6, 500e-9);
        loadComparators({{INPUT1, DC}, {INPUT2, DC}, {INPUT1, DC}, {INPUT2, DC}});
        setDac(42, c.timer1Fast);
        btlSet(kMsrc, 0);
        btlSet(kMevntHsrc, c.hsrc);
        shiftByte(205, c.extl);
        for (int k = 0; k < 4; ++k) {
            btlSet(enable[k], c.use[k] ? 0 : 1);
            btlSet(invert[k], c.inverted[k] ? 1 : 0);
        }
        btlSet(nand, c.isNand ? 1 : 0);
        for (int f = 0; f < 3; ++f)
            ASSERT_TRUE(acquireFrame());
        if (c.phase == kNone) {
            EXPECT_EQ(triggerSimAcqTriggers(), 0);
            EXPECT_EQ(triggerSimAutoTriggers(), 3);
        } else {
            EXPECT_EQ(triggerSimAcqTriggers(), 3);
            EXPECT_EQ(triggerSimMainPhase(), c.phase);
            EXPECT_NEAR(triggerSimMainInterval(), 1e-6, 1e-12);
        }
    }
    for (int ch = 0; ch < 4; ++ch)
        triggerSimSetPulseWidth(ch, 0, 0);
    setDac(42, 2048);
}

// Setup and hold: the clock channel 1's sine rising through 3.64 divisions (phase
// asin(3.64 / 3.84) / 2 pi, 198.3 ns), the data channel 2 a train of pulses rising at
// 0. Timer 1 (203.5 ns) is setup plus hold, timer 2 (104.8 ns) the hold plus the
// logic's 3.2 ns: a data edge within 101.9 ns before or 101.6 ns after the clock edge
// fires the event at the end of the hold time.
TEST_F(TriggerSim, SetupAndHoldViolationsFireAtTheEndOfTheHoldTime)
{
    struct Case {
        const char* what;
        double dataWidth;   // seconds: the data's falling edge
        bool fires;
    } cases[] = {
        {"falling 51.7 ns after the clock: a hold violation", 250e-9, true},
        {"falling 151.7 ns after: none (its rise is 198.3 ns before)", 350e-9, false},
        {"falling 98.3 ns before the clock: a setup violation", 100e-9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerSimReset();
        triggerSimSetPulseWidth(1, 1e-6, c.dataWidth);
        loadComparators({{INPUT1, DC}, {INPUT2, DC}, {OFF, DC}, {OFF, DC}});
        setDac(kTrigLevel0, levelCode(3.64));
        setDac(42, 2079);
        setDac(40, 2063);
        btlSet(kMsrc, 0);
        btlSet(kDtrigSrc, kEvnt2);
        btlSet(kMevntHsrc, 2);
        btlSet(btlField("EVENTD"), 2);
        shiftByte(205, 0xF1);
        const double t1 = triggerSimPulseTimer(1), t2 = triggerSimPulseTimer(2);
        ASSERT_NEAR(t1, 203.5e-9, 0.1e-9);
        ASSERT_NEAR(t2, 104.8e-9, 0.1e-9);
        for (int f = 0; f < 3; ++f)
            ASSERT_TRUE(acquireFrame());
        if (!c.fires) {
            EXPECT_EQ(triggerSimAcqTriggers(), 0);
            continue;
        }
        const double clock = std::asin(3.64 / 3.84) / (2.0 * M_PI);
        EXPECT_EQ(triggerSimAcqTriggers(), 3);
        EXPECT_EQ(triggerSimMainPhase(), std::lround((clock + (t2 - 3.2e-9) / 1e-6) * 1000.0));
    }
    triggerSimSetPulseWidth(1, 0, 0);
    setDac(42, 2048);
    setDac(40, 2048);
}

// Transition times on channel 1 between the main comparator at its middle and the
// delayed one at half its 3.84 divisions: the sine takes 1 us / 12 (83.3 ns) from one
// to the other, rising (the event where it reaches the high threshold, phase 83) and
// falling (where it reaches the low one, 500).
TEST_F(TriggerSim, TransitionsFasterOrSlowerThanTheTimer)
{
    constexpr int kNone = -1000;
    const FieldPlace edgePos = btlField("MENEDGEPOS"), edgeNeg = btlField("MENEDGENEG");
    struct Case {
        const char* what;
        unsigned extl;         // 0x02 faster, 0x0A slower
        bool positive, negative;
        unsigned timer1Fast;   // 2048: 56.9 ns, 2079: 203.5 ns (timer 2 63.6 ns)
        std::vector<int> phases;
    } cases[] = {
        {"rising slower than 56.9 ns", 0x0A, true, false, 2048, {83}},
        {"rising faster than 56.9 ns: none", 0x02, true, false, 2048, {kNone}},
        {"rising faster than 203.5 ns", 0x02, true, false, 2079, {83}},
        {"falling slower than 56.9 ns", 0x0A, false, true, 2048, {500}},
        {"either slower: both", 0x0A, true, true, 2048, {83, 500}},
        {"either slower, the rise against 203.5 ns, the fall against timer 2", 0x0A, true, true, 2079, {500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerSimReset();
        loadComparators(kPowerOnRouting);
        setDac(kTrigLevel0, levelCode(0.0));
        setDac(kTrigDelayLevel0, levelCode(1.92));
        setDac(42, c.timer1Fast);
        btlSet(kMsrc, 0);
        btlSet(kDtrigSrc, kEvnt2);
        btlSet(kMevntHsrc, 0);   // SLEWRATE
        btlSet(edgePos, c.positive ? 1 : 0);
        btlSet(edgeNeg, c.negative ? 1 : 0);
        shiftByte(205, c.extl);
        std::vector<int> seen;
        for (int f = 0; f < 4; ++f) {
            ASSERT_TRUE(acquireFrame());
            seen.push_back(triggerSimMainPhase());
        }
        if (c.phases.front() == kNone) {
            EXPECT_EQ(triggerSimAcqTriggers(), 0);
            continue;
        }
        EXPECT_EQ(triggerSimAcqTriggers(), 4);
        for (int p : seen)
            EXPECT_NE(std::find(c.phases.begin(), c.phases.end(), p), c.phases.end()) << p;
    }
    setDac(42, 2048);
}
