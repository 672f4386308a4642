// What the demultiplexers put into a frame, as the digitizer set-up programs them
// through the bus: the decimation factor places the samples on the time-continuous
// input, the main post-trigger counter ends the acquisition, and the track/hold
// multiplexer codes of the converter chain choose the channel of each demultiplexer.
#include "demux_acq_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "../src/demux_board.h"
#include "acq_trigger_sim.h"
#include "acqboard.h"
#include "demux_dsp_sim.h"
#include "front_end_sim.h"
#include "pai_sim.h"
#include "probe_comp_sim.h"
#include "real_time_latch.h"
#include "serial_ports.h"
#include "ti_interp_sim.h"
#include "vxsim.h"

namespace {

using acqboard::btlField;
using acqboard::demuxField;
using acqboard::FieldPlace;

constexpr UINT32 kGtl = ACQBOARD_GTL_BASE;
constexpr int kAll = -1;
constexpr UINT32 kFrameStart = 1024;

UINT32 swap(UINT32 v) { return __builtin_bswap32(v); }
UINT32 busLoad(UINT32 a) { return swap(acqboardBusLoad(a)); }
void busStore(UINT32 a, UINT32 v) { acqboardBusStore(a, swap(v)); }

UINT32 demuxAddress(int demux, UINT32 word)
{
    return (demux == kAll ? ACQBOARD_DEMUX_BROADCAST : ACQBOARD_DIGA_BASE + 0x1000u * demux) + 4 * word;
}

void set(int demux, FieldPlace f, UINT32 value)
{
    const UINT32 a = demuxAddress(demux == kAll ? 0 : demux, f.word);
    const UINT32 word = (busLoad(a) & ~f.mask()) | ((value << f.bit) & f.mask());
    busStore(demuxAddress(demux, f.word), word);
}

UINT32 get(int demux, FieldPlace f, UINT32 member = 0)
{
    return (busLoad(demuxAddress(demux, f.word + member)) & f.mask()) >> f.bit;
}

void setBtl(FieldPlace f, UINT32 value)
{
    const UINT32 a = ACQBOARD_BTL_BASE + 4 * f.word;
    busStore(a, (busLoad(a) & ~f.mask()) | ((value << f.bit) & f.mask()));
}

void acqInit(bool high) { busStore(kGtl + 4 * 0x45, high ? 1 : 0); }

void decimation(UINT32 factor, UINT32 mode = 0)
{
    set(kAll, demuxField("DFACTLSBS"), factor & 0xFFFF);
    set(kAll, demuxField("DFACTMSBS"), factor >> 16);
    set(kAll, demuxField("DECIMODE"), mode);
}

// Acquires one frame of `bytes` samples with the trigger `fraction` of a sample after
// sample `trigger`.
void acquireFrame(UINT32 bytes, int32_t trigger, double fraction = 0.0)
{
    const FieldPlace startMsb = demuxField("AGSTARTMSB"), startLsb = demuxField("AGSTARTLSB");
    const FieldPlace stopMsb = demuxField("AGSTOPMSB"), stopLsb = demuxField("AGSTOPLSB");
    const UINT32 first = kFrameStart / 32, last = (kFrameStart + bytes - 32) / 32;
    set(kAll, startMsb, first >> 16);
    set(kAll, startLsb, first & 0xFFFF);
    set(kAll, stopMsb, last >> 16);
    set(kAll, stopLsb, last & 0xFFFF);
    demuxAcqSimSetTriggerPoint(0, trigger, fraction);
    acqInit(true);
    acqInit(false);
    EXPECT_TRUE(demuxAcqSimTrigger());
    acqInit(true);
}

// acquireFrame, then each demultiplexer's byte samples in address order, as the
// converters' codes (the memory holds each with its top bit inverted).
std::vector<std::vector<int>> acquire(UINT32 bytes, int32_t trigger)
{
    acquireFrame(bytes, trigger);
    std::vector<std::vector<int>> samples(4);
    for (int k = 0; k < 4; ++k)
        for (UINT32 b = 0; b < bytes; ++b) {
            const UINT16 pair = demuxAcqSimPeek(k, (kFrameStart + b) & ~1u);
            samples[k].push_back(((b & 1) ? pair & 0xFF : pair >> 8) ^ 0x80);
        }
    return samples;
}

// acquireFrame in hi-res with word samples, the trigger on word `trigger`: each
// demultiplexer's words in address order (two byte addresses each).
std::vector<std::vector<int>> acquireHiRes(UINT32 factor, UINT32 shift, UINT32 samples, int32_t trigger)
{
    decimation(factor, 2);
    set(kAll, demuxField("WORDEN"), 1);
    set(kAll, demuxField("SHFTVAL"), shift);
    acquireFrame(2 * samples, 2 * trigger);
    std::vector<std::vector<int>> words(4);
    for (int k = 0; k < 4; ++k)
        for (UINT32 x = 0; x < samples; ++x)
            words[k].push_back(demuxAcqSimPeek(k, kFrameStart + 2 * x));
    return words;
}

// Mean distance between the rising crossings of the middle; 0 with fewer than two.
double period(const std::vector<int>& v)
{
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i - 1] < 128 && v[i] >= 128) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : static_cast<double>(last - first) / (crossings - 1);
}

// One load of the PLL and converter chain: 21 bits each of the PLL word, converter
// word 1 and converter word 0, most significant first, then the load strobe.
void loadChain(UINT32 element0, UINT32 element1)
{
    for (UINT32 word : {0u, element1, element0})
        for (int b = 20; b >= 0; --b)
            busStore(kGtl + 4 * 201, ((word >> b) & 1) << 7);
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 8);
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 0);
}

// A converter word with multiplexer codes (channel - 1) for MUXA..MUXD; the power-up
// word 0x100000 is converter(0, 0, 0, 2).
UINT32 converter(UINT32 a, UINT32 b, UINT32 c, UINT32 d) { return a << 13 | b << 15 | c << 17 | d << 19; }

// Front-end loads as the firmware's loaders shift them: one DAC-chain value (chip x 16
// + chip channel; the other chips get their channel 0's power-on value), and the four
// channels' relay coil bytes (channel 1's first).
void shiftBits(UINT32 word, UINT32 value, int bits)
{
    for (int b = bits - 1; b >= 0; --b)
        busStore(kGtl + 4 * word, ((value >> b) & 1) << 7);
}
void loadFrontEndDac(int index, UINT32 value)
{
    const UINT32 code = value >= 0x800 ? value : 0x800 - value;
    for (int chip = 0; chip < 4; ++chip)
        shiftBits(204, chip == index / 16 ? UINT32((index % 16) << 12 | code) : 0x800, 16);
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 0);
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 1u << 6);
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 0);
}
void loadCoils(UINT32 c1, UINT32 c2, UINT32 c3, UINT32 c4)
{
    for (UINT32 c : {c1, c2, c3, c4})
        shiftBits(202, c, 8);
    busStore(kGtl + 4 * ACQBOARD_STROBE_WORD, 0);
}

class DemuxSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        vxsimClockManual(false);
        acqboardSerialReset();
        demuxDspSimReset();
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        paiSimReset();
        acqInit(true);
        decimation(0);
    }
    void TearDown() override { acqInit(true); }
};

}  // namespace

// The sine is continuous in time: each demultiplexer's period in samples is its
// channel's period in time over D x 0.4 ns, so halving D doubles it; without a
// factor the old per-sample periods hold.
TEST_F(DemuxSignal, DecimationPlacesTheSamplesOnTheContinuousSine)
{
    struct Case {
        UINT32 factor, mode;
        double periods[4];   // demultiplexers A-D (channels 1-4)
    } cases[] = {
        {50, 0, {50, 75, 100, 125}},
        {25, 0, {100, 150, 200, 250}},
        {100, 0, {25, 37.5, 50, 62.5}},
        {0, 0, {50, 75, 100, 125}},
        // 67500 = 27 periods of channel 1 and 18 of channel 2: each of their samples
        // lies at the same phase (the factor's high half counts).
        {67500, 0, {0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " mode " << c.mode);
        decimation(c.factor, c.mode);
        EXPECT_EQ(c.factor, demuxAcqSimDecimation(2));
        const auto samples = acquire(4096, 1000);
        for (int k = 0; k < 4; ++k) {
            if (c.periods[k] < 0)
                continue;
            if (c.periods[k] == 0) {
                // A whole number of periods per sample: every sample the same.
                for (int v : samples[k])
                    ASSERT_EQ(samples[k][0], v) << "demux " << k;
                continue;
            }
            EXPECT_NEAR(c.periods[k], period(samples[k]), 0.5) << "demux " << k;
        }
    }
}

// The main post-trigger counter (count + 1 units of 64 ns, low nibble in the BTL)
// ends the acquisition that many samples after the trigger, rounded up. The frame is
// circular: the last sample acquired lies (trigger + post) modulo the frame's length,
// and the oldest sample still there follows it.
TEST_F(DemuxSignal, PostTriggerCounterEndsTheAcquisition)
{
    constexpr int64_t kBytes = 800;
    constexpr int64_t kTrigger = 200;
    demuxAcqSimSetPattern(kAll, 0, 1, 0);   // sample t is t's low byte
    decimation(8);
    EXPECT_EQ(-1, demuxAcqSimPostTriggerSamples(0)) << "no counter stored since the reset";

    struct Case {
        UINT32 factor, nibble;
        UINT32 counter[6];   // MPTCNTR bytes, least significant first
        int64_t post;
    } cases[] = {
        {8, 4, {0}, 100},      // 5 x 64 ns at 3.2 ns
        {3, 0, {0}, 54},       // 64 ns at 1.2 ns: 53.3 rounded up
        {16, 0xF, {1}, 320},   // 32 x 64 ns at 6.4 ns
        {32, 0xB, {8}, 700},   // 0x8B + 1 = 140 x 64 ns at 12.8 ns: past the frame's end
        {1, 0, {0, 1}, 655520},                                // 4097 x 64 ns: laps of the frame
        {2, 0xF, {0xFF, 0xFF, 0xFF, 0x0F}, 343597383680LL},    // what a zero length writes: 2^32 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " expected " << c.post);
        decimation(c.factor);
        setBtl(btlField("MPT"), c.nibble);
        for (UINT32 m = 0; m < 6; ++m)
            busStore(kGtl + 4 * (0x53 + m), c.counter[m]);
        EXPECT_EQ(std::min<int64_t>(c.post, INT32_MAX), demuxAcqSimPostTriggerSamples(0));
        const auto samples = acquire(kBytes, kTrigger);
        const int64_t lastAt = (kTrigger + c.post) % kBytes;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(c.post & 0xFF, samples[k][lastAt]) << "the last sample acquired";
            EXPECT_EQ((c.post + 1 - kBytes) & 0xFF, samples[k][(lastAt + 1) % kBytes]) << "the oldest follows it";
            if (c.post < kBytes - kTrigger) {
                EXPECT_EQ(0xFF, samples[k][kTrigger - 1]) << "the sample before the trigger in place";
            }
        }
    }

    demuxAcqSimSetPostTriggerSamples(10);
    EXPECT_EQ(10, demuxAcqSimPostTriggerSamples(0)) << "the back door's number comes first";
}

// With a decimation factor the latched registers give the trigger back to a fraction
// of a sample, as the firmware's start finder reads them (real_time_latch.h), at
// every sample interval, in peak detect and hi-res words and in each interleave
// mode's skew.
TEST_F(DemuxSignal, RealTimeLatchGivesTheTriggerBackToAFractionOfASample)
{
    constexpr UINT32 kBytes = 4096;
    constexpr int kOffset = 150;
    constexpr double kGain = 1.0;
    ASSERT_EQ(0, tiInterpSimSetTrue(0, kGain, kOffset));
    setBtl(btlField("MPT"), 4);   // 5 x 64 ns after the trigger
    for (UINT32 m = 0; m < 6; ++m)
        busStore(kGtl + 4 * (0x53 + m), 0);
    struct Case {
        const char* what;
        UINT32 factor, mode, words, interleave;
        int32_t point;   // in the frame
        double fraction;
        double skewNs;   // of the interleave mode
    } cases[] = {
        {"0.4 ns", 1, 0, 0, 0, 1000, 0.0, 0.583},
        {"0.8 ns", 2, 0, 0, 0, 1001, 0.5, 0.583},
        {"2 ns", 5, 0, 0, 0, 1000, 0.3, 0.583},
        {"4 ns", 10, 0, 0, 0, 999, 0.75, 0.583},
        {"20 ns", 50, 0, 0, 0, 1000, 0.0, 0.583},
        {"20 ns, late in the sample", 50, 0, 0, 0, 1000, 0.97, 0.583},
        {"200 ns", 500, 0, 0, 0, 1000, 0.6, 0.583},
        {"peak detect: 20 ns a point at factor 100", 100, 1, 0, 0, 1000, 0.4, 0.583},
        {"hi-res words, two bytes a point", 50, 2, 1, 0, 500, 0.25, 0.583},
        {"interleaved by 2", 5, 0, 0, 1, 1000, 0.6, 0.688},
        {"interleaved by 8", 5, 0, 0, 3, 1000, 0.6, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decimation(c.factor, c.mode);
        set(kAll, demuxField("WORDEN"), c.words);
        set(kAll, demuxField("SMPINVST"), c.interleave);
        const int64_t width = c.words ? 2 : 1;
        const int64_t d = c.mode == 1 ? c.factor / 2 : c.factor;
        acquireFrame(kBytes, static_cast<int32_t>(c.point * width), c.fraction);
        ASSERT_EQ((5 * 160 + d - 1) / d, demuxAcqSimPostTriggerSamples(0));
        ASSERT_LT(get(0, demuxField("DCNTR"), 1), d) << "clocks to the next sample";
        ASSERT_EQ(0u, get(0, demuxField("DSTATE")));
        const boardtest::RealTimeFrame frame{kFrameStart, kBytes, d, width, c.skewNs, kGain, kOffset};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c.point + c.fraction, boardtest::realTimeTriggerPoint(k, frame), 0.01) << "demux " << k;
    }
    tiInterpSimReset();
}

// Channel k on demultiplexer k until a chain load carries codes other than the
// power-up ones; then demultiplexer A follows element 0's MUXC, B its MUXA, C element 1's MUXC and
// D its MUXA, whatever they select; the board's reset goes back to k on k.
TEST_F(DemuxSignal, MultiplexerCodesChooseTheChannelOfEachDemultiplexer)
{
    struct Load {
        const char* what;
        UINT32 element0, element1;
        int channels[4];
    } loads[] = {
        {"power-up words", converter(0, 0, 0, 2), converter(0, 0, 0, 2), {0, 1, 2, 3}},
        {"one digitizer per channel", converter(0, 0, 2, 2), converter(1, 1, 3, 3), {2, 0, 3, 1}},
        {"channel 1 on all four", converter(0, 0, 0, 0), converter(0, 0, 0, 0), {0, 0, 0, 0}},
        {"channels 3 and 4 in pairs", converter(2, 2, 2, 2), converter(3, 3, 3, 3), {2, 2, 3, 3}},
    };
    for (const Load& l : loads) {
        SCOPED_TRACE(l.what);
        loadChain(l.element0, l.element1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(l.channels[k], demuxAcqSimChannelOf(k)) << "demux " << k;
    }

    // The samples follow: channel 3 a step at the trigger, now on demultiplexers A and B.
    demuxAcqSimSetStep(2, 10, 200);
    const auto samples = acquire(1024, 300);
    for (int k : {0, 1}) {
        EXPECT_EQ(10, samples[k][0]);
        EXPECT_EQ(10, samples[k][299]) << "low up to the sample before the trigger";
        EXPECT_EQ(200, samples[k][300]) << "high from the triggering sample on";
        EXPECT_EQ(200, samples[k][1023]);
    }
    EXPECT_NEAR(125, period(samples[2]), 0.5) << "channel 4's sine";

    // The reset goes back to k on k; the first connection after it is followed even
    // when it is channel 1 alone.
    demuxAcqSimReset();
    loadChain(converter(0, 0, 0, 2), converter(0, 0, 0, 2));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(k, demuxAcqSimChannelOf(k)) << "after the reset, demux " << k;
    loadChain(converter(0, 0, 0, 0), converter(0, 0, 0, 0));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, demuxAcqSimChannelOf(k)) << "channel 1 alone, demux " << k;
}

// Address interleave: two demultiplexers on one channel (SMPINVST BY2) sample it in
// turn, the one at place 1 (NTRLV_POS) half its interval after place 0, and a
// transfer from both, opened as the firmware's waveform DMA does (the interleaved
// start, place 0 one pair on when the start is odd), gives the record in time order:
// interleaved sample m is place m mod 2's sample at address m / 2. At D = 1000 the
// 1 us sine has 2.5 samples a demultiplexer, so the half-interval lag and the order
// of the places show in every sample.
TEST_F(DemuxSignal, AddressInterleavedPairSamplesTheSineInTurn)
{
    loadChain(converter(0, 0, 0, 0), converter(1, 1, 1, 1));   // channel 1 on A and B
    ASSERT_EQ(0, demuxAcqSimChannelOf(0));
    ASSERT_EQ(0, demuxAcqSimChannelOf(1));
    constexpr UINT32 kDecimation = 1000, kBytes = 1024;
    constexpr int32_t kTrigger = 300;
    decimation(kDecimation);
    set(kAll, demuxField("WORDEN"), 0);   // one sample a word
    set(kAll, demuxField("SMPINVST"), 1);
    set(0, demuxField("NTRLV_POS"), 1);
    set(1, demuxField("NTRLV_POS"), 0);
    acquireFrame(kBytes, kTrigger);

    // The record from interleaved sample 2 x (trigger - 100) + 1: place 1 first.
    constexpr UINT32 kWords = 300;
    const UINT32 start = 2 * (kFrameStart + kTrigger - 100) + 1;
    for (int k : {0, 1}) {
        const UINT32 place = k == 0 ? 1 : 0;
        const UINT32 s = place < (start & 1) ? start + 2 : start;
        set(k, demuxField("DMACOUNTMSBS"), 0);
        set(k, demuxField("DMACOUNT"), kWords / 2 + 64);
        set(k, demuxField("DMASTARTMSBS"), s >> 16);
        set(k, demuxField("DMASTART"), s & 0xFFFF);
        set(k, demuxField("RASTEVENTW"), 0x80);
    }
    const FieldPlace data = demuxField("DMADATA");
    for (UINT32 n = 0; n < kWords; ++n) {
        const UINT32 m = start - 2 * kFrameStart + n;   // interleaved sample in the frame
        const double lag = (m % 2) * 0.5;
        const double t = static_cast<double>(m / 2) - kTrigger + lag;   // demux samples after the trigger
        const int expected = static_cast<int>(std::lround(128 + 96 * std::sin(2 * M_PI * t * kDecimation / 2500.0)));
        const int code = static_cast<int>(((busLoad(demuxAddress(kAll, data.word)) & 0xFFFF) >> 8) ^ 0x80);
        ASSERT_NEAR(expected, code, 1) << "interleaved sample " << n;
    }
    for (int k : {0, 1}) {
        set(k, demuxField("RASTKILL"), 1);
        set(k, demuxField("RASTKILL"), 0);
    }
    set(kAll, demuxField("SMPINVST"), 0);
    set(kAll, demuxField("WORDEN"), 1);
}

// Peak detect (the factor is twice D): each word holds the least and the greatest
// code of the input over its two sample intervals at the full rate (0.4 ns), the
// least in the high byte. At D = 1000 a word spans 0.8 us of the 1 us sine, so its
// extremes are the sine's own only where the span passes a peak; at D = 2500 every
// word spans two periods and holds both peaks.
TEST_F(DemuxSignal, PeakDetectWordsHoldTheExtremesOfTheirIntervals)
{
    constexpr int32_t kTrigger = 300;
    for (const UINT32 d : {1000u, 2500u, 40u}) {
        SCOPED_TRACE(testing::Message() << "D " << d);
        decimation(2 * d, 1);
        EXPECT_EQ(d, demuxAcqSimDecimation(0));
        const auto samples = acquire(1024, kTrigger);
        for (int j = 0; j < 512; ++j) {
            // Full-rate samples (2j - trigger) x D to (2j - trigger + 2) x D - 1 of
            // channel 1's sine: 96 codes around the middle, 2500 samples a period.
            const int64_t first = static_cast<int64_t>(2 * j - kTrigger) * d;
            double low = 1.0, high = -1.0;
            for (int64_t n = first; n < first + 2 * static_cast<int64_t>(d); ++n) {
                const double v = std::sin(2 * M_PI * static_cast<double>(n) / 2500.0);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            ASSERT_NEAR(128 + 96 * low, samples[0][2 * j], 1.5) << "least of word " << j;
            ASSERT_NEAR(128 + 96 * high, samples[0][2 * j + 1], 1.5) << "greatest of word " << j;
        }
    }
}

// Hi-res: a word is the sum of the D converter samples of its interval shifted right
// by SHFTVAL, two byte addresses per word. A held level sums to level x D; a ramp
// shows the words follow the samples' times; a sine over whole periods of its
// channel sums to the middle code's, whatever its phase.
TEST_F(DemuxSignal, HiResWordsSumTheDecimatedSamples)
{
    struct Case {
        UINT32 factor, shift, level, word;
    } levels[] = {
        {1, 0, 200, 200},
        {50, 0, 128, 6400},
        {4000, 4, 128, 32000},        // 1.6 us: 4000 samples, 12 bits of D above 256
        {4000, 4, 255, 63750},
        {2000000000, 23, 255, 60796},   // the largest factor still fits 16 bits
        {320, 1, 0, 0},
    };
    for (const Case& c : levels) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " level " << c.level);
        demuxAcqSimSetPattern(kAll, static_cast<int32_t>(c.level), 0, 0);
        const auto words = acquireHiRes(c.factor, c.shift, 256, 100);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(static_cast<int>(c.word), words[k][0]) << "demux " << k;
            EXPECT_EQ(static_cast<int>(c.word), words[k][255]) << "demux " << k;
        }
    }

    demuxAcqSimSetPattern(kAll, 0, 1, 0);   // sample t is t's low byte
    const auto ramp = acquireHiRes(8, 0, 256, 100);
    for (int j : {0, 1, 31, 155})
        EXPECT_EQ(8 * (j & 0xFF), ramp[0][100 + j]) << "sample " << j << " after the trigger";

    // Channel 1's period is 2500 x 0.4 ns: each word spans exactly one.
    demuxAcqSimClearPatterns();
    const auto sine = acquireHiRes(2500, 4, 256, 100);
    for (int x : {0, 17, 100, 255})
        EXPECT_NEAR(128 * 2500 / 16, sine[0][x], 128 * 2500 / 16 / 100) << "word " << x;
    // Channel 2's (3750) is not a whole number of intervals: the words swing.
    const auto [low, high] = std::minmax_element(sine[1].begin(), sine[1].end());
    EXPECT_GT(*high - *low, 2000);
}

// The board makes a frame's words in bulk, a block of samples at a time; the sample
// by sample form is the model as written. Both give the same words, noise draws
// included, over settings that take every path: no factor, the period tables (frames
// longer than a period) and short frames, a programmed front end with its noise, a
// hooked probe, an interleaved place's lag, peak detect, patterns and steps, hi-res,
// and post-trigger counts that wrap the frame or run far past it.
TEST_F(DemuxSignal, BulkFramesMatchTheSampleBySampleForm)
{
    struct Row {
        const char* what;
        UINT32 factor, mode;   // DFACT, DECIMODE
        bool programmed;       // every channel's varigain loaded: the front end and its noise
        UINT32 bytes;
        int32_t trigger, post;   // post -1: to the frame's end
        enum { Sine, Probe, Interleaved, Ramp, Step, HiRes } input;
    } rows[] = {
        {"no factor", 0, 0, false, 4096, 1000, -1, Row::Sine},
        {"no factor, programmed", 0, 0, true, 4096, 1000, -1, Row::Sine},
        {"table, plain", 50, 0, false, 20000, 7000, -1, Row::Sine},
        {"table, noise, wrapping", 50, 0, true, 20000, 7000, 30001, Row::Sine},
        {"short frame", 7, 0, true, 512, 100, -1, Row::Sine},
        {"long post-trigger time", 100, 0, true, 8192, 4000, 12500631, Row::Sine},
        {"odd factor past the period", 6251, 0, true, 16384, 3, 5, Row::Sine},
        {"hooked probe", 40, 0, true, 16384, 2000, -1, Row::Probe},
        {"interleaved place", 1000, 0, true, 16384, 300, -1, Row::Interleaved},
        {"peak detect", 80, 1, true, 16384, 5000, -1, Row::Sine},
        {"peak detect over whole periods", 5000, 1, true, 4096, 100, 9000, Row::Sine},
        {"pattern", 50, 0, true, 8192, 1000, 9000, Row::Ramp},
        {"step", 50, 0, true, 8192, 1000, -1, Row::Step},
        {"hi-res", 50, 2, true, 8192, 1000, -1, Row::HiRes},
    };
    auto frame = [](const Row& r, bool perSample) {
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        frontEndSimReset();
        probeCompSimReset();
        acqboard::demuxFramesPerSample(perSample);
        if (r.programmed)
            for (int index : {63, 59, 55, 51})   // the channels' varigain DACs
                loadFrontEndDac(index, 0x900);
        if (r.input == Row::Probe) {
            loadCoils(0x0A, 0x0A, 0x81, 0x81);   // channels 1 and 2 DC, 1X, 1 MOhm
            probeCompSimHook(0, 0.1, 0.002, 0.0, 1.7, 0);
        }
        if (r.input == Row::Interleaved) {
            loadChain(converter(0, 0, 0, 0), converter(1, 1, 1, 1));   // channel 1 on A and B
            set(kAll, demuxField("SMPINVST"), 1);
            set(0, demuxField("NTRLV_POS"), 1);
            set(1, demuxField("NTRLV_POS"), 0);
        }
        if (r.input == Row::Ramp)
            demuxAcqSimSetPattern(1, 3, 7, 11);
        if (r.input == Row::Step)
            demuxAcqSimSetStep(2, 20, 230);
        decimation(r.factor, r.mode);
        if (r.input == Row::HiRes) {
            set(kAll, demuxField("WORDEN"), 1);
            set(kAll, demuxField("SHFTVAL"), 2);
        }
        demuxAcqSimSetPostTriggerSamples(r.post);
        acquireFrame(r.bytes, r.trigger, 0.25);
        std::vector<std::vector<UINT16>> words(4);
        for (int k = 0; k < 4; ++k)
            for (UINT32 b = 0; b < r.bytes; b += 2)
                words[k].push_back(demuxAcqSimPeek(k, kFrameStart + b));
        return words;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto reference = frame(r, true);
        if (r.programmed) {
            ASSERT_EQ(1, frontEndSimProgrammed(0));
        }
        const auto bulk = frame(r, false);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(reference[k].size(), bulk[k].size());
            // Not a blank memory: the frame was written, and its words vary.
            ASSERT_NE(reference[k].end(), std::adjacent_find(reference[k].begin(), reference[k].end(),
                                                             std::not_equal_to<UINT16>()))
                << "demux " << k;
            for (size_t w = 0; w < bulk[k].size(); ++w)
                ASSERT_EQ(reference[k][w], bulk[k][w]) << "demux " << k << " word " << w;
        }
    }
    acqboard::demuxFramesPerSample(false);
    probeCompSimReset();
    frontEndSimReset();
}
