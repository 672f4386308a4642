// The digitizer set-up operations, checked through the registers the simulated board
// holds: the demultiplexers' mode, decimation, interleave and delay fields, the
// trigger logic's pre- and post-trigger counters and the PLL reference.
#include "digitizer/dig_public_cmds.h"

#include "diagnostics/cal_phase_consts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "acqboard_registers.h"
#include "acquisition/acq_dma.h"
#include "demux_dsp_sim.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/tests/run_in_task.h"

namespace {

using fwtest::LogCapture;
using fwtest::runInTaskState;

// The set-up calls take their mode as a 32-bit word. These three are the acquisition modes that
// the cases expect to work; another word, such as 0x00064004 below, ends in an assertion.
constexpr uint32_t kSample = 0x000AC004;
constexpr uint32_t kPeakDetect = 0x000A8004;
constexpr uint32_t kHiRes = 0x000A4004;
constexpr uint32_t kExternal = 0x00D18004;
constexpr uint32_t kInternal = 0x00D1C004;   // REFOSCinternal

// k counts the demultiplexers from 1, so mask bit k - 1 belongs to demultiplexer k. The mask to 16
// bits keeps a field with its top bit set positive, so that it compares equal to an expectation
// such as 0xEE6B.
int32_t demux(DemuxRegisterIndex r, int k) { return raxRead(demuxRegister(r), k, 0) & 0xFFFF; }
int32_t btl(BtlRegisterIndex r) { return raxRead(btlRegister(r), 0, 0); }

// Reads the counter one byte per element, element 0 being the least significant, which is the
// order bytesOf produces. The two vectors can therefore be compared directly.
std::vector<int32_t> counterBytes(GtlRegisterIndex r)
{
    std::vector<int32_t> bytes;
    for (int e = 0; e < 6; ++e)
        bytes.push_back(raxRead(gtlRegister(r), 0, e) & 0xFF);
    return bytes;
}

// Six bytes of a 48-bit number, least significant first.
std::vector<int32_t> bytesOf(uint64_t v)
{
    std::vector<int32_t> bytes;
    // For 0x0102030405 this gives 5, 4, 3, 2, 1, 0. Bits from 48 upwards are dropped, so a larger
    // number has to be shifted down before the call.
    for (int e = 0; e < 6; ++e)
        bytes.push_back(static_cast<int32_t>((v >> (8 * e)) & 0xFF));
    return bytes;
}

// The simulated board is shared by all tests of the process and keeps its contents between them. A
// test that relies on a field not reset in SetUp must write that field itself first.
class DigPublicCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A function-local static is initialised only once, so the lambda installs the board on
        // the first SetUp and later ones skip it. Only the register writes below are repeated for
        // each test.
        static bool once = [] {
            raxInit();
            initSysWaiter();
            acqboardRegistersInstall();
            demuxDspSimInstall();
            return true;
        }();
        (void)once;
        // Every demultiplexer field this fixture looks at starts from a known mark.
        for (int k = 1; k <= 4; ++k) {
            // The mark 0x11 differs from the values the tests expect to be written to these three
            // fields, so a field that still reads 0x11 was not touched. The mode and format
            // registers start from 0 instead.
            raxWrite(demuxRegister(DEMUX_DECIREG), k, 0, 0, nullptr);
            raxWrite(demuxRegister(DEMUX_FORMATCTRL), k, 0, 0, nullptr);
            for (DemuxRegisterIndex r : {DEMUX_DFACTLSBS, DEMUX_DFACTMSBS, DEMUX_SHFTVAL})
                raxWrite(demuxRegister(r), k, 0, 0x11, nullptr);
        }
    }
};

TEST_F(DigPublicCmds, AcquisitionModeSetsDecimationClipAndWidthOnTheSelectedDemultiplexersOnly)
{
    struct Case {
        uint32_t mode;
        int32_t decimode, conven, worden;
    };
    // CONVEN and WORDEN are opposites in each row: hi-res turns WORDEN on and CONVEN off, the
    // other two modes do the reverse.
    const Case cases[] = {{kSample, 0, 1, 0}, {kPeakDetect, 1, 1, 0}, {kHiRes, 2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // With both bits set beforehand, each mode has one bit to clear, and an unselected
        // demultiplexer is recognised by both still being 1. The 3 written to DECIMODE below
        // serves the same end, as no mode here writes 3.
        for (int k = 1; k <= 4; ++k)
            raxWrite(demuxRegister(DEMUX_FORMATCTRL), k, 0, 0x30, nullptr);   // CONVEN, WORDEN set
        for (int k = 1; k <= 4; ++k)
            raxWrite(demuxRegister(DEMUX_DECIMODE), k, 0, 3, nullptr);
        // Bits 2 and 4 select demultiplexers 2 and 3, so an untouched neighbour lies on either
        // side of the selection.
        digAcqMode(2 | 4, c.mode);
        for (int k = 1; k <= 4; ++k) {
            const bool selected = k == 2 || k == 3;
            EXPECT_EQ(selected ? c.decimode : 3, demux(DEMUX_DECIMODE, k)) << k;
            EXPECT_EQ(selected ? c.conven : 1, demux(DEMUX_CONVEN, k)) << k;
            EXPECT_EQ(selected ? c.worden : 1, demux(DEMUX_WORDEN, k)) << k;
        }
    }
    // The capture has to exist before the call, since the assertion text is counted in it
    // afterwards.
    LogCapture log;
    EXPECT_EQ(1, runInTaskState([] { digAcqMode(15, 0x00064004); }));
    EXPECT_EQ(1, log.count("Assertion failed: 0, file "));
}

TEST_F(DigPublicCmds, SampleIntervalWritesTheDecimationFactorAndHiResShift)
{
    struct Case {
        int32_t mask, index;
        uint32_t mode;
        int32_t ratio;
        uint32_t factor;
        int32_t shift;
    };
    // The index picks a decimation from the list spelled out in the bit resolution test: 13 is
    // 100, 16 is 250, 17 is 320, 66 is 2,000,000,000. Peak detect doubles it, and the result is
    // divided by the ratio: 2 x 2,000,000,000 / 8 = 500,000,000.
    const Case cases[] = {
        {15, 0, kSample, 1, 1, 0},
        {15, 0, kSample, 2, 1, 0},              // 1 / 2 is 0: written as 1
        {15, 13, kSample, 4, 25, 0},            // 100 / 4
        {15, 66, kPeakDetect, 1, 4000000000u, 0},   // unsigned: 2 x 2,000,000,000
        {15, 66, kPeakDetect, 8, 500000000u, 0},
        {15, 16, kHiRes, 1, 250, 0},
        {15, 17, kHiRes, 1, 320, 1},
        {15, 66, kHiRes, 1, 2000000000u, 23},
        {15, 17, kSample, 1, 320, 0},           // the shift only in hi-res
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " mode " << c.mode << " ratio " << c.ratio);
        digSampleInterval(c.mask, c.index, c.mode, c.ratio);
        for (int k = 1; k <= 4; ++k) {
            // The 32-bit factor is spread over two 16-bit fields. 4,000,000,000 is 0xEE6B2800, so
            // the low field holds 0x2800 and the high one 0xEE6B; signed arithmetic could not hold
            // this value.
            EXPECT_EQ(static_cast<int32_t>(c.factor & 0xFFFF), demux(DEMUX_DFACTLSBS, k)) << k;
            EXPECT_EQ(static_cast<int32_t>(c.factor >> 16), demux(DEMUX_DFACTMSBS, k)) << k;
            // The last case follows one that left 23 here, so its expected 0 shows that the other
            // modes clear the shift and do not merely leave it alone.
            EXPECT_EQ(c.shift, demux(DEMUX_SHFTVAL, k)) << k;
        }
    }
    LogCapture log;
    // Hi-res accepts only a ratio of 1; any interleave ratio above that, here 2, trips the
    // assertion.
    EXPECT_EQ(1, runInTaskState([] { digSampleInterval(15, 20, kHiRes, 2); }));
    EXPECT_EQ(1, log.count("Assertion failed: ilvRatio == 1"));
}

// The decimation goes to every demultiplexer from the first to the last selected one.
TEST_F(DigPublicCmds, SampleIntervalSpansTheFirstToTheLastSelectedDemultiplexer)
{
    // Mask 2 | 8 names demultiplexers 2 and 4. Number 3 lies between them and gets the factor 10
    // of index 5 too, while number 1 keeps its mark 0x11.
    digSampleInterval(2 | 8, 5, kSample, 1);
    const int32_t expected[] = {0x11, 10, 10, 10};
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(expected[k - 1], demux(DEMUX_DFACTLSBS, k)) << k;
}

TEST_F(DigPublicCmds, BitResolutionAndHiResScaleFactorFollowTheDecimation)
{
    struct Case {
        int32_t index;
        uint32_t mode;
        int16_t bits;
    };
    // The hi-res values follow 8 + log2(D) / 2, cut to an integer and capped at 16. D = 4 gives 9,
    // D = 250 gives 11.98 and so 11, D = 1280 gives 13.2 and so 13. The other modes stay at 8
    // whatever the decimation.
    const Case cases[] = {{0, kHiRes, 8},   {2, kHiRes, 9},  {16, kHiRes, 11}, {24, kHiRes, 13},
                          {66, kHiRes, 16}, {66, kSample, 8}, {66, kPeakDetect, 8}};
    for (const Case& c : cases) {
        int16_t bits = 0;
        returnBitResolution(c.index, c.mode, &bits);
        EXPECT_EQ(c.bits, bits) << c.index << " mode " << c.mode;
    }
    // Every factor is 2^(24 + shift) / D, rounded or cut to an integer.
    const double decimation[] = {1, 2, 4, 5, 8, 10, 16, 20, 25, 32, 40, 50, 80, 100, 160, 200, 250,
                                 320, 400, 500, 640, 800, 1000, 1250, 1280, 2000, 2500, 3200, 4000,
                                 5000, 5120, 6250, 6400, 1e4, 12500, 12800, 2e4, 25000, 25600, 31250,
                                 4e4, 5e4, 62500, 64000, 1e5, 125000, 128000, 2e5, 250000, 4e5, 5e5,
                                 1e6, 2e6, 2.5e6, 4e6, 5e6, 1e7, 2e7, 2.5e7, 4e7, 5e7, 1e8, 2e8, 2.5e8,
                                 5e8, 1e9, 2e9};
    for (int i = 0; i < 67; ++i) {
        int32_t factor = 0;
        returnHiResScaleFactor(i, &factor);
        // The same shift that digSampleInterval writes in hi-res: 250 needs 8 bits and gives 0,
        // 320 needs 9 and gives 1, 2,000,000,000 needs 31 and gives 23. It keeps the factor at
        // 65536 or more for large decimations.
        const int shift = std::max(0, static_cast<int>(std::ceil(std::log2(decimation[i]))) - 8);
        const double ideal = std::ldexp(1.0, 24 + shift) / decimation[i];
        // The tolerance of 1.5 admits both a rounded and a truncated table entry.
        EXPECT_NEAR(ideal, factor, 1.5) << i;
    }
    int32_t factor = 0;
    returnHiResScaleFactor(66, &factor);
    // Pins the last entry exactly: 2^47 / 2,000,000,000 is 70368.74, and the table holds the
    // truncated value, not 70369.
    EXPECT_EQ(70368, factor);
}

TEST_F(DigPublicCmds, PostTriggerCountersTakeTheLengthInSixtyFourNanosecondUnits)
{
    struct Case {
        double length, interval, realised;
        uint64_t count;   // written count, 52 bits: the low nibble in the BTL
    };
    // The length in time is rounded up to whole 64 ns units, and the count is one less. 250
    // samples of 0.4 ns are 100 ns or 1.56 units, so 2 units, count 1, and 128 ns / 0.4 ns = 320
    // samples realised. The realised length is rounded up to whole samples as well.
    const Case cases[] = {
        {250, 0.4e-9, 320, 1},
        {320, 0.4e-9, 320, 1},        // exactly two units: no extra one from rounding
        {1, 1e-6, 2, 15},             // 1 us is 15.6 units; 16 units are 1.024 us
        {0, 0.4e-9, 0, 0xFFFFFFFFu},   // n - 1 = -1: the low word's pattern, high word 0
        {1e6, 0.8, 1e6, 12500000000000ull - 1},
        // The timebase's interval is single precision: 2 ns is 1.99999994 ns, yet 82
        // units are 2624 samples of it, not 2625; 4 ns likewise.
        {2600, static_cast<double>(2e-9f), 2624, 81},
        {2600, static_cast<double>(4e-9f), 2608, 162},
        {2598, static_cast<double>(2e-8f), 2599, 811},   // 811.9 units: a real remainder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.interval);
        EXPECT_DOUBLE_EQ(c.realised, digPostTrig(15, c.length, c.interval));
        // One call loads both the MPT and the DPT counters. Count 811 is 0x32B: the nibble 0xB
        // goes to the BTL and 0x32 to the six GTL bytes, so the two parts must be written from the
        // same count.
        EXPECT_EQ(static_cast<int32_t>(c.count & 0xF), btl(BTL_MPT));
        EXPECT_EQ(static_cast<int32_t>(c.count & 0xF), btl(BTL_DPT));
        EXPECT_EQ(bytesOf(c.count >> 4), counterBytes(GTL_MPTCNTR));
        EXPECT_EQ(bytesOf(c.count >> 4), counterBytes(GTL_DPTCNTR));
    }
    // The zero length as the hardware sees it.
    digPostTrig(15, 0, 0.4e-9);
    EXPECT_EQ(0xF, btl(BTL_MPT));
    EXPECT_EQ((std::vector<int32_t>{0xFF, 0xFF, 0xFF, 0x0F, 0, 0}), counterBytes(GTL_MPTCNTR));
}

TEST_F(DigPublicCmds, PreTriggerCounterAddsTheLatencyInTwelvePointEightNanosecondUnits)
{
    struct Case {
        double length, interval;
        uint64_t count;
    };
    // Here the count is the rounded-up number of units itself, not one less as for the
    // post-trigger counters, and the whole of it goes into the GTL bytes.
    const Case cases[] = {
        {250, 0.4e-9, 45},                    // (100 + 464) / 12.8 = 44.06
        {0, 0.4e-9, 37},                      // 464 / 12.8 = 36.25
        {1e6, 0.8, 62500000000037ull},         // beyond 32 bits: the high word's two bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.interval);
        const double realised = digPreTrig(15, c.length, c.interval);
        // The realised length includes the 464 ns latency and half a sample: 45 x 12.8 ns / 0.4 ns
        // + 0.5 = 1440.5. The tolerance is relative because the values range from about a thousand
        // to nearly a million samples.
        EXPECT_NEAR(c.count * 12.8e-9 / c.interval + 0.5, realised, 1e-6 * realised);
        EXPECT_EQ(bytesOf(c.count), counterBytes(GTL_PRECNTR));
    }
    EXPECT_DOUBLE_EQ(1440.5, digPreTrigIRSdb34346(15, 7, 250, 0.4e-9));
}

TEST_F(DigPublicCmds, CoarseSkewStepsByTwelvePointEightNanosecondsWithinZeroToSeven)
{
    struct Case {
        double skew;
        int32_t code;
        double residual;
    };
    // The code is 3 plus the skew in 12.8 ns steps, rounded and held within 0 to 7; the residual
    // is what the steps leave over. 20 ns is 1.56 steps, so code 5 and 20 - 25.6 = -5.6 ns. 80 ns
    // would need code 9, is held at 7 and leaves 80 - 51.2 = 28.8 ns.
    const Case cases[] = {{0, 3, 0},           {20e-9, 5, -5.6e-9}, {-60e-9, 0, -21.6e-9},
                          {80e-9, 7, 28.8e-9}, {6.4e-9, 3, 6.4e-9}, {-6.5e-9, 2, 6.3e-9}};
    const int32_t ids[4] = {2, 8, 0, 1};   // demux B and D; the 0 ends the list
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skew);
        for (int k = 1; k <= 4; ++k) {
            // 6 is not a code any case expects, so it marks demultiplexers that were left alone.
            // Number 1 must keep it, although its identifier stands in the list behind the
            // terminating 0.
            raxWrite(demuxRegister(DEMUX_DELAYA), k, 0, 6, nullptr);
            raxWrite(demuxRegister(DEMUX_DELAYB), k, 0, 6, nullptr);
        }
        double residual = 1.0;
        digSkewAdjust(ids, &residual, c.skew);
        EXPECT_NEAR(c.residual, residual, 1e-15);
        for (int k = 1; k <= 4; ++k) {
            const bool listed = k == 2 || k == 4;
            EXPECT_EQ(listed ? c.code : 6, demux(DEMUX_DELAYA, k)) << k;
            EXPECT_EQ(listed ? c.code : 6, demux(DEMUX_DELAYB, k)) << k;
        }
    }
    // An empty list writes no delay, yet the residual is still computed from the skew, with the
    // same -5.6 ns as above.
    const int32_t none[4] = {0, 0, 0, 0};
    double residual = 0;
    digSkewAdjust(none, &residual, 20e-9);
    EXPECT_NEAR(-5.6e-9, residual, 1e-15);
}

TEST_F(DigPublicCmds, InterleaveModesWriteTheirAddressingRowToEveryDemultiplexer)
{
    struct Case {
        int32_t mode;
        int32_t group[4], decode[4];
        int32_t smpinvst, ratio;
    };
    // A group value is the interleave code in the low two bits plus four times the position. In
    // mode 3 the groups 6, 14, 2, 10 all carry code 2, with positions 1, 3, 0, 2.
    const Case cases[] = {
        {0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 1},
        {1, {1, 5, 5, 1}, {0, 0, 0, 0}, 0, 2},
        {2, {0, 0, 0, 0}, {0x301, 0x300, 0x301, 0x300}, 1, 1},
        {3, {6, 14, 2, 10}, {0, 0, 0, 0}, 0, 4},
        {4, {1, 5, 5, 1}, {0x301, 0x300, 0x301, 0x300}, 1, 2},
        {5, {0, 0, 0, 0}, {0x302, 0x300, 0x303, 0x301}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        digInterleaveAndAddressing(c.mode);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(c.group[k - 1], demux(DEMUX_DNTRLV_POS_GRP, k)) << k;
            // The group is the interleave code and its position read back separately.
            EXPECT_EQ(c.group[k - 1] & 3, demux(DEMUX_DNTRLV, k)) << k;
            EXPECT_EQ(c.group[k - 1] >> 2, demux(DEMUX_DNTRLV_POS, k)) << k;
            EXPECT_EQ(c.decode[k - 1], demux(DEMUX_ACQADDRDECODE, k)) << k;
            // The interleave position is the low three bits of the address decode: 0x302 reads
            // back as 2 and 0x300 as 0.
            EXPECT_EQ(c.decode[k - 1] & 7, demux(DEMUX_NTRLV_POS, k)) << k;
            EXPECT_EQ(c.smpinvst, demux(DEMUX_SMPINVST, k)) << k;
        }
        int32_t ratio = 0;
        returnDeciInterleaveRatio(c.mode, &ratio);
        EXPECT_EQ(c.ratio, ratio);
    }
    LogCapture log;
    // Modes run from 0 to 5, so 6 is the first one beyond the table.
    EXPECT_EQ(1, runInTaskState([] { digInterleaveAndAddressing(6); }));
    EXPECT_EQ(1, log.count("Assertion failed: mode >= 0 && mode < kIlvModes"));
}

TEST_F(DigPublicCmds, InterleaveModeChoiceByDecimationRatioAndFactor)
{
    struct Case {
        int32_t deci, ratio, k, addr, conn;
    };
    // With k = 1 both modes agree. In these cases the connection mode is the one for decimation
    // and ratio each multiplied by k: decimation 1, ratio 2 and k = 2 connect like decimation 2
    // and ratio 4, mode 4, while the addressing stays at mode 2.
    const Case cases[] = {
        {0, 1, 1, 0, 0}, {0, 2, 1, 2, 2}, {0, 4, 1, 5, 5}, {0, 8, 1, 5, 5}, {1, 2, 1, 1, 1},
        {1, 4, 1, 4, 4}, {2, 4, 1, 3, 3}, {9, 2, 1, 1, 1}, {0, 2, 2, 2, 4}, {0, 1, 4, 0, 3},
        {1, 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        int32_t addr = -1;
        int32_t conn = -1;
        returnDeciInterleaveModes(c.deci, c.ratio, c.k, &addr, &conn);
        EXPECT_EQ(c.addr, addr) << c.deci << "/" << c.ratio << "/" << c.k;
        EXPECT_EQ(c.conn, conn) << c.deci << "/" << c.ratio << "/" << c.k;
    }
}

TEST_F(DigPublicCmds, PllReferenceIsTheGtlClockReferenceBit)
{
    setPllRef(kExternal);
    EXPECT_EQ(0, getPllRef());
    EXPECT_EQ(0, raxRead(gtlRegister(GTL_PLLClockRef), 0, 0));
    setPllRef(kInternal);
    EXPECT_EQ(1, getPllRef());
    // Going back to external first makes the bit 0, so the 1 read below can only come from
    // setPllRef(0): a word of 0 selects the internal reference too.
    setPllRef(kExternal);
    setPllRef(0);
    EXPECT_EQ(1, getPllRef());
    EXPECT_EQ(0.0f, phaseCalSkewAdj);
}

TEST_F(DigPublicCmds, MaskLoopBoundsAndIdentifierTranslations)
{
    struct Case {
        int32_t mask, begin, end;
    };
    // The bounds are the lowest and highest set bits among the four demultiplexers, counted from
    // 1. Mask 9 gives 1 to 4 although 2 and 3 are not set. A mask with none of the four bits, 0 or
    // 0x30, gives 1 to 1, so an inclusive loop over it still runs once.
    for (const Case& c : {Case{6, 2, 3}, Case{0, 1, 1}, Case{15, 1, 4}, Case{8, 4, 4}, Case{0x30, 1, 1}, Case{9, 1, 4}}) {
        EXPECT_EQ(c.begin, getBeginLoop(c.mask)) << c.mask;
        EXPECT_EQ(c.end, getEndLoop(c.mask)) << c.mask;
    }
    struct Id {
        int32_t id, index;
    };
    // An identifier has exactly one of the low 16 bits set; anything else, such as 3 or 0x10000,
    // translates to index 0.
    for (const Id& c : {Id{1, 1}, Id{8, 4}, Id{0x8000, 16}, Id{3, 0}, Id{0, 0}, Id{0x10000, 0}})
        EXPECT_EQ(c.index, xlateDigIdToIndex(c.id)) << c.id;
    // An index outside 1 to 16 translates to 15, the mask of all four demultiplexers, so an
    // invalid index does not yield an empty selection.
    for (const Id& c : {Id{1, 1}, Id{8, 4}, Id{0x8000, 16}, Id{15, 0}, Id{15, 17}, Id{15, -1}})
        EXPECT_EQ(c.id, xlateIndexToDigId(c.index)) << c.index;
    // Entry 0 stands for all four demultiplexers and entry k for demultiplexer k alone.
    EXPECT_EQ((std::vector<int32_t>{15, 1, 2, 4, 8}), std::vector<int32_t>(demuxBits, demuxBits + 5));
}

TEST_F(DigPublicCmds, TriggerSelectionRampAndTheSmallCommands)
{
    for (int k = 1; k <= 4; ++k) {
        raxWrite(demuxRegister(DEMUX_RUNSELECT), k, 0, 1, nullptr);
        raxWrite(demuxRegister(DEMUX_BREGROLL), k, 0, 1, nullptr);
        raxWrite(demuxRegister(DEMUX_DIAGREG), k, 0, 0x1234, nullptr);
    }
    // Selects demultiplexers 1 and 3. Both fields were set to 1 above, so a 0 shows the call's own
    // write.
    digTrigSel(1 | 4);
    for (int k = 1; k <= 4; ++k) {
        const int32_t expected = k == 1 || k == 3 ? 0 : 1;
        EXPECT_EQ(expected, demux(DEMUX_RUNSELECT, k)) << k;
        EXPECT_EQ(expected, demux(DEMUX_BREGROLL, k)) << k;
    }
    // The ramp sets bit 7 of the register, 0x34 becoming 0xB4, and the return to normal clears it.
    // The other bits must survive both steps.
    acqDemuxRamp();
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(0x12B4, demux(DEMUX_DIAGREG, k)) << k;
    acqDemuxNormal();
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(0x1234, demux(DEMUX_DIAGREG, k)) << k;
    EXPECT_EQ(-7, digMaskAcqDn(-7));
    EXPECT_EQ(42, digUnMaskAcqDn(42));
    EXPECT_EQ(1, imawind());

    // Starts high so that the 0 read afterwards must have been written by startAcq.
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 1, nullptr);
    startAcq();
    EXPECT_EQ(0, raxRead(gtlRegister(GTL_ACQINIT), 0, 0)) << "the strobe ends low";
}

TEST_F(DigPublicCmds, CountersSplitIntoWordsAndShiftAsUnsigned)
{
    struct Case {
        double value;
        uint32_t high, low;
    };
    // The low word takes the value modulo 2^32 and the high word the rest: 2910 x 2^32 +
    // 1645168640 = 12,500,000,000,000. For -1 the sign does not reach the high word, which is why
    // a post-trigger length of zero loads 0xFFFFFFFF.
    const Case cases[] = {{0, 0, 0},           {-1, 0, 0xFFFFFFFFu},          {4294967296.0, 1, 0},
                          {3e9, 0, 3000000000u}, {12500000000000.0, 2910, 1645168640u}};
    for (const Case& c : cases) {
        uint32_t high = 9;
        uint32_t low = 9;
        crackDouble_To_2Longs(&high, &low, c.value);
        EXPECT_EQ(c.high, high) << c.value;
        EXPECT_EQ(c.low, low) << c.value;
    }
    uint32_t high = 0x80000001u;
    uint32_t low = 0x00000010u;
    // The low nibble of the high word, 1, moves to the top of the low word, and zeros enter from
    // above. A signed shift would give 0xF8000000 in the high word.
    shiftRightULLW(&high, &low, 4);
    EXPECT_EQ(0x08000000u, high);
    EXPECT_EQ(0x10000001u, low);

    setPreTrigCntValue(0x0102030405);
    EXPECT_EQ((std::vector<int32_t>{5, 4, 3, 2, 1, 0}), counterBytes(GTL_PRECNTR));
    // The post-trigger setter splits off the low nibble for the BTL, 3 here, and leaves 0x12 for
    // the GTL; the pre-trigger setter above puts the whole value in the GTL.
    setDPostTrigCntValue(0x123);
    EXPECT_EQ(3, btl(BTL_DPT));
    EXPECT_EQ(bytesOf(0x12), counterBytes(GTL_DPTCNTR));
}

TEST_F(DigPublicCmds, TableNeighbourOfAValue)
{
    const float table[] = {1.0f, 2.0f, 4.0f, 8.0f};
    struct Case {
        int32_t i;
        float x;
        int32_t result, direction;
        float difference;
    };
    // The result is 1 only while x lies between the neighbours of entry i. The direction then
    // names the nearer entry, -1, 0 or 1 away from i; otherwise result and direction are both 0.
    const Case cases[] = {
        {1, 1.9f, 1, 0, -0.1f},   // below entry 1, nearer to it
        {1, 1.2f, 1, -1, 0.2f},   // nearer to entry 0
        {1, 0.5f, 0, 0, -1.5f},   // below the lower neighbour
        {0, 0.5f, 0, 0, -0.5f},   // no lower neighbour
        {1, 2.5f, 1, 0, 0.5f},
        {1, 3.5f, 1, 1, -0.5f},   // nearer to entry 2
        {1, 4.5f, 0, 0, 2.5f},    // above the upper neighbour
        {2, 5.0f, 0, 0, 1.0f},    // i beyond the limit n = 1
    };
    for (const Case& c : cases) {
        float difference = 99.0f;
        int32_t direction = 99;
        EXPECT_EQ(c.result, closeToFloatTableValue(table, 1, c.i, &difference, &direction, c.x)) << c.i << " " << c.x;
        EXPECT_EQ(c.direction, direction) << c.i << " " << c.x;
        // The difference is x minus entry i + direction: 3.5 is nearer to 4, giving direction 1
        // and -0.5. When the result is 0 it is still taken against entry i, as in 4.5 - 2 = 2.5.
        EXPECT_NEAR(c.difference, difference, 1e-6) << c.i << " " << c.x;
    }
}

TEST_F(DigPublicCmds, DefaultStateOfTheDigitizers)
{
    for (int k = 1; k <= 4; ++k) {
        raxWrite(demuxRegister(DEMUX_DELAYA), k, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_A17EN), k, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_INPUTCONFIG), k, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPLSB), k, 0, 0, nullptr);
    }
    raxWrite(demuxRegister(DEMUX_DEMUXINREG), 0, 0, 0, nullptr);
    // Leaves non-zero groups in all demultiplexers, so that the zeros expected below show the
    // defaults selecting mode 0.
    digInterleaveAndAddressing(3);
    raxWrite(btlRegister(BTL_MPTSRC), 0, 0, 0, nullptr);
    raxWrite(btlRegister(BTL_PCCLK), 0, 0, 0, nullptr);

    // The transfer buffers and the PLL set-up come with the program's first set-up;
    // in a run of the whole program an earlier test (a diagnostic) may have made it.
    LogCapture log;
    // Has to be read before the set-up call, which fills the pointer. The number of PLL set-ups is
    // checked only if this test is the one that triggers them.
    const bool first = acqDmafPtr[0] == nullptr;
    setupDigSupervisor();
    EXPECT_NE(nullptr, acqDmafPtr[0]);
    EXPECT_NE(nullptr, acqDmafPtr[1]);
    const int pllSetUps = log.count("Setting PLL to ");
    if (first) {
        EXPECT_EQ(1, pllSetUps);
    }
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(0, demux(DEMUX_DECIMODE, k));
        EXPECT_EQ(1, demux(DEMUX_CONVEN, k));
        EXPECT_EQ(0, demux(DEMUX_WORDEN, k));
        EXPECT_EQ(1, demux(DEMUX_DFACTLSBS, k));
        EXPECT_EQ(0, demux(DEMUX_DFACTMSBS, k));
        EXPECT_EQ(0, demux(DEMUX_SHFTVAL, k));
        EXPECT_EQ(0, demux(DEMUX_DNTRLV_POS_GRP, k));
        EXPECT_EQ(1, demux(DEMUX_A17EN, k));
        EXPECT_EQ(0, demux(DEMUX_AGSTARTLSB, k));
        EXPECT_EQ(0x17F8, demux(DEMUX_AGSTOPLSB, k));
        // 3 is the code for zero skew, as in the coarse skew test.
        EXPECT_EQ(3, demux(DEMUX_DELAYA, k));
        EXPECT_EQ(3, demux(DEMUX_DELAYB, k));
        EXPECT_EQ(0xFF, demux(DEMUX_DEMUXINREG, k));
        EXPECT_EQ(1, demux(DEMUX_INPUTCONFIG, k));
        EXPECT_EQ(0x550, demux(DEMUX_RAMEDGEDA_REG, k));
        EXPECT_EQ(0xFFF, demux(DEMUX_RAMEDGEWE_REG, k));
        // The simulation counts its demultiplexers from 0, hence k - 1. Only a lower bound is
        // checked, because earlier set-ups in the same process add to the count.
        EXPECT_GE(demuxDspSimResetCount(k - 1), 1);
    }
    // The default counters are those of 250 samples at 0.4 ns in the tests above: 45 before the
    // trigger, and a count of 1 after it, held in the BTL nibble with the GTL bytes at 0.
    EXPECT_EQ(bytesOf(45), counterBytes(GTL_PRECNTR));
    EXPECT_EQ(1, btl(BTL_MPT));
    EXPECT_EQ(bytesOf(0), counterBytes(GTL_MPTCNTR));
    EXPECT_EQ(1, btl(BTL_MPTSRC));
    EXPECT_EQ(1, btl(BTL_DPTSRC));
    EXPECT_EQ(1, btl(BTL_TICLK));
    EXPECT_EQ(2, btl(BTL_PCCLK));
    EXPECT_EQ(0, btl(BTL_GFTCLK));
    EXPECT_EQ(1, btl(BTL_RESETCLK));

    // Only the first call zeroes the PLL tweak and makes the transfer buffers.
    uint16_t* const buffer = acqDmafPtr[0];
    setupDigSupervisor();
    EXPECT_EQ(buffer, acqDmafPtr[0]);
    // The capture is still the one opened before the first set-up, so an equal total means that
    // the second call set up no PLL.
    EXPECT_EQ(pllSetUps, log.count("Setting PLL to "));

    // The phase calibration zeroes the tweak on every call; the other forms do not.
    raxWrite(pllRegister(PLL_SampleClockTweak), 0, 0, 0x55, nullptr);
    horzSetDefault();
    EXPECT_EQ(0x55, raxRead(pllRegister(PLL_SampleClockTweak), 0, 0));
    setupDigSupervisorForPhaseCal();
    EXPECT_EQ(0, raxRead(pllRegister(PLL_SampleClockTweak), 0, 0));
    EXPECT_EQ(0, doingPhaseCal);
    // The calibration form has just zeroed the tweak, so the mark must be written again before
    // checking that the ordinary form keeps it.
    raxWrite(pllRegister(PLL_SampleClockTweak), 0, 0, 0x55, nullptr);
    setupDigSupervisor();
    EXPECT_EQ(0x55, raxRead(pllRegister(PLL_SampleClockTweak), 0, 0));
    EXPECT_EQ(0, log.count("Assertion failed"));
}

}  // namespace
